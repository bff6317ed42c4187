/*
 * Reads and writes Plasma's pointer settings in the KConfig files kdeglobals and kcminputrc. For
 * each file, Read builds a cascade: the user's copy under configHome, then each system directory.
 * It takes every key from the first file that has it and falls back to Plasma's defaults when none
 * does. Store calls Read first and opens a UserFile only for a file whose values differ, so an
 * unchanged file is never rewritten. Apply stores, sends notifyChange on the session bus and, when
 * a live backend is set, pushes the speed through it. An empty configHome turns every operation
 * into nothing or a failure.
 */
#include "settings/desktop/kde_pointer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "settings/desktop/config_files.h"
#include "settings/desktop/gio.h"
#include "settings/desktop/kconfig_file.h"

namespace kelv::settings {
namespace {

// Used only when no file in the cascade has the key; a key that is present but unparsable gives no
// value instead.
constexpr int kDefaultDoubleClick = 400;
constexpr int kDefaultWheelLines = 3;
const kconfig::GroupPath kKdeGroup{"KDE"};
const kconfig::GroupPath kMouseGroup{"Mouse"};
// Looked up in [Mouse] across the whole cascade, on Wayland too as a fallback; the Wayland key is
// read only from device groups of the first file.
constexpr const char* kX11SpeedKey = "XLbInptPointerAcceleration";
constexpr const char* kWaylandSpeedKey = "PointerAcceleration";
constexpr const char* kNoConfigHome = "neither XDG_CONFIG_HOME nor HOME is set";

// Needed because std::from_chars does not skip leading whitespace: " 400 " must become "400" to
// parse. Only spaces are stripped, not tabs.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be the number: "400ms" stops parsing at 'm' and is rejected. "0" and
// "-5" are rejected too, and an out-of-range value fails through ec.
std::optional<int> PositiveInt(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view s = Trimmed(*text);
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value <= 0) return std::nullopt;
    return value;
}

// Like PositiveInt, but std::from_chars also accepts "inf" and "nan", which the isfinite check
// turns away. A leading '+' is not accepted by from_chars.
std::optional<double> FiniteDouble(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view s = Trimmed(*text);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// std::to_chars without a precision writes the shortest text that reads back to the same double,
// so 0.2 becomes "0.2" rather than std::to_string's "0.200000", which is kept only as a fallback.
std::string ShortestText(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// Matches the four-level kcminputrc groups [Libinput][vendor][product][name]; any other depth or
// first name is not a device.
bool IsDeviceGroup(const kconfig::GroupPath& g) {
    return g.size() == 4 && g[0] == "Libinput";
}

// The user's file followed by the system's copies, most important first. Absent when the user's
// file exists but cannot be used: its values are then unknown.
std::optional<std::vector<kconfig::File>> Cascade(const KdeOptions& o, const std::string& name) {
    // The user's file goes first so that Lookup's first match is the most important one. System
    // files in any state other than Read are left out silently, even unusable ones.
    std::vector<kconfig::File> files;
    const LoadedFile user = LoadTextFile(o.configHome + "/" + name);
    if (user.state == FileState::Unusable) return std::nullopt;
    if (user.state == FileState::Read) files.emplace_back(user.text);
    for (const std::string& dir : o.configDirs) {
        const LoadedFile system = LoadTextFile(dir + "/" + name);
        if (system.state == FileState::Read) files.emplace_back(system.text);
    }
    return files;
}

// Scans the files in order and returns the first value found, even an empty one. It gives nothing
// only when no file has the key, which Read treats as "use the default".
std::optional<std::string> Lookup(const std::vector<kconfig::File>& files,
                                  const kconfig::GroupPath& group, const char* key) {
    for (const kconfig::File& f : files)
        if (auto value = f.Value(group, key)) return value;
    return std::nullopt;
}

// An empty variable counts as unset: HOME="" yields the fallback.
std::string EnvOr(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// Sets keys in the user's copy of a file; writes it only when something changed.
class UserFile {
  public:
    // An unusable file still gets a kconfig::File, but unusable_ makes every Set fail, so changed_
    // stays false and Save never writes over it.
    UserFile(const KdeOptions& o, const std::string& name) : path_(o.configHome + "/" + name) {
        const LoadedFile loaded = LoadTextFile(path_);
        if (loaded.state == FileState::Unusable) unusable_ = loaded.error;
        file_.emplace(loaded.text);
    }
    const kconfig::File& File() const { return *file_; }
    PointerResult Set(const kconfig::GroupPath& group, const char* key, const std::string& value) {
        if (!unusable_.empty()) return PointerResult::Failed(unusable_);
        // An optional compared with a string is equal only when the value is present and has the
        // same text. Setting a value to what it already is therefore leaves changed_ false.
        if (file_->Value(group, key) == value) return {};
        if (!file_->Set(group, key, value))
            return PointerResult::Failed(path_ + ": " + key + " is locked");
        changed_ = true;
        return {};
    }
    // Writes the whole text once, after all Sets; with nothing changed it succeeds without
    // touching the file.
    PointerResult Save() { return changed_ ? ReplaceFile(path_, file_->Text()) : PointerResult{}; }

  private:
    std::string path_;
    std::string unusable_;  // why the file can be neither read nor written
    bool changed_ = false;
    std::optional<kconfig::File> file_;
};

}  // namespace

// Splits XDG_CONFIG_DIRS on ':' and drops empty pieces. For "/a::/b:" it takes "/a", skips the
// empty piece, takes "/b", and the final start of 7 (the size) finds no more. The "<=" lets the
// piece after the last colon be read. With neither XDG_CONFIG_HOME nor HOME set, configHome stays
// empty.
KdeOptions KdeOptions::FromEnvironment() {
    KdeOptions o;
    const std::string home = EnvOr("HOME", "");
    o.configHome = EnvOr("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
    const std::string dirs = EnvOr("XDG_CONFIG_DIRS", "/etc/xdg");
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        if (colon > start) o.configDirs.push_back(dirs.substr(start, colon - start));
        start = colon + 1;
    }
    return o;
}

KdePointerSettings::KdePointerSettings(KdeOptions options) : options_(std::move(options)) {}

PointerSupport KdePointerSettings::Support() const {
    PointerSupport s;
    // The chained assignment sets all four flags to the same value: everything or nothing,
    // depending on whether there is a user config folder.
    s.speed = s.doubleClickTime = s.wheelLines = s.persistent = !options_.configHome.empty();
    return s;
}

std::string KdePointerSettings::Problem() const {
    return options_.configHome.empty() ? kNoConfigHome : "";
}

PointerValues KdePointerSettings::Read() {
    PointerValues v;
    if (options_.configHome.empty()) return v;
    // When the user's kdeglobals is unusable, Cascade is absent and both values stay unset rather
    // than defaulted.
    if (const auto globals = Cascade(options_, "kdeglobals")) {
        const auto dc = Lookup(*globals, kKdeGroup, "DoubleClickInterval");
        // A missing key gives the default 400; a present value such as "abc" gives nothing.
        v.doubleClickTime = dc ? PositiveInt(dc) : kDefaultDoubleClick;
        const auto wheel = Lookup(*globals, kKdeGroup, "WheelScrollLines");
        v.wheelLines = wheel ? PositiveInt(wheel) : kDefaultWheelLines;
    }
    if (const auto input = Cascade(options_, "kcminputrc")) {
        std::optional<std::string> speed;
        // front() is the user's file when it was read, otherwise the first system file. The device
        // groups are searched in order, and the first one carrying the key wins.
        if (options_.wayland && !input->empty()) {
            for (const kconfig::GroupPath& g : input->front().Groups())
                if (IsDeviceGroup(g) && (speed = input->front().Value(g, kWaylandSpeedKey))) break;
        }
        // Also reached on Wayland when no device group has the key.
        if (!speed) speed = Lookup(*input, kMouseGroup, kX11SpeedKey);
        if (!speed) {
            // No speed key in any file: Plasma's neutral speed. A present but non-numeric value
            // leaves the speed unset.
            v.speed = 10;
        } else if (const auto s = FiniteDouble(speed)) {
            v.speed = PointerSpeedFromLibinputSpeed(*s);
        }
    }
    return v;
}

PointerResult KdePointerSettings::Store(const PointerValues& values) {
    if (options_.configHome.empty()) return PointerResult::Failed(kNoConfigHome);
    // Store compares against the effective values, system defaults included, so asking for 400 ms
    // while the cascade already gives 400 writes nothing.
    const PointerValues now = Read();
    PointerResult ok;
    // kdeglobals is opened only when one of its two keys differs. An unset current value counts as
    // different.
    if ((values.doubleClickTime && values.doubleClickTime != now.doubleClickTime) ||
        (values.wheelLines && values.wheelLines != now.wheelLines)) {
        UserFile globals(options_, "kdeglobals");
        if (values.doubleClickTime && values.doubleClickTime != now.doubleClickTime)
            ok &= globals.Set(kKdeGroup, "DoubleClickInterval",
                              std::to_string(*values.doubleClickTime));
        if (values.wheelLines && values.wheelLines != now.wheelLines)
            ok &= globals.Set(kKdeGroup, "WheelScrollLines", std::to_string(*values.wheelLines));
        // Each result is combined with &=, so one failing Set does not stop the other key from
        // being saved.
        ok &= globals.Save();
    }
    if (values.speed && values.speed != now.speed) {
        UserFile input(options_, "kcminputrc");
        // The same text is written to [Mouse] and to every device group, so X11 and Wayland
        // sessions read the same speed.
        const std::string speed = ShortestText(LibinputSpeedFromPointerSpeed(*values.speed));
        ok &= input.Set(kMouseGroup, kX11SpeedKey, speed);
        if (options_.wayland) {
            // Only device groups already present in the user's file get the Wayland key; none are
            // created.
            for (const kconfig::GroupPath& g : input.File().Groups())
                if (IsDeviceGroup(g)) ok &= input.Set(g, kWaylandSpeedKey, speed);
        }
        ok &= input.Save();
    }
    return ok;
}

// The notification is sent even when Store failed. The live backend receives only the speed, so an
// X backend leaves acceleration and threshold alone.
PointerResult KdePointerSettings::Apply(const PointerValues& values) {
    PointerResult ok = Store(values);
    ok &= NotifyKdeSettingsChanged();
    if (options_.live && values.speed) ok &= options_.live->Apply({.speed = values.speed});
    return ok;
}

PointerResult NotifyKdeSettingsChanged() {
    std::string why;
    const Gio* g = LoadGio(why);
    if (!g) return PointerResult::Failed(why);
    GError* error = nullptr;
    GDBusConnection* bus = g->g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // 3: settings changed; 0: the mouse settings.
    const bool sent = bus &&
                      g->g_dbus_connection_emit_signal(
                          bus, nullptr, "/KGlobalSettings", "org.kde.KGlobalSettings",
                          "notifyChange", g->g_variant_new("(ii)", 3, 0), &error) != FALSE &&
                      g->g_dbus_connection_flush_sync(bus, nullptr, &error) != FALSE;
    // Drops the reference taken by g_bus_get_sync.
    if (bus) g->g_object_unref(bus);
    if (sent) return {};
    // With short-circuiting, error holds the failure of whichever step ran last: getting the bus,
    // emitting or flushing. Flushing waits until the signal is written before the connection
    // reference is dropped.
    return PointerResult::Failed("the session bus did not pass on the change: " +
                                 TakeErrorMessage(*g, error));
}

}  // namespace kelv::settings
