/*
 * Turns the program's arguments into its options and answers a few questions about starting up.
 * Qt's own options and the virtual-mouse options are picked out of the arguments first, in order,
 * and only what is left reaches CLI11. Every failure becomes a one-line usage error with exit
 * status 2, while help and version leave with status 0 and their text in the result. The other
 * functions pick the starting language from the locale, tell whether a display is there, and
 * shrink a requested window scale to fit the screen.
 */
#include "app/launch.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "kelv/version.h"

namespace kelv::app {

namespace {

constexpr std::string_view kProgram = "kelv731x";

// Qt's own options worth passing on, and whether each takes a value. Qt takes them with one
// dash or two.
struct QtOption {
    std::string_view name;
    bool value;
};
// When `value` is true, the argument after the option is taken as its value, so "-platform xcb" is
// two arguments kept together.
constexpr QtOption kQtOptions[] = {
    {"platform", true}, {"platformtheme", true}, {"plugin", true},   {"display", true},
    {"style", true},    {"stylesheet", true},    {"reverse", false}, {"qwindowgeometry", true},
    {"geometry", true}, {"qwindowicon", true},   {"icon", true},
};

// Only the separated form is recognised: "--platform=xcb" leaves "platform=xcb", which matches no
// name, and an argument without a dash is never Qt's.
const QtOption* FindQtOption(std::string_view arg) {
    if (arg.starts_with("--")) {
        arg.remove_prefix(2);
    } else if (arg.starts_with("-")) {
        arg.remove_prefix(1);
    } else {
        return nullptr;
    }
    for (const QtOption& option : kQtOptions)
        if (option.name == arg) return &option;
    return nullptr;
}

// The value given to one of Qt's options, "" when it is not given.
std::string QtValue(const AppOptions& options, std::string_view name) {
    // Steps over each option's value so that a value is never read as an option name. For
    // {"-style", "-platform", "xcb"}, "-style" takes "-platform" as its value and the result for
    // "platform" is "". An option in the last place has no value and is not looked at.
    const std::vector<std::string>& qt = options.qtOptions;
    for (std::size_t i = 0; i + 1 < qt.size(); ++i) {
        const QtOption* option = FindQtOption(qt[i]);
        if (option && option->value && option->name == name) return qt[i + 1];
        if (option && option->value) ++i;
    }
    return "";
}

// An unset variable and an empty one both come back as "", and callers treat them alike.
std::string Env(const Environment& env, const char* name) {
    const char* value = env(name);
    return value ? value : "";
}

// Positionals are shown by their names alone, as kelvctl shows them.
class Formatter : public CLI::Formatter {
  public:
    std::string make_option_opts(const CLI::Option* option) const override {
        return option->get_positional() ? "" : CLI::Formatter::make_option_opts(option);
    }
};

// Lowers the first letter only when the second is not a capital, so "Could not convert" becomes
// "could not convert" but "INI file" stays as it is.
std::string LowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z'))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// A usage error: one line, whatever the words quoted in it hold.
CommandLine UsageError(std::string message) {
    // Control characters become '?', so an argument holding "a\nb" is quoted as "a?b" and the
    // message stays on one line.
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    CommandLine result;
    result.exitStatus = 2;
    result.err =
        std::string(kProgram) + ": " + message + " (see " + std::string(kProgram) + " --help)\n";
    return result;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> args) {
    CommandLine result;
    AppOptions& o = result.options;
    // The virtual-mouse options are the programs' shared ones, and Qt's are Qt's: both are
    // taken before CLI11 sees the rest, up to "--".
    std::vector<std::string> rest;
    std::string error;
    // The loop stops at "--". That argument and everything after it go to CLI11 unread, so values
    // there that look like Qt's options are not taken.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (const QtOption* qt = FindQtOption(args[i])) {
            o.qtOptions.push_back(args[i]);
            if (qt->value) {
                // A Qt option that needs a value but comes last is an error here and never reaches
                // CLI11.
                if (i + 1 >= args.size()) return UsageError(args[i] + " needs a value");
                o.qtOptions.push_back(args[++i]);
            }
            continue;
        }
        const auto taken = device::TakeVirtualMouseOption(args, i, o.virtualMouse, error);
        if (taken == device::OptionResult::Error) return UsageError(error);
        // Arguments that the virtual-mouse parser reports as not its own keep their order for
        // CLI11.
        if (taken == device::OptionResult::NotMine) rest.push_back(args[i]);
    }
    // The virtual-mouse options are checked together only after every one of them has been taken.
    if (const std::string problem = device::CheckVirtualMouseRequest(o.virtualMouse);
        !problem.empty()) {
        return UsageError(problem);
    }

