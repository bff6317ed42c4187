// libX11 and libXi, opened at their first use instead of linked: only recording a macro and the
// bare X11 pointer settings talk to the X display with Xlib, and every other command and the
// window's start need not load them.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <string>

namespace kelv::io {

// Every Xlib function the programs call, by the library that has it.
// clang-format off
#define KELV_X11_FUNCTIONS(F) \
    F(XOpenDisplay)           \
    F(XCloseDisplay)          \
    F(XFlush)                 \
    F(XSync)                  \
    F(XPending)               \
    F(XNextEvent)             \
    F(XGetEventData)          \
    F(XFreeEventData)         \
    F(XFree)                  \
    F(XInternAtom)            \
    F(XQueryExtension)        \
    F(XQueryKeymap)           \
    F(XSetErrorHandler)       \
    F(XSetIOErrorHandler)     \
    F(XSetIOErrorExitHandler) \
    F(XGetPointerControl)     \
    F(XChangePointerControl)  \
    F(XkbSelectEvents)        \
    F(XkbKeycodeToKeysym)
#define KELV_XI_FUNCTIONS(F) \
    F(XIQueryVersion)        \
    F(XISelectEvents)        \
    F(XIQueryDevice)         \
    F(XIFreeDeviceInfo)      \
    F(XIGetProperty)         \
    F(XIChangeProperty)
// clang-format on

struct Xlib {
#define KELV_XLIB_MEMBER(name) decltype(&::name) name = nullptr;
    KELV_X11_FUNCTIONS(KELV_XLIB_MEMBER)
    KELV_XI_FUNCTIONS(KELV_XLIB_MEMBER)
#undef KELV_XLIB_MEMBER
};

// Both libraries with every function above, loaded once per process. nullptr, with the reason
// in `error`, when either cannot be loaded or lacks one of them.
const Xlib* LoadXlib(std::string& error);

}  // namespace kelv::io
