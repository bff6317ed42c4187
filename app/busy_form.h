// The busy pop-up: a borderless, topmost window showing the waiting animation while a device
// operation runs. It has no controls and no handlers of its own.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

namespace kelv::app {

class TFormLoadingUI : public QWidget {
  public:
    // A missing or broken animation leaves the pop-up black.
    explicit TFormLoadingUI(QWidget* parent = nullptr);
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int CurrentFrame() const { return frame_; }
    // The distinct shapes of the frames: the window is reshaped only where two differ.
    int ShapeCount() const { return static_cast<int>(shapes_.size()); }
    const QRegion& ShapeOf(int frame) const { return shapes_[frames_[frame].shape]; }

    // Shows frame `index` (the animation's timer steps through them while shown).
    void ShowFrame(int index);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QLabel* waitGif_;
    struct Frame {
        QPixmap pixmap;
        std::size_t shape = 0;  // in shapes_
        int delayMs = 50;
    };
    std::vector<Frame> frames_;
    std::vector<QRegion> shapes_;
    int frame_ = 0;
    std::optional<std::size_t> shown_;  // the shape the window has
    QTimer timer_;
};

}  // namespace kelv::app