    CLI::App app("The configuration window of the KELV731x gaming mouse.", std::string(kProgram));
    // Unknown arguments do not throw here; they are reported below in this program's own words.
    app.allow_extras();
    app.option_defaults()->disable_flag_override();
    app.formatter(std::make_shared<Formatter>());
    app.get_formatter()->column_width(27);
    app.set_version_flag("-V,--version", std::string(kProgram) + " " + std::string(kVersion));
    app.add_option("--language", o.language,
                   "start in language N: 1 Simplified Chinese, 2 Traditional\n"
                   "Chinese, 3 English (default: the language of the locale\n"
                   "from LC_ALL, LC_MESSAGES or LANG; English unless Chinese)")
        ->check(CLI::Range(1, 3).description(""))
        ->type_name("N");
    app.add_option("--device", o.device,
                   "the mouse to use when several are attached: one of its\n"
                   "nodes, or its number, as kelvctl list shows them\n"
                   "(default: the first, named on standard error)")
        ->type_name("PATH|N");
    app.add_flag("-v,--verbose", o.verbosity,
                 "say on standard error which mouse the window\n"
                 "uses; twice (-vv): also every report to and from\n"
                 "it, as --virtual-log writes them");
    app.add_option("--log", o.logFile,
                   "append every report to and from the mouse to FILE\n"
                   "(a regular file or a terminal)")
        ->type_name("FILE");
    std::string pointerBackend;
    app.add_option("--pointer-backend", pointerBackend,
                   "the desktop whose pointer settings the Advanced page\n"
                   "shows (default: the session's own)")
        ->type_name(std::string(settings::kPointerBackendChoices))
        ->check(CLI::Validator(
            [](const std::string& name) {
                return settings::ParsePointerBackend(name)
                           ? std::string()
                           : "takes gnome, kde, xfce, x11 or none, not '" + name + "'";
            },
            "", "pointer backend"));
    app.footer("Virtual mouse:\n" + device::VirtualMouseHelp(false) +
               "  SIGUSR1 unplugs the virtual mouse; the next one plugs it in again.\n\n"
               "Test options:\n" +
               device::VirtualMouseHelp(true) +
               "\n"
               "Qt's own options -platform, -platformtheme, -plugin, -display, -style,\n"
               "-stylesheet, -reverse, -qwindowgeometry and -qwindowicon are passed to Qt.\n"
               "Without a display the window cannot start: kelvctl works without one.");

    // CLI11's parse of a vector of strings takes the arguments in reverse order, so the list is
    // reversed first.
    std::vector<std::string> reversed(rest.rbegin(), rest.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.out = app.help();
        result.exitStatus = 0;
        return result;
    } catch (const CLI::CallForVersion& e) {
        result.out = std::string(e.what()) + "\n";
        result.exitStatus = 0;
        return result;
    } catch (const CLI::ParseError& e) {
        // CLI11's message follows "kelv731x: ", so its capital is lowered.
        return UsageError(LowerFirst(e.what()));
    }
    // The "--" passed along above comes back as an extra and is dropped. The first real extra
    // decides the wording: "-x" gives "unknown option '-x'" and "foo" gives "unexpected argument
    // 'foo'".
    std::vector<std::string> extras = app.remaining(true);
    std::erase(extras, "--");
    if (!extras.empty()) {
        const std::string& first = extras.front();
        return UsageError((first.starts_with("-") ? "unknown option '" : "unexpected argument '") +
                          first + "'");
    }
    // The value has already passed the validator above, so here it parses. An empty string means
    // the option was not given, and the field is left as it was.
    if (!pointerBackend.empty()) o.pointerBackend = settings::ParsePointerBackend(pointerBackend);
    return result;
}

