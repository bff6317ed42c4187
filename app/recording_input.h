// The input a Macro page recording takes. On an X11 desktop, the X display's raw events: keys
// and clicks count wherever they happen. Elsewhere (a native Wayland session, no XInput 2.2) the
// window's own key and mouse events, only while it is active; the page then shows the line
// kLocalOnlyNotice says.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "macros/input_source.h"

class QSocketNotifier;
class QWidget;

namespace kelv::macros {
class X11InputSource;
}

namespace kelv::app {

// Keys and buttons as the window receives them. Keysyms (nativeVirtualKey on X11 and Wayland)
// become virtual-key codes through the combination dialog's table.
class WindowInputSource final : public QObject, public macros::InputSource {
  public:
    using Clock = std::function<std::uint32_t()>;
    // `clock`: milliseconds for the events' ticks; a steady clock when empty.
    explicit WindowInputSource(QWidget* window, Clock clock = {});
    ~WindowInputSource() override;

    std::string_view Name() const override { return "window"; }
    bool Global() const override { return false; }
    bool Start(macros::InputSink& sink) override;
    void Stop() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    Clock clock_;
    QPointer<QWindow> watched_;
    macros::InputSink* sink_ = nullptr;
};

// The virtual-key code of a key event: by its keysym, or where the platform gives none (the
// offscreen platform) by the Qt key of a Latin-1 character, which is its keysym too.
int VirtualKeyOfKeyEvent(std::uint32_t nativeVirtualKey, int qtKey);

class RecordingInput final : public QObject {
  public:
    // Language key of "Keys and clicks are recorded only while this window is active."
    static constexpr const char* kLocalOnlyNotice = "Str450";

    // The X display's source only when the window itself is on X11: in a Wayland session an X
    // connection (XWayland) sees only the input that goes to X clients.
    explicit RecordingInput(QWidget* window);
    ~RecordingInput() override;

    macros::InputSource& Source();
    // "x11" or "window".
    std::string_view Backend() { return Source().Name(); }
    bool Global() { return Source().Global(); }
    // Why the recording takes only the window's own input; empty when it is global.
    const std::string& LocalReason() const { return localReason_; }

  private:
    std::unique_ptr<macros::X11InputSource> x11_;
    QSocketNotifier* notifier_ = nullptr;
    std::unique_ptr<WindowInputSource> window_;
    std::string localReason_;
};

}  // namespace kelv::app
