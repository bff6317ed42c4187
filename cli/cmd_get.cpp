// kelvctl get SETTING [ARGS]: one setting of the mouse, printed in the form the set command of
// the same name takes, so that `kelvctl set X $(kelvctl get X)` changes nothing.
#include <charconv>
#include <functional>
#include <memory>
#include <ostream>

#include "cli/colour_text.h"
#include "cli/mouse_pages.h"
#include "config/sections.h"
#include "keys/naming.h"

namespace kelv::cli {
namespace {

using config::ParameterSection;
using config::ProfileSection;

// The value of a setting; nullopt when the mouse holds none that set would take.
using Reader = std::function<std::optional<std::string>(
    const ParameterSection&, const ProfileSection&, int index, int profile)>;

// An absent value passes through as nullopt; otherwise the result is its decimal text, so 3 gives
// "3".
std::optional<std::string> Number(const std::optional<int>& value) {
    return value ? std::optional(std::to_string(*value)) : std::nullopt;
}

// Codes 0..11 name the English texts Str300..Str311, so code 4 looks up "Str304". The text is
// returned only when all of it parses as one int, so a code above 11, or a text holding anything
// else, yields nullopt and get prints nothing that set would refuse.
std::optional<std::string> DpiText(std::uint8_t code) {
    if (code > 11) return std::nullopt;
    const std::string text = EnglishTexts().Text("Str" + std::to_string(300 + code));
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return text;
}

struct Setting {
    const char* name;   // as set names it
    const char* index;  // the argument naming which one ("LEVEL"); nullptr: none
    int count;          // how many there are (index 1..count)
    bool profile;       // takes --profile 1..3
    Reader read;
};

// DefineAt<I> picks rows by position, so the registrars below depend on this order: inserting or
// moving a row changes which command each of them defines.
const Setting kSettings[] = {
    {"dpi", "LEVEL", config::kDpiLevelMax, false,
     [](const ParameterSection& p, const ProfileSection&, int level, int) {
         return DpiText(config::DpiValueCode(p, level));
     }},
    {"dpi-levels", nullptr, 0, false,
     [](const ParameterSection& p, const ProfileSection&, int, int) {
         return Number(config::DpiLevelCount(p));
     }},
    {"dpi-current", nullptr, 0, false,
     [](const ParameterSection& p, const ProfileSection&, int, int) {
         return Number(config::CurrentDpiLevel(p));
     }},
    {"dpi-colour", "LEVEL", config::kDpiLevelMax, false,
     [](const ParameterSection& p, const ProfileSection&, int level, int) {
         return std::optional(StoredColourText(config::DpiColour(p, level)));
     }},
    {"rate", nullptr, 0, false,
     [](const ParameterSection& p, const ProfileSection&, int, int) -> std::optional<std::string> {
         // A rate code that maps to 0 Hz counts as holding no value that set takes.
         const int hz = config::ReportRateHz(config::ReportRateCode(p));
         if (hz == 0) return std::nullopt;
         return std::to_string(hz);
     }},
    {"lighting", nullptr, 0, false,
     [](const ParameterSection& p, const ProfileSection&, int, int) -> std::optional<std::string> {
         const int mode = config::LightingMode(p);
         // Modes 0..5 are printed, with 0 shown as "off"; larger values give nullopt.
         if (mode > 5) return std::nullopt;
         return mode == 0 ? "off" : std::to_string(mode);
     }},
    {"lighting-colour", "N", config::kLedColourCount, false,
     [](const ParameterSection& p, const ProfileSection&, int n, int) {
         // N is 1-based on the command line but 0-based for LedColour, so N=1 reads colour 0.
         return std::optional(StoredColourText(config::LedColour(p, n - 1)));
     }},
    {"fall-time", nullptr, 0, false,
     [](const ParameterSection& p, const ProfileSection&, int, int) -> std::optional<std::string> {
         const int step = config::FallTimeStep(p);
         // Only steps 1..10 are printed.
         if (step < 1 || step > 10) return std::nullopt;
         return std::to_string(step);
     }},
    {"button", "BUTTON", config::kKeySlotCount, true,
     [](const ParameterSection&, const ProfileSection& r, int button, int profile) {
         // Profile and button are 1-based arguments but 0-based indices here. The "code:" prefix
         // gives the key code in the form set reads.
         return std::optional("code:" +
                              keys::FormatCodeText(config::KeySlot(r, profile - 1, button - 1)));
     }},
};

struct GetArgs {
    // These defaults stand when a setting defines no index or no --profile option, so a reader
    // gets 1 for any argument it does not take.
    int index = 1;
    int profile = 1;
};

Action Define(const Setting& setting, CLI::App& app) {
    auto args = std::make_shared<GetArgs>();
    if (setting.profile) {
        // Only settings marked profile get --profile. Its range check runs in the parser, so a
        // reader never sees a profile outside 1..kProfileCount.
        app.add_option("--profile", args->profile, "profile 1..3 (default 1)")
            ->check(CLI::Range(1, config::kProfileCount).description(""))
            ->type_name("1|2|3");
    }
    if (setting.index) {
        // The positional is named by the setting, such as LEVEL, and must lie in 1..count.
        app.add_option(setting.index, args->index, "which one, 1.." + std::to_string(setting.count))
            ->required()
            ->check(CLI::Range(1, setting.count))
            ->type_name(NumberWords(1, setting.count));
    }
    // The setting is captured by reference; it is an element of the static kSettings, which lasts
    // as long as the program.
    return [&setting, args](Session& session, std::ostream& out, std::ostream& err) {
        auto mouse = ConnectForSettings(session, err);
        if (!mouse) return 1;
        const auto value = setting.read(mouse->image.PageParameter(), mouse->image.PageProfile(),
                                        args->index, args->profile);
        // A nullopt from the reader becomes a failure naming the setting, and nothing is written
        // to out.
        if (!value) {
            return Fail(err, std::string("the mouse holds no ") + setting.name +
                                 " value that set takes (see kelvctl dump)");
        }
        out << *value << "\n";
        return 0;
    };
}

template <std::size_t I>
Action DefineAt(CLI::App& app) {
    return Define(kSettings[I], app);
}

// Registered with no define function, this entry names the get group that the subcommands below
// belong to.
const CommandRegistrar kGet({"get", "print one setting of the mouse in the form set takes"});
const CommandRegistrar kGetDpi({"get dpi", "print the DPI value of a level", DefineAt<0>});
const CommandRegistrar kGetDpiLevels({"get dpi-levels", "print how many DPI levels are on",
                                      DefineAt<1>});
const CommandRegistrar kGetDpiCurrent({"get dpi-current", "print the DPI level in use",
                                       DefineAt<2>});
const CommandRegistrar kGetDpiColour({"get dpi-colour", "print the indicator colour of a level",
                                      DefineAt<3>});
const CommandRegistrar kGetRate({"get rate", "print the report rate in Hz", DefineAt<4>});
const CommandRegistrar kGetLighting({"get lighting", "print the lighting mode", DefineAt<5>});
const CommandRegistrar kGetLightingColour({"get lighting-colour", "print a lighting colour",
                                           DefineAt<6>});
const CommandRegistrar kGetFallTime({"get fall-time", "print the lighting's fall-time step",
                                     DefineAt<7>});
const CommandRegistrar kGetButton({"get button", "print the function of a mouse button as its code",
                                   DefineAt<8>});

}  // namespace
}  // namespace kelv::cli
