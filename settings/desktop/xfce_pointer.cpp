/*
 * Reads and writes Xfce's pointer settings through the xfconf D-Bus service: the double-click time
 * in the xsettings channel and a per-device Acceleration in the pointers channel. Every request
 * goes through Call, which gets the session bus, makes one synchronous call with a timeout and
 * drops the connection reference. The constructor turns X pointer names into xfconf device names.
 * Read prefers a stored acceleration for one of those devices; Store writes the speed to them and
 * to every device already stored. Acceleration is half the speed.
 */
#include "settings/desktop/xfce_pointer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "settings/desktop/gio.h"

namespace kelv::settings {
namespace {

// Caps each call at 3 s, so a service that does not answer cannot hang the program.
constexpr int kCallTimeoutMs = 3000;
// Reported when xfconf has no double-click property.
constexpr int kDefaultDoubleClick = 400;

// What a failed call said: the D-Bus error's name and GLib's message.
struct CallError {
    // The remote D-Bus error name; empty when the failure did not come from the service.
    std::string name;
    std::string message;
};

// One call to org.xfce.Xfconf; the reply, or nullptr on any failure, with the error where asked.
// The service is started on demand by the bus.
GVariant* Call(const Gio& g, const char* method, GVariant* args, const GVariantType* reply,
               CallError* failure = nullptr) {
    GError* error = nullptr;
    GDBusConnection* bus = g.g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GVariant* result = nullptr;
    if (bus) {
        result = g.g_dbus_connection_call_sync(
            bus, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", method, args, reply,
            G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
        g.g_object_unref(bus);
    } else if (args) {
        g.g_variant_unref(g.g_variant_ref_sink(args));
    }
    if (result) return result;
    if (failure && error) {
        // Returns a newly allocated name, or null for an error that is not remote; g_free accepts
        // null.
        gchar* name = g.g_dbus_error_get_remote_error(error);
        failure->name = name ? name : "";
        g.g_free(name);
    }
    const std::string message = TakeErrorMessage(g, error);
    if (failure) failure->message = message;
    return nullptr;
}

// Accepts the numeric types xfconf may store a value as and widens them all to double. Any other
// type, such as a string, gives nothing.
std::optional<double> NumberOf(const Gio& g, GVariant* v) {
    if (g.g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) return g.g_variant_get_double(v);
    if (g.g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) return g.g_variant_get_int32(v);
    if (g.g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) return g.g_variant_get_uint32(v);
    if (g.g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) return g.g_variant_get_int64(v);
    if (g.g_variant_is_of_type(v, G_VARIANT_TYPE_UINT64)) return g.g_variant_get_uint64(v);
    return std::nullopt;
}

// Every "/<device>/Acceleration" of the pointers channel with its value. Absent when the
// service does not answer; empty when the channel has none.
std::optional<std::vector<std::pair<std::string, std::optional<double>>>> StoredAccelerations(
    const Gio& g, CallError* failure = nullptr) {
    // A channel that does not exist yet answers with no properties.
    GVariant* reply = Call(g, "GetAllProperties", g.g_variant_new("(ss)", "pointers", "/"),
                           g.g_variant_type_checked_("(a{sv})"), failure);
    if (!reply) return std::nullopt;
    std::vector<std::pair<std::string, std::optional<double>>> found;
    GVariantIter* iter = nullptr;
    g.g_variant_get(reply, "(a{sv})", &iter);
    const char* key = nullptr;
    GVariant* value = nullptr;
    // With "{&sv}", g_variant_iter_loop borrows key and frees the previous value on each pass.
    while (g.g_variant_iter_loop(iter, "{&sv}", &key, &value)) {
        const std::string_view k(key);
        constexpr std::string_view suffix = "/Acceleration";
        // "/USB_Mouse/Acceleration" passes and gives "USB_Mouse". The size check needs at least
        // one character besides the leading slash, so "//Acceleration" is the shortest key
        // accepted.
        if (k.size() <= suffix.size() + 1 || k.substr(k.size() - suffix.size()) != suffix) continue;
        const std::string_view device = k.substr(1, k.size() - suffix.size() - 1);
        // Keys nested deeper, such as "/a/b/Acceleration", are not device accelerations.
        if (device.find('/') != std::string_view::npos) continue;
        // A non-numeric value is kept as nothing, so Read can tell "entries of the wrong type"
        // from "no entries".
        found.emplace_back(std::string(device), NumberOf(g, value));
    }
    g.g_variant_iter_free(iter);
    g.g_variant_unref(reply);
    return found;
}

PointerResult SetProperty(const Gio& g, const char* channel, const std::string& property,
                          GVariant* value) {
    CallError error;
    // A null reply type accepts whatever the service returns; the floating value is consumed
    // inside the argument tuple.
    GVariant* reply =
        Call(g, "SetProperty", g.g_variant_new("(ssv)", channel, property.c_str(), value), nullptr,
             &error);
    if (!reply)
        return PointerResult::Failed("xfconf did not set " + std::string(channel) + " " + property +
                                     ": " + error.message);
    g.g_variant_unref(reply);
    return {};
}

// The inverse of Store's speed / 2: an acceleration of 5.0 gives 10, and 2.3 gives lround(4.6) =
// 5, clamped to the speed range.
int SpeedOfAcceleration(double a) {
    return std::clamp(static_cast<int>(std::lround(2.0 * a)), kPointerSpeedMin, kPointerSpeedMax);
}

}  // namespace

// Letters, digits, '_' and '-' are kept, spaces become '_', and everything else, non-ASCII bytes
// included, is dropped: "USB Optical Mouse (2)" becomes "USB_Optical_Mouse_2".
std::string XfconfDeviceName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-') {
            out += c;
        } else if (c == ' ') {
            out += '_';
        }
    }
    return out;
}

