// kelvctl set dpi LEVEL DPI, set dpi-levels N, set dpi-current LEVEL and set dpi-colour LEVEL
// COLOUR: the Advanced page's DPI clicks, through its own controller and with the same writes.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "cli/colour_text.h"
#include "cli/mouse_pages.h"
#include "settings/advanced_page.h"
#include "settings/setting_text.h"

namespace kelv::cli {
namespace {

// Shared by set dpi, where text is the DPI value, and set dpi-colour, where it is the colour;
// level is range-checked to 1..8 by the options.
struct DpiArgs {
    int level = 0;
    std::string text;  // DPI value, count or colour
};

// What every DPI command does around its clicks: the mouse's sections read, the page shown as the
// window shows it, then `act`, which returns "" when it clicked or the reason it may not.
int RunOnPage(Session& session, std::ostream& out, std::ostream& err,
              const std::function<std::string(settings::AdvancedPage&)>& act) {
    auto mouse = ConnectForSettings(session, err);
    if (!mouse) return 1;
    MousePages pages(*mouse);
    settings::AdvancedPage page(pages.context, mouse->service);
    // Refresh runs before act so the level count, current level and values that act checks are the
    // mouse's own.
    page.Refresh();
    const std::string refused = act(page);
    // A refusal returns before the write check, since act did not click.
    if (!refused.empty()) return Fail(err, refused);
    if (!WriteSucceeded(session, err)) return 1;
    // The summary comes after act's own line, and is printed alike for set dpi, dpi-levels and
    // dpi-current.
    out << "DPI levels 1.." << page.DpiLevelCount() << " on, ";
    // DpiCurrentIndex is zero-based: 2 prints "level 3 current"; kDpiLevelMax or above means no
    // level is current.
    if (const int index = page.DpiCurrentIndex(); index < config::kDpiLevelMax) {
        out << "level " << index + 1 << " current\n";
    } else {
        out << "no level current\n";
    }
    return 0;
}

// With 4 levels on, level 6 gives "DPI level 6 is off: levels 1..4 are on (set dpi-levels)".
std::string LevelOff(const settings::AdvancedPage& page, int level) {
    return "DPI level " + std::to_string(level) + " is off: levels 1.." +
           std::to_string(page.DpiLevelCount()) + " are on (set dpi-levels)";
}

Action DefineSetDpi(CLI::App& app) {
    auto args = std::make_shared<DpiArgs>();
    app.add_option("LEVEL", args->level, "DPI level, 1..8")
        ->required()
        ->check(CLI::Range(1, 8))
        ->type_name(NumberWords(1, 8));
    app.add_option("DPI", args->text, "its DPI value: " + settings::DpiValueList(EnglishTexts()))
        ->required()
        ->type_name(DpiWords());
    return [args](Session& session, std::ostream& out, std::ostream& err) {
        // The value is looked up before connecting, so one not in the list is a usage error and
        // the mouse is never opened.
        const auto code = settings::DpiCodeOfValue(args->text, EnglishTexts());
        if (!code) {
            return Usage(err, "DPI is one of " + settings::DpiValueList(EnglishTexts()) + ", not " +
                                  Quoted(args->text));
        }
        return RunOnPage(session, out, err, [&](settings::AdvancedPage& page) -> std::string {
            // An off level is refused before any click.
            if (!page.LevelOn(args->level)) return LevelOff(page, args->level);
            page.DpiValue_OnClick(args->level, *code + 1);
            // The value text is read back from the page after the click, so it shows what the page
            // now holds.
            out << "DPI level " << args->level << ": " << page.Level(args->level).valueText
                << " DPI\n";
            return {};
        });
    };
}

Action DefineSetDpiLevels(CLI::App& app) {
    auto count = std::make_shared<int>(0);
    app.add_option("N", *count, "how many levels are on, 1..8")
        ->required()
        ->check(CLI::Range(1, 8))
        ->type_name(NumberWords(1, 8));
    return [count](Session& session, std::ostream& out, std::ostream& err) {
        return RunOnPage(session, out, err, [&](settings::AdvancedPage& page) -> std::string {
            // As the labels are clicked in the window: from the top end, one level at a time.
            // Each click moves the count by one, so a page that has not arrived after that many
            // clicks never will.
            for (int clicks = 0; page.DpiLevelCount() != *count; ++clicks) {
                const int now = page.DpiLevelCount();
                // Tested before each click, so the loop ends with a refusal after kDpiLevelMax
                // clicks rather than running on.
                if (clicks == config::kDpiLevelMax) {
                    return "DPI levels 1.." + std::to_string(now) + " stay on after " +
                           std::to_string(clicks) + " clicks towards " + std::to_string(*count);
                }
                // Below the target the next label up is clicked, otherwise the top one: from 5 to
                // 3 the clicks are 5 then 4, and from 2 to 4 they are 3 then 4.
                page.DPILevel_OnClick(now < *count ? now + 1 : now);
            }
            return {};
        });
    };
}

Action DefineSetDpiCurrent(CLI::App& app) {
    auto level = std::make_shared<int>(0);
    app.add_option("LEVEL", *level, "the level the mouse uses now, 1..8")
        ->required()
        ->check(CLI::Range(1, 8))
        ->type_name(NumberWords(1, 8));
    return [level](Session& session, std::ostream& out, std::ostream& err) {
        return RunOnPage(session, out, err, [&](settings::AdvancedPage& page) -> std::string {
            // A false return is reported as the level being off.
            if (!page.CurrentDPI_OnClick(*level)) return LevelOff(page, *level);
            out << "current DPI level: " << *level << " (" << page.Level(*level).valueText
                << " DPI)\n";
            return {};
        });
    };
}

// Does the steps of RunOnPage itself because it needs pages for the queued colour and checks the
// LED type first; it prints no level summary.
Action DefineSetDpiColour(CLI::App& app) {
    auto args = std::make_shared<DpiArgs>();
    app.add_option("LEVEL", args->level, "DPI level, 1..8")
        ->required()
        ->check(CLI::Range(1, 8))
        ->type_name(NumberWords(1, 8));
    app.add_option(std::string(kColourValue), args->text,
                   "its indicator colour: " + std::string(kColourForms))
        ->required()
        ->type_name(ColourNames());
    return [args](Session& session, std::ostream& out, std::ostream& err) {
        // Parsed before connecting, so an unreadable colour never opens the mouse.
        const auto colour = ParseColour(args->text);
        if (!colour) {
            return Usage(err, std::string(kColourValue) + " is " + std::string(kColourForms) +
                                  ", not " + Quoted(args->text));
        }
        auto mouse = ConnectForSettings(session, err);
        if (!mouse) return 1;
        MousePages pages(*mouse);
        settings::AdvancedPage page(pages.context, mouse->service);
        page.Refresh();
        // Whether colours are shown follows the LED type in the parameter page; a type without
        // them is refused before any click.
        if (!page.ColoursShown()) {
            return Fail(err, "the mouse's LED type " +
                                 std::string(config::LedTypeText(
                                     config::LedTypeOf(mouse->image.PageParameter()))) +
                                 " shows no DPI colours");
        }
        if (!page.LevelOn(args->level)) return Fail(err, LevelOff(page, args->level));
        // The colour is queued in pages.colours before the click, so it is already waiting when
        // DpiColour_OnClick runs.
        pages.colours.answers.push_back(*colour);
        page.DpiColour_OnClick(args->level);
        if (!WriteSucceeded(session, err)) return 1;
        // Read back after the write: the output shows both the requested hex colour and the 0..15
        // intensities the level keeps.
        const config::Rgb stored = page.Level(args->level).colour;
        out << "DPI level " << args->level << " colour: " << settings::HexColour(*colour)
            << ", stored as intensities " << int{stored.r} << " " << int{stored.g} << " "
            << int{stored.b} << " (0..15)\n";
        return 0;
    };
}

const CommandRegistrar kSetDpi({"set dpi", "change the DPI value of a level", DefineSetDpi});
const CommandRegistrar kSetDpiLevels({"set dpi-levels", "choose how many DPI levels are on",
                                      DefineSetDpiLevels});
const CommandRegistrar kSetDpiCurrent({"set dpi-current", "choose the DPI level in use",
                                       DefineSetDpiCurrent});
const CommandRegistrar kSetDpiColour({"set dpi-colour", "change the indicator colour of a level",
                                      DefineSetDpiColour});

}  // namespace
}  // namespace kelv::cli
