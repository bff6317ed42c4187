/*
 * Supplies the Macro page's recording input. RecordingInput picks X11InputSource when the
 * application runs on the xcb platform and that source is usable; otherwise it makes a
 * WindowInputSource and keeps the reason in localReason_. The X source is fed by a socket notifier
 * that drains its connection. The window source filters key and button events of the top-level
 * QWindow into the sink between Start and Stop. Keys become virtual-key codes through the keysym
 * table, and ticks come from a millisecond clock.
 */
#include "app/recording_input.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <optional>

#include "keys/x_keysyms.h"
#include "macros/x11_input_source.h"

namespace kelv::app {
namespace {

// Buttons with no macro counterpart give nullopt and are not recorded.
std::optional<macros::MouseButton> ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return macros::MouseButton::kLeft;
        case Qt::RightButton:
            return macros::MouseButton::kRight;
        case Qt::MiddleButton:
            return macros::MouseButton::kMiddle;
        case Qt::BackButton:
            return macros::MouseButton::kBackward;
        case Qt::ForwardButton:
            return macros::MouseButton::kForward;
        default:
            return std::nullopt;
    }
}

std::uint32_t SteadyMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

int VirtualKeyOfKeyEvent(std::uint32_t nativeVirtualKey, int qtKey) {
    // Example: offscreen, a press of A gives nativeVirtualKey 0 and qtKey 0x41, so 0x41 is looked
    // up as the keysym. Keys outside 0x20..0xFF with no native code are looked up as 0.
    if (nativeVirtualKey == 0 && qtKey >= 0x20 && qtKey <= 0xFF)
        nativeVirtualKey = static_cast<std::uint32_t>(qtKey);
    return keys::VirtualKeyFromKeysym(nativeVirtualKey);
}

WindowInputSource::WindowInputSource(QWidget* window, Clock clock)
    : window_(window), clock_(clock ? std::move(clock) : Clock(SteadyMs)) {}

WindowInputSource::~WindowInputSource() {
    Stop();
}

bool WindowInputSource::Start(macros::InputSink& sink) {
    // Stopping first means a second Start moves the filter instead of installing it twice.
    Stop();
    // The window's own QWindow sees every key and button once, before any widget does.
    watched_ = window_->window()->windowHandle();
    // A window with no native handle yet cannot be watched: the call returns false and no sink is
    // kept.
    if (!watched_) return false;
    watched_->installEventFilter(this);
    sink_ = &sink;
    return true;
}

void WindowInputSource::Stop() {
    if (watched_) watched_->removeEventFilter(this);
    watched_ = nullptr;
    sink_ = nullptr;
}

bool WindowInputSource::eventFilter(QObject* watched, QEvent* event) {
    // Events for other objects, or arriving after Stop, pass through untouched.
    if (!sink_ || watched != watched_) return false;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int vk = VirtualKeyOfKeyEvent(key->nativeVirtualKey(), key->key());
            sink_->OnInput(
                macros::InputEvent::Key(vk, event->type() == QEvent::KeyPress, clock_()));
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // A double click comes as a press and a release too, besides MouseButtonDblClick.
            if (const auto button = ButtonOf(static_cast<QMouseEvent*>(event)->button())) {
                sink_->OnInput(macros::InputEvent::Button(
                    *button, event->type() == QEvent::MouseButtonPress, clock_()));
            }
            break;
        default:
            break;
    }
    return false;  // the window goes on as if nothing recorded it
}

RecordingInput::RecordingInput(QWidget* window) : QObject(window) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = std::make_unique<macros::X11InputSource>();
        if (x11->Usable())
            x11_ = std::move(x11);
        else
            localReason_ = x11->Problem();
    } else {
        localReason_ = "the window is not on an X11 display (" +
                       QGuiApplication::platformName().toStdString() + ")";
    }
    if (x11_) {
        // Readability of the X connection's descriptor triggers Drain from the event loop, so no
        // extra thread is needed.
        notifier_ = new QSocketNotifier(x11_->Fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            x11_->Drain();
            if (x11_->Lost()) notifier_->setEnabled(false);  // a closed socket stays readable
        });
    } else {
        // The window source is made exactly when there is no X source, so Source always has an
        // object to return.
        window_ = std::make_unique<WindowInputSource>(window);
    }
}

RecordingInput::~RecordingInput() {
    delete notifier_;  // before the connection it watches closes
}

macros::InputSource& RecordingInput::Source() {
    if (x11_) return *x11_;
    return *window_;
}

}  // namespace kelv::app
