/*
 * Builds the busy pop-up's frames once, in the constructor. Each loaded frame is scaled to the 200
 * by 192 label, and its mostly transparent pixels become black. A window-sized copy is then masked
 * on black to give the window's shape. Frames keep a pixmap, a delay and an index into a list of
 * distinct shapes, so ShowFrame reshapes the window only when the shape changes. A single-shot
 * timer chains the frames: ShowFrame restarts it while visible, showEvent starts it and hideEvent
 * stops it.
 */
#include "app/busy_form.h"

#include <QBitmap>
#include <QPalette>
#include <algorithm>
#include <cstring>
#include <exception>

#include "app/design.h"
#include "app/widgets.h"
#include "resources/image.h"

namespace kelv::app {

// Besides being frameless and on top, the window never accepts focus, and WA_ShowWithoutActivating
// keeps showing it from taking activation.
TFormLoadingUI::TFormLoadingUI(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      waitGif_(new QLabel(this)) {
    setObjectName("TFormLoadingUI");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kBusyWidth, kBusyHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    waitGif_->setObjectName("WaitGif");
    waitGif_->setGeometry(0, 0, 200, 192);
    waitGif_->setScaledContents(true);
    try {
        const res::Animation animation = res::LoadAnimation(res::kBusyAnimation);
        for (const res::AnimationFrame& f : animation.frames) {
            QImage image = ToQImage(f.image).scaled(200, 192);
            // Black is the see-through colour, as transparent pixels are.
            QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < rgb.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(rgb.scanLine(y));
                for (int x = 0; x < rgb.width(); ++x) {
                    // A pixel with alpha under 128 turns black and so falls outside the mask like
                    // real black. A pixel at alpha 200 keeps its colour.
                    if (qAlpha(row[x]) < 128) row[x] = qRgb(0, 0, 0);
                }
            }
            // The copy is window-sized so the mask spans the whole window; rows and columns beyond
            // the picture stay black and lie outside the shape. Each memcpy moves 200 four-byte
            // pixels, which needs the window to be at least 200 by 192.
            QImage full(kBusyWidth, kBusyHeight, QImage::Format_RGB32);
            full.fill(Qt::black);
            for (int y = 0; y < rgb.height(); ++y) {
                std::memcpy(full.scanLine(y), rgb.constScanLine(y), 200 * 4);
            }
            Frame frame;
            // A shape is made once per distinct mask; consecutive frames mostly share theirs.
            const QRegion shape(
                QBitmap::fromImage(full.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskInColor)));
            // Regions compare by content. Frames with masks A, A, B get shape indexes 0, 0, 1, and
            // only two regions are stored.
            const auto known = std::find(shapes_.begin(), shapes_.end(), shape);
            frame.shape = static_cast<std::size_t>(known - shapes_.begin());
            if (known == shapes_.end()) shapes_.push_back(shape);
            // The label shows the scaled image itself; the black-filled copy serves only the mask.
            frame.pixmap = QPixmap::fromImage(image);
            // A zero or negative delay becomes 50 ms.
            frame.delayMs = f.delayMs > 0 ? f.delayMs : 50;
            frames_.push_back(std::move(frame));
        }
    } catch (const std::exception&) {
        // Any failure leaves no frames, so ShowFrame and showEvent do nothing and the pop-up stays
        // plain black.
        frames_.clear();
    }
    timer_.setSingleShot(true);
    // The timer is started only when frames exist, so the modulo never divides by zero. It wraps
    // after the last frame back to frame 0.
    connect(&timer_, &QTimer::timeout, this, [this] { ShowFrame((frame_ + 1) % FrameCount()); });
    if (!frames_.empty()) ShowFrame(0);
}

void TFormLoadingUI::ShowFrame(int index) {
    if (frames_.empty()) return;
    frame_ = index;
    waitGif_->setPixmap(frames_[index].pixmap);
    // Reshaping a window costs a round trip to the display server and a region conversion.
    const std::size_t shape = frames_[index].shape;
    // shown_ starts empty, so the first frame always sets the mask.
    if (shown_ != shape) {
        setMask(shapes_[shape]);
        shown_ = shape;
    }
    if (isVisible()) timer_.start(frames_[index].delayMs);
}

// The animation runs only while someone can see it, so an idle window costs nothing.
void TFormLoadingUI::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!frames_.empty()) timer_.start(frames_[frame_].delayMs);
}

void TFormLoadingUI::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

}  // namespace kelv::app
