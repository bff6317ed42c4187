// Xfce 4: the xfconf channels "xsettings" (/Net/DoubleClickTime) and "pointers"
// (/<device>/Acceleration, per pointer device), reached over D-Bus (org.xfce.Xfconf); the
// settings daemon applies changes to the running session. Xfce has no wheel-lines setting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/desktop_pointer.h"

namespace kelv::settings {

class XfcePointerSettings : public DesktopPointerSettings {
  public:
    // deviceNames: the X server's pointer devices, as they are named there; the speed is stored
    // for them and for every device the channel already has.
    explicit XfcePointerSettings(std::vector<std::string> deviceNames);

    // Whether the settings service answers on the session bus.
    static bool ServiceAnswers();

    std::string Name() const override { return "xfce"; }
    PointerSupport Support() const override;
    // Devices without a stored acceleration run at the neutral speed (10).
    PointerValues Read() override;
    PointerResult Store(const PointerValues& values) override;
    // The channels are what the session applies.
    PointerResult Apply(const PointerValues& values) override { return Store(values); }

  private:
    std::vector<std::string> devices_;  // as xfconf names them
};

// A device's name as xfconf keys it: letters, digits, '_' and '-' kept, spaces as '_', the rest
// dropped.
std::string XfconfDeviceName(std::string_view name);

}  // namespace kelv::settings
