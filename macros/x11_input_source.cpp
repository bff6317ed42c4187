#include "macros/x11_input_source.h"

#include <algorithm>
#include <string>
#include <vector>

#include "io/xlib.h"
#include "keys/x_keysyms.h"

namespace kelv::macros {
namespace {

// Xlib's default handler of a broken connection ends the process, and the handler is one for the
// whole process: ours lets our displays go on to their own exit handler and leaves every other
// display (Qt's, the pointer settings') to the handler that was there before.
std::vector<Display*>& OurDisplays() {
    static std::vector<Display*> displays;
    return displays;
}
XIOErrorHandler g_previousIoHandler = nullptr;
bool g_ioHandlerSet = false;

int OnIoError(Display* display) {
    const auto& ours = OurDisplays();
    if (std::find(ours.begin(), ours.end(), display) != ours.end()) return 0;
    return g_previousIoHandler ? g_previousIoHandler(display) : 0;
}

void Adopt(const io::Xlib& x, Display* display) {
    if (!g_ioHandlerSet) {
        g_previousIoHandler = x.XSetIOErrorHandler(OnIoError);
        g_ioHandlerSet = true;
    }
    OurDisplays().push_back(display);
}

void Release(Display* display) {
    auto& ours = OurDisplays();
    ours.erase(std::remove(ours.begin(), ours.end(), display), ours.end());
}

}  // namespace

std::optional<MouseButton> MouseButtonOfX(int button) {
    switch (button) {
        case 1:
            return MouseButton::kLeft;
        case 2:
            return MouseButton::kMiddle;
        case 3:
            return MouseButton::kRight;
        case 8:
            return MouseButton::kBackward;
        case 9:
            return MouseButton::kForward;
        default:
            return std::nullopt;
    }
}

X11InputSource::X11InputSource(const std::string& display) {
    x_ = io::LoadXlib(problem_);
    if (!x_) return;
    display_ = x_->XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!display_) {
        problem_ = "cannot open the X display " + (display.empty() ? "named by DISPLAY" : display);
        return;
    }
    Adopt(*x_, display_);
    x_->XSetIOErrorExitHandler(display_, &X11InputSource::OnConnectionLost, this);
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!x_->XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)) {
        problem_ = "the X display has no XInput extension";
        return;
    }
    // The server answers with the version it has when that is older than the one asked for.
    if (x_->XIQueryVersion(display_, &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 2)) {
        problem_ = "the X display has XInput " + std::to_string(major) + "." +
                   std::to_string(minor) + ", not 2.2";
        return;
    }
    // Keeps XKB's copy of the keymap current when the layout changes.
    x_->XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    x_->XFlush(display_);
}

X11InputSource::~X11InputSource() {
    if (!display_) return;
    x_->XCloseDisplay(display_);
    Release(display_);
}

void X11InputSource::OnConnectionLost(Display*, void* self) {
    // Called inside whatever Xlib call found the connection closed; Drain reports it.
    static_cast<X11InputSource*>(self)->lost_ = true;
}

int X11InputSource::Fd() const {
    return display_ && !lost_ ? ConnectionNumber(display_) : -1;
}

bool X11InputSource::Select(bool on) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
    }
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    x_->XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    x_->XFlush(display_);
    return !lost_;
}

bool X11InputSource::Start(InputSink& sink) {
    if (lost_) problem_ = "the X display closed";
    if (!Usable() || lost_) return false;
    // What arrived before the start is not part of the recording.
    while (!lost_ && x_->XPending(display_) > 0) {
        XEvent event;
        x_->XNextEvent(display_, &event);
    }
    if (!Select(true)) {
        problem_ = "the X display closed";
        ReportLost();
        return false;
    }
    // Keys already down may be released during the recording; a release of a key that is up
    // (XTEST clients such as xdotool send a modifier's twice) is no event.
    char keymap[32] = {};
    x_->XQueryKeymap(display_, keymap);
    if (lost_) {
        problem_ = "the X display closed";
        ReportLost();
        return false;
    }
    for (std::size_t kc = 0; kc < keysDown_.size(); ++kc)
        keysDown_[kc] = (static_cast<unsigned char>(keymap[kc / 8]) >> (kc % 8)) & 1;
    sink_ = &sink;
    return true;
}

void X11InputSource::Stop() {
    if (!sink_) return;
    sink_ = nullptr;
    if (!lost_) Select(false);
}

void X11InputSource::Deliver(int type, int detail, unsigned long time) {
    const auto tick = static_cast<std::uint32_t>(time);
    switch (type) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease: {
            const auto keycode = static_cast<std::size_t>(detail) & 0xFF;
            const bool down = type == XI_RawKeyPress;
            if (!down && !keysDown_[keycode]) return;
            keysDown_[keycode] = down;
            const KeySym keysym =
                x_->XkbKeycodeToKeysym(display_, static_cast<KeyCode>(detail), 0, 0);
            if (lost_) return;  // the keymap's first fetch found the connection closed
            const int vk = keys::VirtualKeyFromKeysym(static_cast<std::uint32_t>(keysym));
            sink_->OnInput(InputEvent::Key(vk, down, tick));
            break;
        }
        case XI_RawButtonPress:
        case XI_RawButtonRelease:
            if (const auto button = MouseButtonOfX(detail))
                sink_->OnInput(InputEvent::Button(*button, type == XI_RawButtonPress, tick));
            break;
        default:
            break;
    }
}

void X11InputSource::Drain() {
    if (!display_ || lost_) return;
    // Until the queue is empty: a reply awaited while handling one event may queue others, and
    // the descriptor would not wake the owner for those.
    while (!lost_ && x_->XPending(display_) > 0) {
        XEvent event;
        x_->XNextEvent(display_, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xiOpcode_) continue;
        if (!x_->XGetEventData(display_, cookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const int type = cookie->evtype;
        const int detail = raw->detail;
        const unsigned long time = raw->time;
        x_->XFreeEventData(display_, cookie);
        // The sink may stop the source; what follows in the queue is then dropped.
        if (sink_) Deliver(type, detail, time);
    }
    if (lost_) ReportLost();
}

void X11InputSource::ReportLost() {
    InputSink* sink = sink_;
    sink_ = nullptr;
    if (sink) sink->OnInputLost();
}

}  // namespace kelv::macros
