// Bare X11: the core pointer's acceleration and threshold (XChangePointerControl), and for
// libinput devices the XInput property "libinput Accel Speed". Changes last as long as the X
// server runs: X keeps no per-user store, and there is no double-click or wheel setting.
#pragma once

#include <string>
#include <vector>

#include "settings/desktop_pointer.h"

struct _XDisplay;

namespace kelv::io {
struct Xlib;
}

namespace kelv::settings {

class X11PointerSettings : public DesktopPointerSettings {
  public:
    // The display named, or $DISPLAY when empty. Nothing is supported when it does not open.
    explicit X11PointerSettings(const std::string& display = {});
    ~X11PointerSettings() override;
    X11PointerSettings(const X11PointerSettings&) = delete;
    X11PointerSettings& operator=(const X11PointerSettings&) = delete;

    bool Connected() const { return display_ != nullptr; }
    // Names of the slave pointer devices (XTEST ones left out).
    std::vector<std::string> PointerDeviceNames();

    std::string Name() const override { return "x11"; }
    PointerSupport Support() const override;
    std::string Problem() const override { return problem_; }
    PointerValues Read() override;
    // Nothing outlives the X session: storing is applying.
    PointerResult Store(const PointerValues& values) override { return Apply(values); }
    PointerResult Apply(const PointerValues& values) override;

  private:
    std::vector<int> LibinputDevices() const;

    const io::Xlib* x_ = nullptr;  // none when libX11 or libXi cannot be loaded
    _XDisplay* display_ = nullptr;
    std::string problem_;  // why there is no display
    bool hasXInput2_ = false;
    unsigned long speedAtom_ = 0;  // "libinput Accel Speed", 0 when no device ever had it
    unsigned long floatAtom_ = 0;
};

// Acceleration level of an X acceleration factor: 1/1 or less is off (0), up to 2/1 is 1,
// more is 2; and the factor set for a level.
int AccelerationLevel(int numerator, int denominator);
int AccelerationNumerator(int level);

}  // namespace kelv::settings
