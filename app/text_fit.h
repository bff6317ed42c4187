// Text drawn in the room it has: the layout's font sizes are the most a text is drawn in, and
// a text that is wider than its control is drawn smaller instead of cut, without changing the
// control's font (a language switch or a layout applied later starts from the layout's sizes).
#pragma once

#include <QFont>
#include <QString>
#include <Qt>

class QPaintDevice;

namespace kelv::app {

// Below this size a text is hard to read: it is elided instead of drawn smaller.
inline constexpr qreal kFitFloorPoints = 7.0;

struct FittedText {
    QFont font;    // `font` at the largest size that fits, never larger than it was
    QString text;  // the text, elided with "…" where it does not fit even at the floor
};

// `text` in `font` for a room `width` pixels wide, measured as drawn on `device` (null: the
// screen). A font given in pixels steps by pixels, one in points by half points. Results are
// kept per text, width, font and resolution, so painting costs a look-up.
FittedText FitText(const QString& text, int width, const QFont& font,
                   const QPaintDevice* device = nullptr, Qt::TextElideMode elide = Qt::ElideRight);

}  // namespace kelv::app
