#include "settings/desktop/kde_pointer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "settings/desktop/config_files.h"
#include "settings/desktop/gio.h"
#include "settings/desktop/kconfig_file.h"

namespace kelv::settings {
namespace {

constexpr int kDefaultDoubleClick = 400;
constexpr int kDefaultWheelLines = 3;
const kconfig::GroupPath kKdeGroup{"KDE"};
const kconfig::GroupPath kMouseGroup{"Mouse"};
constexpr const char* kX11SpeedKey = "XLbInptPointerAcceleration";
constexpr const char* kWaylandSpeedKey = "PointerAcceleration";

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::optional<int> PositiveInt(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view s = Trimmed(*text);
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value <= 0) return std::nullopt;
    return value;
}

std::optional<double> FiniteDouble(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view s = Trimmed(*text);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string ShortestText(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

bool IsDeviceGroup(const kconfig::GroupPath& g) {
    return g.size() == 4 && g[0] == "Libinput";
}

// The user's file followed by the system's copies, most important first. Absent when the user's
// file exists but cannot be used: its values are then unknown.
std::optional<std::vector<kconfig::File>> Cascade(const KdeOptions& o, const std::string& name) {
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

std::optional<std::string> Lookup(const std::vector<kconfig::File>& files,
                                  const kconfig::GroupPath& group, const char* key) {
    for (const kconfig::File& f : files)
        if (auto value = f.Value(group, key)) return value;
    return std::nullopt;
}

std::string EnvOr(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// Sets keys in the user's copy of a file; writes it only when something changed.
class UserFile {
  public:
    UserFile(const KdeOptions& o, const std::string& name) : path_(o.configHome + "/" + name) {
        const LoadedFile loaded = LoadTextFile(path_);
        usable_ = loaded.state != FileState::Unusable;
        file_.emplace(loaded.text);
    }
    const kconfig::File& File() const { return *file_; }
    bool Set(const kconfig::GroupPath& group, const char* key, const std::string& value) {
        if (!usable_) return false;
        if (file_->Value(group, key) == value) return true;
        if (!file_->Set(group, key, value)) return false;
        changed_ = true;
        return true;
    }
    bool Save() { return !changed_ || ReplaceFile(path_, file_->Text()); }

  private:
    std::string path_;
    bool usable_ = false;
    bool changed_ = false;
    std::optional<kconfig::File> file_;
};

}  // namespace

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
    s.speed = s.doubleClickTime = s.wheelLines = s.persistent = !options_.configHome.empty();
    return s;
}

PointerValues KdePointerSettings::Read() {
    PointerValues v;
    if (options_.configHome.empty()) return v;
    if (const auto globals = Cascade(options_, "kdeglobals")) {
        const auto dc = Lookup(*globals, kKdeGroup, "DoubleClickInterval");
        v.doubleClickTime = dc ? PositiveInt(dc) : kDefaultDoubleClick;
        const auto wheel = Lookup(*globals, kKdeGroup, "WheelScrollLines");
        v.wheelLines = wheel ? PositiveInt(wheel) : kDefaultWheelLines;
    }
    if (const auto input = Cascade(options_, "kcminputrc")) {
        std::optional<std::string> speed;
        if (options_.wayland && !input->empty()) {
            for (const kconfig::GroupPath& g : input->front().Groups())
                if (IsDeviceGroup(g) && (speed = input->front().Value(g, kWaylandSpeedKey))) break;
        }
        if (!speed) speed = Lookup(*input, kMouseGroup, kX11SpeedKey);
        if (!speed) {
            v.speed = 10;
        } else if (const auto s = FiniteDouble(speed)) {
            v.speed = PointerSpeedFromLibinputSpeed(*s);
        }
    }
    return v;
}

bool KdePointerSettings::Store(const PointerValues& values) {
    if (options_.configHome.empty()) return false;
    const PointerValues now = Read();
    bool ok = true;
    if ((values.doubleClickTime && values.doubleClickTime != now.doubleClickTime) ||
        (values.wheelLines && values.wheelLines != now.wheelLines)) {
        UserFile globals(options_, "kdeglobals");
        if (values.doubleClickTime && values.doubleClickTime != now.doubleClickTime)
            ok &= globals.Set(kKdeGroup, "DoubleClickInterval",
                              std::to_string(*values.doubleClickTime));
        if (values.wheelLines && values.wheelLines != now.wheelLines)
            ok &= globals.Set(kKdeGroup, "WheelScrollLines", std::to_string(*values.wheelLines));
        ok &= globals.Save();
    }
    if (values.speed && values.speed != now.speed) {
        UserFile input(options_, "kcminputrc");
        const std::string speed = ShortestText(LibinputSpeedFromPointerSpeed(*values.speed));
        ok &= input.Set(kMouseGroup, kX11SpeedKey, speed);
        if (options_.wayland) {
            for (const kconfig::GroupPath& g : input.File().Groups())
                if (IsDeviceGroup(g)) ok &= input.Set(g, kWaylandSpeedKey, speed);
        }
        ok &= input.Save();
    }
    return ok;
}

bool KdePointerSettings::Apply(const PointerValues& values) {
    bool ok = Store(values);
    ok &= NotifyKdeSettingsChanged();
    if (options_.live && values.speed) ok &= options_.live->Apply({.speed = values.speed});
    return ok;
}

bool NotifyKdeSettingsChanged() {
    const Gio* g = LoadGio();
    GDBusConnection* bus = g ? g->g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) : nullptr;
    if (!bus) return false;
    // 3: settings changed; 0: the mouse settings.
    bool ok = g->g_dbus_connection_emit_signal(bus, nullptr, "/KGlobalSettings",
                                               "org.kde.KGlobalSettings", "notifyChange",
                                               g->g_variant_new("(ii)", 3, 0), nullptr) != FALSE;
    ok = ok && g->g_dbus_connection_flush_sync(bus, nullptr, nullptr) != FALSE;
    g->g_object_unref(bus);
    return ok;
}

}  // namespace kelv::settings
