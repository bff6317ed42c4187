// The small dialogs of the key and macro pages share one skin: a borderless, topmost,
// non-modal window of 354 x 179 pixels shaped by its background picture's maroon areas, a
// title, a white text box, OK and Cancel text buttons with their hover pictures, and a close
// area at the top right. `TForm2` and `TForm3` add what is their own. The text buttons and the
// close area take the focus by Tab, so that the dialog is used by keyboard alone.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include "app/widgets.h"
#include "resources/string_table.h"

class QLineEdit;

namespace kelv::app {

inline constexpr int kKeyDialogWidth = 354;
inline constexpr int kKeyDialogHeight = 179;

// Text colour of a label or check box.
void SetTextColour(QWidget* w, QColor colour);

struct KeyDialogNames {
    const char* object;      // "TForm2"
    const char* title;       // window title, for the window manager only
    const char* background;  // picture control
    const char* picture;     // skin picture of the background
    const char* caption;     // title label
    const char* edit;        // text box
};

class KeyDialog : public QWidget, public LabelSink {
  public:
    QWidget* Control(const QString& name) const { return controls_.value(name); }

    virtual void IB_ConfirmClick() = 0;
    virtual void IB_CancelClick() = 0;
    void IB_CloseClick() { close(); }

    // LabelSink: the two text buttons and the close area.
    void LabelEnter(QWidget* label) override;
    void LabelLeave(QWidget* label) override;
    void LabelPress(QWidget*, QMouseEvent*) override {}
    void LabelMove(QWidget*, QMouseEvent*) override {}
    void LabelRelease(QWidget*, QMouseEvent*) override {}
    void LabelClick(QWidget* label) override;

  protected:
    // Escape closes; Enter confirms, or uses the focused text button; Space uses it too.
    void keyPressEvent(QKeyEvent* event) override;

    // `wayland`: the picture's key colour is made clear instead of masked.
    KeyDialog(PictureCache& pictures, bool wayland, QWidget* parent, const KeyDialogNames& names);

    template <class W>
    W* Add(W* widget, const char* name, int x, int y, int w, int h) {
        widget->setObjectName(name);
        widget->setGeometry(x, y, w, h);
        controls_.insert(name, widget);
        return widget;
    }
    // The OK and Cancel buttons with their hover pictures, and the close area; added after
    // the dialog's own controls, so they lie above them.
    void AddButtons(PictureCache& pictures);
    // Every opening: hovers off, the three texts from `texts`, at `topLeft`, shown and active.
    void Present(QPoint topLeft, const res::StringTable& texts, const char* captionKey,
                 const char* confirmKey, const char* cancelKey);

    QLineEdit* edit_ = nullptr;

  private:
    KeyDialogNames names_;
    QHash<QString, QWidget*> controls_;
};

}  // namespace kelv::app
