// kelvctl set lighting off|1..5, set lighting-colour 1..7 COLOUR and set fall-time 1..10: the
// Breathing Light page's clicks, through its own controller and with the same writes.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/colour_text.h"
#include "cli/mouse_pages.h"
#include "settings/breathing_page.h"
#include "settings/setting_text.h"

namespace kelv::cli {
namespace {

// Name of the LED type the refreshed page holds, through config::LedTypeText, for messages.
std::string TypeText(const settings::BreathingPage& page) {
    return std::string(config::LedTypeText(*page.LedType()));
}

// 0 gives "off", and 3 gives "mode 3".
std::string ModeText(int mode) {
    return mode == 0 ? "off" : "mode " + std::to_string(mode);
}

// The mouse's sections read and the page shown as the window shows it, then `act`, which
// returns "" when it clicked or the reason it may not.
int RunOnPage(Session& session, std::ostream& err,
              const std::function<std::string(settings::BreathingPage&, MousePages&)>& act) {
    auto mouse = ConnectForSettings(session, err);
    if (!mouse) return 1;
    MousePages pages(*mouse);
    // Built on the pages' shared context and refreshed before act, so act's checks see the mouse's
    // LED type and values.
    settings::BreathingPage page(pages.context);
    page.Refresh();
    // act also gets the pages, so the colour command can queue its answer there.
    const std::string refused = act(page, pages);
    if (!refused.empty()) return Fail(err, refused);
    // Unlike the DPI pages' runner, no summary is printed; each act prints its own line before the
    // write check.
    return WriteSucceeded(session, err) ? 0 : 1;
}

Action DefineSetLighting(CLI::App& app) {
    auto text = std::make_shared<std::string>();
    app.add_option("MODE", *text, "off, or a lighting mode 1..5 the mouse's LED type offers")
        ->required()
        ->type_name("off|1|2|3|4|5");
    return [text](Session& session, std::ostream& out, std::ostream& err) {
        // Parsed before connecting, so text that is neither off nor 1..5 never opens the mouse.
        const auto mode = settings::ParseLightingMode(*text);
        if (!mode) return Usage(err, "MODE is off or 1..5, not " + Quoted(*text));
        return RunOnPage(session, err, [&](settings::BreathingPage& page, MousePages&) {
            // RGBMode_OnClick returns false for a mode the LED type does not offer; the offered
            // ones are then listed in the refusal.
            if (!page.RGBMode_OnClick(*mode)) {
                const std::vector<int> modes = settings::LedModesOffered(*page.LedType());
                std::string offered;
                for (std::size_t i = 0; i < modes.size(); ++i) {
                    // Commas between the modes and "and" before the last: {0, 1, 3} gives "off, 1
                    // and 3".
                    offered += i == 0 ? "" : i + 1 == modes.size() ? " and " : ", ";
                    offered += modes[i] == 0 ? "off" : std::to_string(modes[i]);
                }
                return "the mouse's LED type " + TypeText(page) + " offers " + offered + ", not " +
                       ModeText(*mode);
            }
            out << "lighting: " << ModeText(*mode) << " (LED type " << TypeText(page) << ")\n";
            return std::string();
        });
    };
}

Action DefineSetLightingColour(CLI::App& app) {
    auto colour = std::make_shared<int>(0);
    auto text = std::make_shared<std::string>();
    // Range-checked to 1..kLedColourCount by CLI11 before the action runs.
    app.add_option("N", *colour, "which lighting colour, 1..7")
        ->required()
        ->check(CLI::Range(1, config::kLedColourCount))
        ->type_name(NumberWords(1, config::kLedColourCount));
    app.add_option(std::string(kColourValue), *text, "the colour: " + std::string(kColourForms))
        ->required()
        ->type_name(ColourNames());
    return [colour, text](Session& session, std::ostream& out, std::ostream& err) {
        const auto rgb = ParseColour(*text);
        if (!rgb) {
            return Usage(err, std::string(kColourValue) + " is " + std::string(kColourForms) +
                                  ", not " + Quoted(*text));
        }
        return RunOnPage(session, err, [&](settings::BreathingPage& page, MousePages& pages) {
            // Refused before the colour is queued or clicked.
            if (!page.ColoursShown())
                return "the mouse's LED type " + TypeText(page) + " shows no lighting colours";
            // Queued before LedColour_OnClick so the colour is waiting when the click runs.
            pages.colours.answers.push_back(*rgb);
            page.LedColour_OnClick(*colour);
            // Read back after the click: the output pairs the requested hex colour with the 0..15
            // intensities kept.
            const config::Rgb stored = page.Colour(*colour);
            out << "lighting colour " << *colour << ": " << settings::HexColour(*rgb)
                << ", stored as intensities " << int{stored.r} << " " << int{stored.g} << " "
                << int{stored.b} << " (0..15)\n";
            return std::string();
        });
    };
}

Action DefineSetFallTime(CLI::App& app) {
    auto step = std::make_shared<int>(0);
    // Range-checked to 1..kFallStepCount before the action runs.
    app.add_option("STEP", *step, "fall-time step, 1..10")
        ->required()
        ->check(CLI::Range(1, settings::kFallStepCount))
        ->type_name(NumberWords(1, settings::kFallStepCount));
    return [step](Session& session, std::ostream& out, std::ostream& err) {
        return RunOnPage(session, err, [&](settings::BreathingPage& page, MousePages&) {
            // A false return from FallTime_OnClick is reported as the lighting being off.
            if (!page.FallTime_OnClick(*step))
                return std::string("the lighting is off: choose a mode first (set lighting)");
            out << "fall time: step " << *step << "\n";
            return std::string();
        });
    };
}

const CommandRegistrar kSetLighting({"set lighting", "change the lighting mode",
                                     DefineSetLighting});
const CommandRegistrar kSetLightingColour({"set lighting-colour", "change a lighting colour",
                                           DefineSetLightingColour});
const CommandRegistrar kSetFallTime({"set fall-time", "change the lighting's fall time",
                                     DefineSetFallTime});

}  // namespace
}  // namespace kelv::cli
