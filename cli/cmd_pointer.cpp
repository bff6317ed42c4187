// kelvctl pointer: the desktop's pointer speed, double-click time and wheel lines as the
// Advanced page's bars show them; kelvctl pointer set: one bar clicked, by the window's own page
// with its step tables. Neither needs the mouse.
#include <array>
#include <memory>
#include <ostream>

#include "cli/cli.h"
#include "cli/json_writer.h"
#include "settings/pointer_page.h"

namespace kelv::cli {
namespace {

using settings::PointerBar;

// Ties each bar to its command-line word and its message title. RunPointerSet parses SETTING
// against `word`, and the listings print it.
struct BarName {
    PointerBar bar;
    const char* word;   // on the command line and in the listing
    const char* title;  // in messages
};
constexpr std::array<BarName, 3> kBars = {
    {{PointerBar::Speed, "speed", "pointer speed"},
     {PointerBar::DoubleClick, "double-click", "double-click time"},
     {PointerBar::Wheel, "wheel", "wheel lines"}}};

// Linear search over the three entries. A bar that is not listed gets the last entry.
const BarName& NameOf(PointerBar bar) {
    for (const BarName& n : kBars)
        if (n.bar == bar) return n;
    return kBars.back();
}

// The listing needs no view: it reads the page's state.
struct NoView : settings::PointerBarsView {
    // The page calls this on every bar update. The commands read the page's state afterwards
    // instead, so it does nothing.
    void ShowPointerBar(PointerBar, const settings::PointerBarState&) override {}
};

// The desktop and its three settings, one line each.
void PrintPointer(const settings::PointerSettingsPage& page, std::ostream& out) {
    const settings::DesktopPointerSettings& desktop = page.Desktop();
    const settings::PointerSupport support = desktop.Support();
    // Reachable means any support at all, that is, anything other than a default-constructed
    // PointerSupport.
    const bool reachable = support != settings::PointerSupport{};
    out << "desktop       " << desktop.Name();
    if (!reachable) {
        out << " (its pointer settings cannot be reached)";
    } else if (!support.persistent) {
        out << " (changes last until the session ends)";
    }
    out << "\n";
    const settings::PointerPageState& s = page.State();
    // The rows hold references into the page's state, so they are only valid while `page` is.
    const struct {
        PointerBar bar;
        const std::optional<int>& value;
        int step;
        const char* unit;
    } rows[] = {{PointerBar::Speed, s.pointerSpeed, s.speedStep, ""},
                {PointerBar::DoubleClick, s.doubleClickTime, s.doubleClickStep, " ms"},
                {PointerBar::Wheel, s.wheelLines, s.wheelStep, " lines"}};
    for (const auto& row : rows) {
        std::string line = NameOf(row.bar).word;
        // Pads the word to 14 columns, the same width as "desktop" and its spaces. The longest
        // word, "double-click" at 12, still gets 2 spaces; "speed" gets 9.
        line.append(14 - line.size(), ' ');
        // Unsupported is checked before unknown, so an unsupported bar never shows a value. For
        // example, speed 10 at step 5 prints "10 (step 5 of 10)". A step of 0 prints "(no step)".
        if (!page.Supported(row.bar)) {
            line += reachable ? "not on this desktop" : "not reachable";
        } else if (!row.value) {
            line += "unknown";
        } else {
            line += std::to_string(*row.value) + row.unit;
            line += row.step ? " (step " + std::to_string(row.step) + " of 10)" : " (no step)";
        }
        out << line << "\n";
    }
}

// The document's only array key, handed to WriteJson along with the document.
constexpr std::string_view kPointerBlocks[] = {"settings"};

void PrintPointerJson(const settings::PointerSettingsPage& page, std::ostream& out) {
    const settings::DesktopPointerSettings& desktop = page.Desktop();
    const settings::PointerSupport support = desktop.Support();
    const settings::PointerPageState& s = page.State();
    const struct {
        PointerBar bar;
        const std::optional<int>& value;
        int step;
    } rows[] = {{PointerBar::Speed, s.pointerSpeed, s.speedStep},
                {PointerBar::DoubleClick, s.doubleClickTime, s.doubleClickStep},
                {PointerBar::Wheel, s.wheelLines, s.wheelStep}};
    Json doc;
    doc["format"] = 1;
    doc["desktop"] = desktop.Name();
    // Computed with the same rule as the text listing's "cannot be reached" line.
    doc["reachable"] = support != settings::PointerSupport{};
    doc["persistent"] = support.persistent;
    doc["settings"] = Json::array();
    for (const auto& row : rows) {
        const bool supported = page.Supported(row.bar);
        Json item;
        item["setting"] = NameOf(row.bar).word;
        item["supported"] = supported;
        // Null both when the bar is unsupported and when its value is unknown. `step` is also null
        // for step 0, where the text says "no step".
        item["value"] = supported && row.value ? Json(*row.value) : Json(nullptr);
        item["step"] = supported && row.value && row.step ? Json(row.step) : Json(nullptr);
        doc["settings"].push_back(std::move(item));
    }
    WriteJson(out, doc, kPointerBlocks);
}

Action DefinePointer(CLI::App& app) {
    // Shared with the action so CLI11's write at parse time lands in storage that outlives
    // DefinePointer.
    auto json = std::make_shared<bool>(false);
    app.add_flag("--json", *json,
                 "print JSON as /usr/share/doc/kelv731x/kelvctl-json.md describes it");
    return [json](Session& session, std::ostream& out, std::ostream&) {
        NoView view;
        // The page gets an empty string table. Every message shown here is built in this file.
        const res::MapStringTable noTexts;
        settings::PointerSettingsPage page(session.DesktopPointer(), view, noTexts);
        // Both refreshes run before printing, so the page's state holds the desktop's current
        // values.
        page.RefreshMouseSystemParameterA();
        page.RefreshMouseSystemParameterB();
        if (*json) {
            PrintPointerJson(page, out);
        } else {
            PrintPointer(page, out);
        }
        return 0;
    };
}

struct SetArgs {
    std::string setting;
    int step = 0;
};

int RunPointerSet(Session& session, const SetArgs& a, std::ostream& out, std::ostream& err) {
    // SETTING is already limited to the three words by the option's check. This search only turns
    // the word into its bar.
    const BarName* name = nullptr;
    for (const BarName& n : kBars)
        if (a.setting == n.word) name = &n;
    if (!name) return Usage(err, "pointer set: no setting '" + a.setting + "'");
    settings::DesktopPointerSettings& desktop = session.DesktopPointer();
    NoView view;
    const res::MapStringTable noTexts;
    settings::PointerSettingsPage page(desktop, view, noTexts);
    // Reachability is checked before Supported, so an unreachable desktop gets the reason from
    // Problem() rather than "has no ... setting".
    if (desktop.Support() == settings::PointerSupport{}) {
        const std::string problem = desktop.Problem();
        return Fail(err, "the desktop's pointer settings cannot be reached (" + desktop.Name() +
                             (problem.empty() ? "" : ": " + problem) + ")");
    }
    if (!page.Supported(name->bar))
        return Fail(err, desktop.Name() + " has no " + name->title + " setting");
    // As the window: the other two settings go again as the desktop has them now.
    page.RefreshMouseSystemParameterA();
    page.RefreshMouseSystemParameterB();
    // Compares the bar's lit steps with the requested step to tell two failures apart. If step 7
    // was asked and the bar still shows 4, the desktop never stored it. If it shows 7, the value
    // was stored but applying the settings was partly refused.
    if (const settings::PointerResult clicked = page.Click(name->bar, a.step); !clicked) {
        if (page.BarState(name->bar).litSteps != a.step)
            return Fail(
                err, desktop.Name() + " did not store the " + name->title + ": " + clicked.reason);
        return Fail(err,
                    desktop.Name() + " stored the " + name->title +
                        " but refused part of applying the pointer settings: " + clicked.reason);
    }
    // What the desktop has now, read back.
    page.RefreshMouseSystemParameterA();
    page.RefreshMouseSystemParameterB();
    // Prints the same listing as `kelvctl pointer`, so the user sees all three settings after the
    // change.
    PrintPointer(page, out);
    return 0;
}

Action DefinePointerSet(CLI::App& app) {
    auto args = std::make_shared<SetArgs>();
    app.add_option("SETTING", args->setting, "speed, double-click or wheel")
        ->required()
        ->check(CLI::IsMember({"speed", "double-click", "wheel"}).description(""))
        ->type_name("speed|double-click|wheel");
    // CLI::Range keeps STEP within 1..10 before RunPointerSet sees it.
    app.add_option("STEP", args->step,
                   "step 1..10 of its bar: speed 1, 2, 4 ... 18 of 20; double-click 900, "
                   "830 ... 270 ms; wheel 1..10 lines")
        ->required()
        ->check(CLI::Range(1, 10))
        ->type_name(NumberWords(1, 10));
    return [args](Session& session, std::ostream& out, std::ostream& err) {
        return RunPointerSet(session, *args, out, err);
    };
}

// Both commands are registered at static initialisation, under the names "pointer" and "pointer
// set".
const CommandRegistrar kPointer({"pointer",
                                 "show the desktop's pointer speed, double-click time and wheel "
                                 "lines with their steps on the Advanced page's bars",
                                 DefinePointer});
const CommandRegistrar kPointerSet({"pointer set",
                                    "change the desktop's pointer speed, double-click time or "
                                    "wheel lines as a click on that bar does",
                                    DefinePointerSet});

}  // namespace
}  // namespace kelv::cli
