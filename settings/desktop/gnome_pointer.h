// GNOME: the GSettings schema org.gnome.desktop.peripherals.mouse, which mutter and the settings
// daemon apply to the running session as soon as it changes. GNOME has no wheel-lines setting.
#pragma once

#include <string>

#include "settings/desktop_pointer.h"

struct _GSettings;

namespace kelv::settings {

struct Gio;

class GnomePointerSettings : public DesktopPointerSettings {
  public:
    // Without the schema nothing is supported.
    GnomePointerSettings();
    ~GnomePointerSettings() override;
    GnomePointerSettings(const GnomePointerSettings&) = delete;
    GnomePointerSettings& operator=(const GnomePointerSettings&) = delete;

    static bool SchemaInstalled();

    std::string Name() const override { return "gnome"; }
    PointerSupport Support() const override { return support_; }
    std::string Problem() const override { return settings_ ? std::string() : problem_; }
    PointerValues Read() override;
    PointerResult Store(const PointerValues& values) override;
    // The store is what the session applies.
    PointerResult Apply(const PointerValues& values) override { return Store(values); }

  private:
    const Gio* gio_ = nullptr;  // none when GIO cannot be loaded: nothing is supported
    _GSettings* settings_ = nullptr;
    PointerSupport support_;
    std::string problem_;  // why nothing is supported
};

}  // namespace kelv::settings
