// What the window decides before the application object exists: its command line, the language
// to start in, whether a display can be reached, and a scale at which it fits the screen. Kept
// Qt-free so that a bad option or a missing display ends with one line instead of Qt's abort,
// and so that the rules are tested without a display.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/virtual_session.h"
#include "settings/pointer_backend_name.h"

namespace kelv::app {

struct AppOptions {
    std::optional<int> language;  // --language; absent: the locale's
    // --pointer-backend: the desktop whose pointer settings are used; absent: the session's own.
    std::optional<settings::PointerBackendKind> pointerBackend;
    device::VirtualMouseRequest virtualMouse;
    // --device: one of the mouse's nodes, or its number as kelvctl list shows it; empty: the
    // first mouse.
    std::string device;
    // -v: what the window does, on standard error; -vv: every report too, in the report-log
    // format.
    int verbosity = 0;
    // --log: every report appended to this file; empty: none.
    std::string logFile;
    // Qt's own options (-platform NAME, -display NAME, -style NAME, ...), for the application.
    std::vector<std::string> qtOptions;
};

// The command line understood, or the end of the run: `exitStatus` set, with `out` for stdout
// (help, version) and `err` for stderr (one line; status 2 for a usage error).
struct CommandLine {
    AppOptions options;
    std::optional<int> exitStatus;
    std::string out;
    std::string err;
};
CommandLine ParseCommandLine(std::span<const std::string> args);

// Reads an environment variable; nullptr when it is unset.
using Environment = std::function<const char*(const char*)>;

// Language 1..3 of a POSIX locale name (language[_TERRITORY][.codeset][@modifier]): Simplified
// Chinese for zh, zh_CN and zh_SG, Traditional Chinese for zh_TW, zh_HK and zh_MO, English for
// every other language.
int LanguageOfLocale(std::string_view locale);
// The language to start in: --language, else that of the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, as the C library chooses the language of messages.
int StartLanguage(const AppOptions& options, const Environment& env);

// Why no window can be opened, in one line; "" when one may be tried. Only what the environment
// shows for certain: no platform named (QT_QPA_PLATFORM or -platform) and neither DISPLAY nor
// WAYLAND_DISPLAY (nor -display), or only the X11 platform named and no X display.
std::string DisplayProblem(const AppOptions& options, const Environment& env);

// The largest scale factor up to `requested` at which a window of w x h (device-independent
// pixels) fits an area of areaW x areaH device pixels; `requested` when the area is unknown.
// Rounded down to thousandths, so that rounding to pixels cannot make it overflow the area.
double FittingScale(double requested, int areaW, int areaH, int w, int h);

}  // namespace kelv::app
