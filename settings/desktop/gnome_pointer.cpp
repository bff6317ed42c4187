/*
 * Reads and writes the mouse speed, acceleration profile and double-click time through the GNOME
 * mouse GSettings schema. The constructor loads GIO, looks up the schema, creates the settings
 * object and records which of the three keys the installed schema has; every later call checks
 * settings_ and those flags. Store compares the wanted values against a fresh Read and writes only
 * the keys that differ. It then syncs and reads back to report any value dconf did not keep.
 */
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
    // TRUE makes the lookup recursive, so parent schema sources are searched too.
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
    // The schema is needed only to learn that it exists, so the reference is dropped at once.
    GSettingsSchema* schema = g ? LookUpSchema(*g) : nullptr;
    if (!schema) return false;
    g->g_settings_schema_unref(schema);
    return true;
}

GnomePointerSettings::GnomePointerSettings() {
    gio_ = LoadGio(problem_);
    GSettingsSchema* schema = gio_ ? LookUpSchema(*gio_) : nullptr;
    // When gio_ is null, problem_ already holds LoadGio's reason; this covers a loaded GIO without
    // the schema.
    if (gio_ && !schema)
        problem_ = std::string("the GSettings schema ") + kSchema + " is not installed";
    if (!schema) return;
    settings_ = gio_->g_settings_new_full(schema, nullptr, nullptr);
    support_.speed = gio_->g_settings_schema_has_key(schema, "speed");
    support_.acceleration = gio_->g_settings_schema_has_key(schema, "accel-profile");
    support_.doubleClickTime = gio_->g_settings_schema_has_key(schema, "double-click");
    support_.persistent = true;
    gio_->g_settings_schema_unref(schema);
}

GnomePointerSettings::~GnomePointerSettings() {
    // gio_ is non-null whenever settings_ is set, since settings_ is created only after a schema
    // was found through gio_.
    if (settings_) gio_->g_object_unref(settings_);
}

PointerValues GnomePointerSettings::Read() {
    PointerValues v;
    if (!settings_) return v;
    if (support_.speed)
        v.speed = PointerSpeedFromLibinputSpeed(gio_->g_settings_get_double(settings_, "speed"));
    if (support_.acceleration) {
        // The returned string is newly allocated and must be released with g_free.
        gchar* profile = gio_->g_settings_get_string(settings_, "accel-profile");
        v.acceleration = AccelerationOfProfile(profile);
        gio_->g_free(profile);
    }
    if (support_.doubleClickTime) {
        const int ms = gio_->g_settings_get_int(settings_, "double-click");
        // A zero or negative time leaves doubleClickTime empty.
        if (ms > 0) v.doubleClickTime = ms;
    }
    return v;
}

PointerResult GnomePointerSettings::Store(const PointerValues& values) {
    if (!settings_) return PointerResult::Failed(problem_);
    // The current values, so that keys already holding the wanted value are not written.
    const PointerValues now = Read();
    // dconf commits through the session bus: without one a change is dropped after a warning of
    // its own on standard error, so none is attempted.
    const bool noBus = SessionBusDisabled();
    PointerResult ok;
    bool wrote = false;
    // Each key that needs a change calls write(), which records the wish but allows the set call
    // only when a bus runs; with no bus wrote still turns true and the failure below is returned.
    const auto write = [&] {
        wrote = true;
        return !noBus;
    };
    // GSettings refuses a key that is locked down or a value out of its range.
    const auto check = [&](gboolean set, const char* key) {
        // Failures are merged into ok, so one refused key does not stop the others from being
        // written.
        if (!set) ok &= PointerResult::Failed(std::string("GSettings refused ") + key);
    };
    if (support_.speed && values.speed && values.speed != now.speed && write()) {
        check(gio_->g_settings_set_double(settings_, "speed",
                                          LibinputSpeedFromPointerSpeed(*values.speed)),
              "speed");
    }
    if (support_.acceleration && values.acceleration &&
        (!now.acceleration || (*values.acceleration > 0) != (*now.acceleration > 0)) && write()) {
        check(gio_->g_settings_set_string(settings_, "accel-profile",
                                          *values.acceleration > 0 ? "adaptive" : "flat"),
              "accel-profile");
    }
    if (support_.doubleClickTime && values.doubleClickTime &&
        values.doubleClickTime != now.doubleClickTime && write()) {
        check(gio_->g_settings_set_int(settings_, "double-click", *values.doubleClickTime),
              "double-click");
    }
    if (!wrote) return ok;
    if (noBus) return PointerResult::Failed(std::string(kNoSessionBusReason) + " for dconf");
    // dconf writes asynchronously and drops a change it cannot commit (no session bus): only
    // what reads back after the flush was stored.
    gio_->g_settings_sync();
    const PointerValues after = Read();
    const auto kept = [&](bool supported, const std::optional<int>& want,
                          const std::optional<int>& got, const char* key) {
        if (supported && want && got != want)
            ok &= PointerResult::Failed(std::string("dconf did not keep ") + key);
    };
    // The comparison is on the integer values Read converts back, so a speed counts as kept when
    // it reads back as the same integer.
    kept(support_.speed, values.speed, after.speed, "speed");
    kept(support_.doubleClickTime, values.doubleClickTime, after.doubleClickTime, "double-click");
    return ok;
}

}  // namespace kelv::settings
