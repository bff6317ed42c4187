// KDE Plasma 5: kdeglobals [KDE] DoubleClickInterval and WheelScrollLines, and the pointer speed
// in kcminputrc ([Mouse] XLbInptPointerAcceleration, and on Wayland every device group
// [Libinput][vendor][product][name] PointerAcceleration), written in KConfig's format. The D-Bus
// signal org.kde.KGlobalSettings.notifyChange(3, 0) then makes KWin and every KDE program re-read
// them. On an X11 session KWin does not apply pointer speed, so a live backend applies it too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/desktop_pointer.h"

namespace kelv::settings {

struct KdeOptions {
    std::string configHome;               // where the user's files are ($XDG_CONFIG_HOME)
    std::vector<std::string> configDirs;  // system defaults, most important first
    bool wayland = false;
    // Applies the speed to the running X session; none on Wayland.
    std::unique_ptr<DesktopPointerSettings> live;

    // From $XDG_CONFIG_HOME (default ~/.config) and $XDG_CONFIG_DIRS (default /etc/xdg).
    static KdeOptions FromEnvironment();
};

class KdePointerSettings : public DesktopPointerSettings {
  public:
    explicit KdePointerSettings(KdeOptions options);

    std::string Name() const override { return "kde"; }
    PointerSupport Support() const override;
    std::string Problem() const override;
    // A key no file has reads as Plasma's default (speed 10, 400 ms, 3 lines); a file that
    // exists but cannot be read, or is not text, gives nothing.
    PointerValues Read() override;
    PointerResult Store(const PointerValues& values) override;
    // Stores what differs, then tells the running programs to re-read.
    PointerResult Apply(const PointerValues& values) override;

  private:
    KdeOptions options_;
};

// Sends notifyChange(3, 0) on /KGlobalSettings on the session bus; failed without a bus.
PointerResult NotifyKdeSettingsChanged();

}  // namespace kelv::settings
