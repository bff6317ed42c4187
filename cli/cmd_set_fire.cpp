// kelvctl set fire 1..3 [--repeat N] [--delay N] [--continue on|off] [--profile 1|2] and set
// aim-dpi DPI [--profile 1|2]: the Advanced page's fire settings and AIM DPI bar, through its own
// controller. Both live in the codes of the profile's buttons that carry the key, so a key no
// button of the profile carries is refused.
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/mouse_pages.h"
#include "keys/button_editor.h"
#include "keys/fire_aim_keys.h"
#include "keys/naming.h"
#include "settings/setting_text.h"

namespace kelv::cli {
namespace {

struct FireArgs {
    int fireKey = 0;
    std::optional<int> repeat;
    std::optional<int> delay;
    std::string continueFlag;  // "", "on" or "off"
    int profile = 1;
};

std::string OnOff(bool on) {
    return on ? "on" : "off";
}

// "button 4 06140010 "Fire Key3"" for each button.
std::string ButtonList(const config::ConfigImage& image, int profile,
                       const std::vector<int>& buttons) {
    const keys::NamingContext naming{EnglishTexts(),
                                     image.PageParameter()[config::param::kFireKeyIds]};
    std::string list;
    for (const int k : buttons) {
        const std::string& code = image.ProfileCode(profile - 1, k - 1);
        list += (list.empty() ? "" : ", ") + std::string("button ") + std::to_string(k) + " " +
                code + " " + Quoted(keys::NameOfCode(code, naming).name);
    }
    return list;
}

int RunSetFire(Session& session, const FireArgs& a, std::ostream& out, std::ostream& err) {
    auto mouse = ConnectForSettings(session, err);
    if (!mouse) return 1;
    if (const std::string refused = CheckEditableProfile(mouse->image, a.profile); !refused.empty())
        return Fail(err, refused);
    MousePages pages(*mouse);
    // The page as the window shows it after the profile's page was last shown.
    mouse->image.PageParameter()[config::param::kActiveProfile] =
        static_cast<std::uint8_t>(a.profile - 1);
    keys::FireAimKeys keys(pages.context);
    keys.RefreshFireKey();
    // The fire buttons by the captions the profile's page shows, as in the window.
    keys::ButtonEditor editor(pages.context, keys);
    editor.ShowProfile(a.profile);
    keys.SetCaptions(&editor);
    const std::vector<int> buttons = keys.FireButtons(a.profile, a.fireKey);
    const std::string name = EnglishTexts().Text(keys::FireKeyNameKey(a.fireKey));
    if (buttons.empty()) {
        return Fail(err, "no button of profile " + std::to_string(a.profile) + " carries " +
                             Quoted(name) + "; give one button that function first (set button)");
    }
    // As the boxes show them (numbers once loaded from a code).
    keys::FireSettings settings{std::stoi(keys.RepeatText(a.fireKey)),
                                std::stoi(keys.DelayText(a.fireKey)), keys.Continue(a.fireKey)};
    const bool change = a.repeat || a.delay || !a.continueFlag.empty();
    if (a.repeat) settings.repeat = *a.repeat;
    if (a.delay) settings.delay = *a.delay;
    if (!a.continueFlag.empty()) settings.continueFlag = a.continueFlag == "on";
    // A code whose repeat nibble is 15 reads back as 16, which no code can hold.
    if (change && !keys::FireCode(settings)) {
        return Fail(err, Quoted(name) + " holds repeat " + std::to_string(settings.repeat) +
                             ", which no fire code can hold; give --repeat 1..15 too");
    }
    if (change) {
        // The boxes take the new values, then every fire button of the profile follows, as one
        // change in the window's boxes does.
        keys.LoadFire(a.fireKey, settings);
        keys.SettingFireKey();
        if (!WriteSucceeded(session, err)) return 1;
    }
    out << Quoted(name) << " in profile " << a.profile << ": repeat " << settings.repeat
        << ", delay " << settings.delay << ", continue " << OnOff(settings.continueFlag)
        << (change ? "" : " (unchanged)") << "; " << ButtonList(mouse->image, a.profile, buttons)
        << "\n";
    // The repeat count tells the fire keys apart: the next run, and the window, find these
    // buttons under the name their codes read as now.
    const keys::NamingContext naming{EnglishTexts(),
                                     mouse->image.PageParameter()[config::param::kFireKeyIds]};
    const std::string now =
        keys::NameOfCode(mouse->image.ProfileCode(a.profile - 1, buttons.front() - 1), naming).name;
    if (change && now != name) {
        out << "note: with repeat " << settings.repeat << " these buttons read as " << Quoted(now)
            << " from now on\n";
    }
    return 0;
}

Action DefineSetFire(CLI::App& app) {
    auto args = std::make_shared<FireArgs>();
    app.add_option("KEY", args->fireKey, "fire key, 1..3")
        ->required()
        ->check(CLI::Range(1, 3))
        ->type_name(NumberWords(1, 3));
    // The checks' own descriptions stay out of the value names (kelvctl --list-commands).
    app.add_option("--repeat", args->repeat, "repeat count, 1..15")
        ->check(CLI::Range(1, 15).description(""))
        ->type_name("N");
    app.add_option("--delay", args->delay, "delay, 0..4094")
        ->check(CLI::Range(0, 4094).description(""))
        ->type_name("N");
    app.add_option("--continue", args->continueFlag, "keep firing while the button is held")
        ->check(CLI::IsMember({"on", "off"}).description(""))
        ->type_name("on|off");
    app.add_option("--profile", args->profile,
                   "profile to edit: 1 (Main, the default) or 2 (Switch)")
        ->type_name("1|2");
    return [args](Session& session, std::ostream& out, std::ostream& err) {
        return RunSetFire(session, *args, out, err);
    };
}

int RunSetAimDpi(Session& session, const std::string& text, int profile, std::ostream& out,
                 std::ostream& err) {
    const auto code = settings::DpiCodeOfValue(text, EnglishTexts());
    if (!code) {
        return Usage(err, "DPI is one of " + settings::DpiValueList(EnglishTexts()) + ", not " +
                              Quoted(text));
    }
    auto mouse = ConnectForSettings(session, err);
    if (!mouse) return 1;
    if (const std::string refused = CheckEditableProfile(mouse->image, profile); !refused.empty())
        return Fail(err, refused);
    MousePages pages(*mouse);
    mouse->image.PageParameter()[config::param::kActiveProfile] =
        static_cast<std::uint8_t>(profile - 1);
    keys::FireAimKeys keys(pages.context);
    const std::vector<int> buttons = keys.AimButtons(profile);
    // The window would fall back to level 1 and ask for an AIM key; nothing is written then.
    if (buttons.empty()) {
        return Fail(err, "no button of profile " + std::to_string(profile) + " carries " +
                             Quoted(EnglishTexts().Text("Str234")) +
                             "; give one button that function first (set button)");
    }
    keys.AIMDPIVlaue_OnClick(*code + 1);
    if (!WriteSucceeded(session, err)) return 1;
    out << "AIM DPI in profile " << profile << ": " << keys.AimValueText() << "; "
        << ButtonList(mouse->image, profile, buttons) << "\n";
    return 0;
}

Action DefineSetAimDpi(CLI::App& app) {
    auto text = std::make_shared<std::string>();
    auto profile = std::make_shared<int>(1);
    app.add_option("DPI", *text,
                   "the DPI while the AIM key is held: " + settings::DpiValueList(EnglishTexts()))
        ->required()
        ->type_name(DpiWords());
    app.add_option("--profile", *profile, "profile to edit: 1 (Main, the default) or 2 (Switch)")
        ->type_name("1|2");
    return [text, profile](Session& session, std::ostream& out, std::ostream& err) {
        return RunSetAimDpi(session, *text, *profile, out, err);
    };
}

const CommandRegistrar kSetFire({"set fire", "change a fire key's repeat count, delay and continue",
                                 DefineSetFire});
const CommandRegistrar kSetAimDpi({"set aim-dpi", "change the DPI the AIM key switches to",
                                   DefineSetAimDpi});

}  // namespace
}  // namespace kelv::cli
