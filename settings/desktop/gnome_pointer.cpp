#include "settings/desktop/gnome_pointer.h"

#include <cstdlib>
#include <cstring>

#include "settings/desktop/gio.h"
#include "settings/desktop/session_bus.h"

namespace kelv::settings {
namespace {

constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";

GSettingsSchema* LookUpSchema(const Gio& g) {
    GSettingsSchemaSource* source = g.g_settings_schema_source_get_default();
    return source ? g.g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
}

// 0 for the flat profile, 1 for the adaptive one; "default" leaves the choice to the device.
std::optional<int> AccelerationOfProfile(const char* profile) {
    if (std::strcmp(profile, "flat") == 0) return 0;
    if (std::strcmp(profile, "adaptive") == 0) return 1;
    return std::nullopt;
}

}  // namespace

bool GnomePointerSettings::SchemaInstalled() {
    const Gio* g = LoadGio();
    GSettingsSchema* schema = g ? LookUpSchema(*g) : nullptr;
    if (!schema) return false;
    g->g_settings_schema_unref(schema);
    return true;
}

GnomePointerSettings::GnomePointerSettings() : gio_(LoadGio()) {
    GSettingsSchema* schema = gio_ ? LookUpSchema(*gio_) : nullptr;
    if (!schema) return;
    settings_ = gio_->g_settings_new_full(schema, nullptr, nullptr);
    support_.speed = gio_->g_settings_schema_has_key(schema, "speed");
    support_.acceleration = gio_->g_settings_schema_has_key(schema, "accel-profile");
    support_.doubleClickTime = gio_->g_settings_schema_has_key(schema, "double-click");
    support_.persistent = true;
    gio_->g_settings_schema_unref(schema);
}

GnomePointerSettings::~GnomePointerSettings() {
    if (settings_) gio_->g_object_unref(settings_);
}

PointerValues GnomePointerSettings::Read() {
    PointerValues v;
    if (!settings_) return v;
    if (support_.speed)
        v.speed = PointerSpeedFromLibinputSpeed(gio_->g_settings_get_double(settings_, "speed"));
    if (support_.acceleration) {
        gchar* profile = gio_->g_settings_get_string(settings_, "accel-profile");
        v.acceleration = AccelerationOfProfile(profile);
        gio_->g_free(profile);
    }
    if (support_.doubleClickTime) {
        const int ms = gio_->g_settings_get_int(settings_, "double-click");
        if (ms > 0) v.doubleClickTime = ms;
    }
    return v;
}

bool GnomePointerSettings::Store(const PointerValues& values) {
    if (!settings_) return false;
    const PointerValues now = Read();
    // dconf commits through the session bus: without one a change is dropped after a warning of
    // its own on standard error, so none is attempted.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const bool noBus = bus && std::strcmp(bus, kNoSessionBus) == 0;
    bool ok = true;
    bool wrote = false;
    const auto write = [&] {
        wrote = true;
        return !noBus;
    };
    if (support_.speed && values.speed && values.speed != now.speed && write()) {
        ok &= gio_->g_settings_set_double(settings_, "speed",
                                          LibinputSpeedFromPointerSpeed(*values.speed)) != FALSE;
    }
    if (support_.acceleration && values.acceleration &&
        (!now.acceleration || (*values.acceleration > 0) != (*now.acceleration > 0)) && write()) {
        ok &= gio_->g_settings_set_string(settings_, "accel-profile",
                                          *values.acceleration > 0 ? "adaptive" : "flat") != FALSE;
    }
    if (support_.doubleClickTime && values.doubleClickTime &&
        values.doubleClickTime != now.doubleClickTime && write()) {
        ok &= gio_->g_settings_set_int(settings_, "double-click", *values.doubleClickTime) != FALSE;
    }
    if (!wrote) return ok;
    if (noBus) return false;
    // dconf writes asynchronously and drops a change it cannot commit (no session bus): only
    // what reads back after the flush was stored.
    gio_->g_settings_sync();
    const PointerValues after = Read();
    if (support_.speed && values.speed && after.speed != values.speed) ok = false;
    if (support_.doubleClickTime && values.doubleClickTime &&
        after.doubleClickTime != values.doubleClickTime)
        ok = false;
    return ok;
}

}  // namespace kelv::settings
