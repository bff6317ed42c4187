// What every layout key leaves on the controls: their places, sizes, visibility, fonts and
// colours after the shipped layouts of each language and after made-up layouts that give every
// key a value of its own, compared with a record (golden/layout_states*.txt). A record is
// written again with KELV_WRITE_GOLDEN=1; only controls some layout changes are kept in it.
#include <gtest/gtest.h>
#include <QTextStream>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/design.h"
#include "app/main_window.h"
#include "app/services.h"
#include "device/virtual_mouse.h"
#include "files_fixture.h"
#include "resources/ascii.h"
#include "resources/bundle.h"
#include "resources/layout.h"

namespace kelv::app::test {
namespace {

struct Window {
    explicit Window(int language) : mouse(clock, res::Get("KELV731xData"), Quiet()) {
        services.port = &port;
        services.clock = &clock;
        services.prompt = &prompt;
        services.startDevTimer = false;
        services.buildPagesFirst = true;
        services.language = language;
        form = std::make_unique<TForm1>(services);
    }
    static device::VirtualMouseOptions Quiet() {
        device::VirtualMouseOptions options;
        options.keepLog = false;
        return options;
    }
    FakeClock clock;
    device::VirtualMouse mouse;
    device::VirtualHidPort port{&mouse};
    RecordingPrompt prompt;
    WindowServices services;
    std::unique_ptr<TForm1> form;
};

using State = std::map<std::string, std::string>;  // control -> what a layout may change of it

State Record(TForm1& window) {
    State state;
    for (const ControlDesign& d : WindowDesign()) {
        QWidget* w = window.Control(QString::fromStdString(d.name));
        if (!w) continue;
        QString line;
        QTextStream s(&line);
        const QPalette& p = w->palette();
        s << w->x() << "," << w->y() << " " << w->width() << "x" << w->height()
          << (w->isHidden() ? " hidden" : "") << " font " << w->font().pointSize() << " "
          << p.color(QPalette::WindowText).name() << p.color(QPalette::Text).name()
          << p.color(QPalette::Base).name() << " sheet[" << w->styleSheet() << "]";
        state[d.name] = line.toStdString();
    }
    return state;
}

bool EndsWith(std::string_view key, std::string_view suffix) {
    return res::AsciiLower(key).ends_with(suffix);
}

// A value of its own for every key (`variant` shifts them all), so that a key applied to the
// wrong control, with the wrong offset or not at all shows in the record.
struct MadeUp {
    int variant = 0;
    int orientation = 1;
    int enable = 1;
    std::map<std::string, std::string> overrides;
};

std::string Value(const res::LayoutKey& key, int i, const MadeUp& m) {
    const std::string name(key.key);
    if (auto o = m.overrides.find(name); o != m.overrides.end()) return o->second;
    const int s = m.variant;
    if (key.kind == res::LayoutKind::Bool) return std::to_string(m.enable);
    if (name == "DPI_Orientation") return std::to_string(m.orientation);
    if (name.starts_with("Size_")) return std::to_string((i + s * 5) % 14 - 1);
    if (name.starts_with("Btn_Space_")) return std::to_string((i + s) % 15);
    if (name == "MacroNameHeight") return std::to_string(18 + s);
    if (EndsWith(name, "_x")) return std::to_string(5 + (i * 29 + s * 17) % 760);
    if (EndsWith(name, "_y")) return std::to_string(5 + (i * 31 + s * 13) % 560);
    if (EndsWith(name, "_h") || EndsWith(name, "_w"))
        return std::to_string(12 + (i * 13 + s) % 300);
    return std::to_string((i * 7 + s) % 100);
}

std::string LayoutText(const MadeUp& m);

std::string LayoutText(int variant, int orientation = 1, int enable = 1,
                       std::map<std::string, std::string> overrides = {}) {
    return LayoutText(MadeUp{variant, orientation, enable, std::move(overrides)});
}

std::string LayoutText(const MadeUp& m) {
    std::ostringstream text;
    text << "[org1]\r\n";
    int i = 0;
    for (const res::LayoutKey& key : res::LanguageLayoutKeys()) {
        ++i;
        if (key.kind == res::LayoutKind::Colour) {
            const int c[] = {(i * 37 + m.variant * 11) % 256, (i * 53 + m.variant * 29) % 256,
                             (i * 71 + m.variant * 7) % 256};
            for (int ch = 0; ch < 3; ++ch)
                text << key.key << "_"
                     << "RGB"[ch] << "=" << c[ch] << "\r\n";
        } else {
            text << key.key << "=" << Value(key, i, m) << "\r\n";
        }
    }
    return text.str();
}

res::LayoutRead Read(const std::string& text) {
    return res::ReadLayout(res::IniText::Parse(text), "org1", res::LanguageLayoutKeys());
}

State AfterLayouts(const std::vector<std::string>& texts) {
    Window w(1);
    for (const std::string& text : texts) w.form->ApplyLayout(Read(text));
    return Record(*w.form);
}

// Layouts that each stop at the _Y of another position, last key first, each with values of
// its own: every position is left with the left edge of one layout and the top of the one
// before.
std::vector<std::string> CutAtEveryTop() {
    std::vector<std::string> texts;
    const auto keys = res::LanguageLayoutKeys();
    int variant = 10;
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        if (!EndsWith(k->key, "_y")) continue;
        MadeUp m;
        m.variant = variant++;
        m.overrides[std::string(k->key)] = "cut";
        texts.push_back(LayoutText(m));
    }
    return texts;
}

std::map<std::string, State> Scenarios() {
    std::map<std::string, State> out;
    for (int language = 1; language <= 3; ++language) {
        Window w(language);
        out["shipped " + std::to_string(language)] = Record(*w.form);
    }
    if (FlashBuild()) return out;  // the made-up layouts do not depend on the build
    out["made-up rows"] = AfterLayouts({LayoutText(1)});
    out["made-up columns, small fonts"] = AfterLayouts({LayoutText(
        2, 0, 1, {{"Size_D", "0"}, {"Size_F", "1"}, {"Size_I", "-1"}, {"Size_A", "0"}})});
    out["made-up hidden, strips unmoved"] = AfterLayouts({LayoutText(3), LayoutText(4, 2, 0)});
    out["cut at every top"] = AfterLayouts(CutAtEveryTop());
    return out;
}

std::string GoldenPath() {
    return std::string(KELV_GOLDEN_DIR) +
           (FlashBuild() ? "/layout_states_flash.txt" : "/layout_states.txt");
}

void Write(const std::map<std::string, State>& scenarios) {
    // Controls no layout changes are left out: they would only repeat the design.
    std::set<std::string> varying;
    const State& first = scenarios.begin()->second;
    for (const auto& [name, state] : scenarios) {
        for (const auto& [control, line] : state) {
            auto f = first.find(control);
            if (f == first.end() || f->second != line) varying.insert(control);
        }
    }
    std::ofstream out(GoldenPath(), std::ios::binary);
    for (const auto& [name, state] : scenarios) {
        out << "== " << name << "\n";
        for (const auto& [control, line] : state) {
            if (varying.count(control)) out << control << " " << line << "\n";
        }
    }
}

// scenario -> control -> line.
std::map<std::string, State> Load() {
    std::map<std::string, State> golden;
    std::ifstream in(GoldenPath(), std::ios::binary);
    std::string line;
    State* current = nullptr;
    while (std::getline(in, line)) {
        if (line.starts_with("== ")) {
            current = &golden[line.substr(3)];
        } else if (current != nullptr) {
            const auto space = line.find(' ');
            (*current)[line.substr(0, space)] =
                space == std::string::npos ? "" : line.substr(space + 1);
        }
    }
    return golden;
}

TEST(LayoutStates, EveryLayoutOfEveryLanguageLeavesTheRecordedControls) {
    const std::map<std::string, State> scenarios = Scenarios();
    if (qEnvironmentVariableIsSet("KELV_WRITE_GOLDEN")) Write(scenarios);
    const std::map<std::string, State> golden = Load();
    ASSERT_EQ(golden.size(), scenarios.size()) << GoldenPath();
    for (const auto& [name, expected] : golden) {
        ASSERT_TRUE(scenarios.count(name)) << name;
        const State& got = scenarios.at(name);
        for (const auto& [control, line] : expected) {
            // A control the design no longer has is no layout's business.
            auto g = got.find(control);
            if (g != got.end()) {
                EXPECT_EQ(g->second, line) << name << ": " << control;
            }
        }
    }
}

}  // namespace
}  // namespace kelv::app::test