int LanguageOfLocale(std::string_view locale) {
    // Codeset and modifier are cut off first, and the language part is compared without regard to
    // case. "zh_TW.UTF-8" becomes "zh_TW", which gives 2; "zh_CN" and "zh" give 1; "en_US" and "C"
    // give 3. In "zh-Hant-CN" the part "Hant" alone is enough to give 2.
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t split = locale.find_first_of("_-");
    if (Upper(locale.substr(0, split)) != "ZH") return 3;
    if (split == std::string_view::npos) return 1;
    // Territories and the script that write Traditional Chinese (zh_TW, zh-Hant-HK).
    std::string_view rest = locale.substr(split + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("_-");
        const std::string part = Upper(rest.substr(0, end));
        if (part == "TW" || part == "HK" || part == "MO" || part == "HANT") return 2;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 1;
}

int StartLanguage(const AppOptions& options, const Environment& env) {
    // Without --language, the first non-empty of LC_ALL, LC_MESSAGES and LANG decides. Empty
    // variables are skipped, and with none set the window starts in English (3).
    if (options.language) return *options.language;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string locale = Env(env, name);
        if (!locale.empty()) return LanguageOfLocale(locale);
    }
    return 3;
}

std::string DisplayProblem(const AppOptions& options, const Environment& env) {
    // "" means no problem was found. -platform overrides QT_QPA_PLATFORM, and -display counts as
    // well as DISPLAY.
    std::string platforms = QtValue(options, "platform");
    if (platforms.empty()) platforms = Env(env, "QT_QPA_PLATFORM");
    const bool x11 = !QtValue(options, "display").empty() || !Env(env, "DISPLAY").empty();
    const bool wayland = !Env(env, "WAYLAND_DISPLAY").empty();
    if (platforms.empty()) {
        if (x11 || wayland) return "";
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (the window needs an X11 "
               "or Wayland session; kelvctl needs none)";
    }
    // Qt tries each platform of a ';'-separated list; ":arguments" follow a name.
    std::string_view list = platforms;
    // Only a list made entirely of xcb entries is checked further. "wayland;xcb" or "offscreen"
    // returns "" at its first non-xcb entry, while "xcb:arg;xcb" goes on to require an X11
    // display.
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (entry.substr(0, entry.find(':')) != "xcb") return "";
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    if (x11) return "";
    return "no display: the platform is " + platforms + " and DISPLAY is not set";
}

// Invalid input (a non-finite or non-positive scale, or an empty area or window) comes back
// unchanged. For a 1920x1080 area, a 1000x800 window and a request of 2, fit is min(1.92, 1.35) =
// 1.35, so 1.35 is returned. Flooring to thousandths keeps the scaled window inside the area, and
// 0.001 keeps the scale above zero.
double FittingScale(double requested, int areaW, int areaH, int w, int h) {
    if (!std::isfinite(requested) || requested <= 0 || areaW <= 0 || areaH <= 0 || w <= 0 ||
        h <= 0) {
        return requested;
    }
    const double fit = std::min(static_cast<double>(areaW) / w, static_cast<double>(areaH) / h);
    if (fit >= requested) return requested;
    return std::max(std::floor(fit * 1000) / 1000, 0.001);
}

}  // namespace kelv::app
