// The few widget classes of the skinned window: labels that report the pointer to the window,
// and the decoded-picture cache.
#pragma once

#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <string_view>

#include "app/text_fit.h"
#include "resources/image.h"

namespace kelv::app {

class SkinLabel;

// Receives what happens on the labels and groups, by control name.
class LabelSink {
  public:
    virtual ~LabelSink() = default;
    virtual void LabelEnter(QWidget* label) = 0;
    virtual void LabelLeave(QWidget* label) = 0;
    virtual void LabelPress(QWidget* label, QMouseEvent* event) = 0;
    virtual void LabelMove(QWidget* label, QMouseEvent* event) = 0;
    virtual void LabelRelease(QWidget* label, QMouseEvent* event) = 0;
    virtual void LabelClick(QWidget* label) = 0;
};

// The key plate (KeyS_*) carries a mark along its left end: its captions start after it.
inline constexpr int kKeyPlateMark = 5;

// A picture or a transparent caption. Pictures take the size of what is put into them. A
// one-line caption is drawn as plain text in the room between its insets, smaller than the
// label's font where it would not fit (FitText).
class SkinLabel : public QLabel {
  public:
    SkinLabel(LabelSink* sink, QWidget* parent);
    // Shows a picture at its own size.
    void SetPicture(const QPixmap& pixmap);
    // Takes the picture's size now and decodes it with `load` when the label is first painted,
    // so that the pictures of pages nobody opens cost nothing at start-up.
    void SetPicture(QSize size, std::function<QPixmap()> load);

    // Room kept free at the ends, besides the small margin every caption keeps from its edges.
    void SetTextInsets(int left, int right);
    void SetElideMode(Qt::TextElideMode mode) { elide_ = mode; }
    // The scrolling copies of `caption` (itself turned round with a gap of four spaces) are
    // drawn in the size `caption` fits in, so that a hover does not change the size.
    void HoldFit(const QString& caption) { held_ = caption; }
    // The room the caption is drawn in, and its font and text as drawn there.
    QRect TextRoom() const;
    FittedText Fitted() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool Scrolling() const;
    FittedText Fit(const QString& text, int width) const;

    LabelSink* sink_;
    bool pressed_ = false;
    QPixmap picture_;
    std::function<QPixmap()> load_;
    int insetLeft_ = 0;
    int insetRight_ = 0;
    Qt::TextElideMode elide_ = Qt::ElideRight;
    QString held_;
    // The last fit, so that a repaint of the same caption looks nothing up.
    mutable QString fitText_;
    mutable int fitWidth_ = -1;
    mutable int fitDpi_ = 0;
    mutable QFont fitFont_;
    mutable Qt::TextElideMode fitElide_ = Qt::ElideRight;
    mutable FittedText fitted_;
};

// A check box whose caption is drawn as a SkinLabel's is: smaller where it would not fit.
class FitCheckBox : public QCheckBox {
  public:
    FitCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}
    QRect TextRoom() const;
    FittedText Fitted() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A page or option group: transparent, reports clicks on its own background.
class GroupWidget : public QWidget {
  public:
    GroupWidget(LabelSink* sink, QWidget* parent) : QWidget(parent), sink_(sink) {}

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    LabelSink* sink_;
};

// RGBA from the decoders to a QImage (the resources never go through Qt's image plugins).
QImage ToQImage(const res::Image& image);
// The same, taking over the decoded pixels instead of copying them.
QImage ToQImage(res::Image&& image);

class StartPrefetch;

// Decoded pictures by resource name; decoding happens once per name.
class PictureCache {
  public:
    // Pictures decoded ahead on the start's second thread are taken from there.
    void SetPrefetch(StartPrefetch* prefetch) { prefetch_ = prefetch; }
    // Throws res::ResourceError or res::ImageError.
    const QPixmap& Get(std::string_view resource);
    const QImage& Image(std::string_view resource);
    // The picture with every pixel of the key colour made transparent.
    const QPixmap& Keyed(std::string_view resource, QRgb key);

  private:
    StartPrefetch* prefetch_ = nullptr;
    QHash<QString, QPixmap> pixmaps_;
    QHash<QString, QImage> images_;
};

}  // namespace kelv::app