// Names that convert to nothing and duplicates are dropped; the first occurrence keeps its place.
XfcePointerSettings::XfcePointerSettings(std::vector<std::string> deviceNames) {
    for (const std::string& name : deviceNames) {
        std::string device = XfconfDeviceName(name);
        if (!device.empty() &&
            std::find(devices_.begin(), devices_.end(), device) == devices_.end())
            devices_.push_back(std::move(device));
    }
}

// Any reply to ListChannels counts as the service answering.
bool XfcePointerSettings::ServiceAnswers() {
    const Gio* gio = LoadGio();
    if (!gio) return false;
    const Gio& g = *gio;
    GVariant* reply = Call(g, "ListChannels", nullptr, g.g_variant_type_checked_("(as)"));
    if (!reply) return false;
    g.g_variant_unref(reply);
    return true;
}

PointerSupport XfcePointerSettings::Support() const {
    // Unlisted members keep their default values; wheel lines are not offered.
    return {.speed = true, .doubleClickTime = true, .persistent = true};
}

PointerValues XfcePointerSettings::Read() {
    PointerValues v;
    const Gio* gio = LoadGio();
    if (!gio) return v;
    const Gio& g = *gio;
    CallError error;
    GVariant* reply =
        Call(g, "GetProperty", g.g_variant_new("(ss)", "xsettings", "/Net/DoubleClickTime"),
             g.g_variant_type_checked_("(v)"), &error);
    if (reply) {
        GVariant* value = nullptr;
        g.g_variant_get(reply, "(v)", &value);
        const auto ms = NumberOf(g, value);
        // Only whole positive numbers up to 1e6 ms are taken, which keeps the int cast in range.
        if (ms && *ms > 0 && *ms <= 1e6 && std::floor(*ms) == *ms)
            v.doubleClickTime = static_cast<int>(*ms);
        g.g_variant_unref(value);
        g.g_variant_unref(reply);
    } else if (error.name == "org.xfce.Xfconf.Error.PropertyNotFound") {
        v.doubleClickTime = kDefaultDoubleClick;  // not set: the toolkits' default
    }
    if (const auto stored = StoredAccelerations(g)) {
        // Kept when the channel has no Acceleration entries at all.
        v.speed = 10;  // devices nobody configured keep their neutral speed
        // Prefer a device that is plugged in now.
        std::optional<double> first;
        // The first numeric value is the fallback; a value for a plugged-in device replaces it and
        // ends the search.
        for (const auto& [device, value] : *stored) {
            if (!value) continue;
            if (!first) first = value;
            if (std::find(devices_.begin(), devices_.end(), device) != devices_.end()) {
                first = value;
                break;
            }
        }
        if (first) v.speed = SpeedOfAcceleration(*first);
        // Entries exist, but none is numeric.
        if (!stored->empty() && !first) v.speed.reset();  // only values of the wrong type
    }
    return v;
}

PointerResult XfcePointerSettings::Store(const PointerValues& values) {
    std::string why;
    const Gio* gio = LoadGio(why);
    if (!gio) return PointerResult::Failed(why);
    const Gio& g = *gio;
    // Read supplies the current values, so unchanged settings are not written.
    const PointerValues now = Read();
    PointerResult ok;
    if (values.doubleClickTime && values.doubleClickTime != now.doubleClickTime)
        ok &= SetProperty(g, "xsettings", "/Net/DoubleClickTime",
                          g.g_variant_new_int32(*values.doubleClickTime));
    if (values.speed && values.speed != now.speed) {
        // Plugged-in devices plus every device already stored, so absent devices keep the same
        // speed when plugged in again.
        std::vector<std::string> devices = devices_;
        CallError error;
        const auto stored = StoredAccelerations(g, &error);
        if (!stored)
            return PointerResult::Failed("xfconf did not list the pointers channel: " +
                                         error.message);
        for (const auto& entry : *stored)
            if (std::find(devices.begin(), devices.end(), entry.first) == devices.end())
                devices.push_back(entry.first);
        if (devices.empty()) return PointerResult::Failed("no pointer device to give the speed to");
        // Speed 10 gives 5.0; speed 7 gives 3.5, which Read's lround(7.0) brings back to 7.
        const double acceleration = *values.speed / 2.0;
        for (const std::string& device : devices)
            ok &= SetProperty(g, "pointers", "/" + device + "/Acceleration",
                              g.g_variant_new_double(acceleration));
    }
    return ok;
}

}  // namespace kelv::settings
