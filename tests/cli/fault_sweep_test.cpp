// The fault sweep of kelvctl's commands on a layout A mouse.
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fault_sweep.h"

namespace kelv::cli {
namespace {

using test::CliCase;
using test::CliFaultSweep;

// The coverage test below counts a command as swept only when CommandOf finds it from a case's
// words. A command that no case here reaches must therefore be listed in kNotSwept. With no third
// field, a case runs on layout A.
const CliCase kCases[] = {
    {"dump", {"dump"}},
    {"info", {"info"}},
    {"get dpi", {"get", "dpi", "2"}},
    {"get dpi colour", {"get", "dpi-colour", "1"}},
    {"get button", {"get", "button", "3", "--profile", "2"}},
    {"save", {"save", "@out.bin"}},
    {"load", {"load", "@profile.bin"}},
    {"load dry run", {"load", "--dry-run", "@profile.bin"}},
    {"reset", {"reset"}},
    {"set button", {"set", "button", "3", "middle key"}},
    {"set button switch key", {"set", "button", "6", "KB Switch Key"}},
    {"set button macro", {"set", "button", "2", "macro:\u76f2\u50e7R\u95ea"}},
    {"set dpi", {"set", "dpi", "2", "1600"}},
    {"set dpi levels", {"set", "dpi-levels", "5"}},
    {"set dpi current", {"set", "dpi-current", "2"}},
    {"set dpi colour", {"set", "dpi-colour", "1", "#FF0000"}},
    {"set aim dpi", {"set", "aim-dpi", "1600"}},
    {"set fire", {"set", "fire", "1", "--repeat", "3"}},
    {"set lighting", {"set", "lighting", "1"}},
    {"set lighting colour", {"set", "lighting-colour", "3", "#00FF00"}},
    {"set fall time", {"set", "fall-time", "6"}},
    {"set rate faster", {"set", "rate", "500"}},
    {"macro list", {"macro", "list"}},
    {"macro show", {"macro", "show", "1"}},
    {"macro new", {"macro", "new", "fresh"}},
    {"macro rename", {"macro", "rename", "1", "renamed"}},
    {"macro delete", {"macro", "delete", "0"}},
    {"macro clear", {"macro", "clear", "1"}},
    {"macro set", {"macro", "set", "1", "@script.txt"}},
    {"macro export", {"macro", "export", "1", "@out.bin"}},
    {"macro export all", {"macro", "export", "--all", "@out.bin"}},
    {"macro import", {"macro", "import", "3", "@one.bin"}},
    {"macro import all", {"macro", "import", "--all", "@all.bin"}},
};

// Same body as the layout C sweep; only the parameters differ.
TEST_P(CliFaultSweep, EveryFaultAtEveryReport) {
    Sweep();
}

// Instantiated with the prefix LayoutA, so these tests keep apart from the LayoutC set in their
// names.
INSTANTIATE_TEST_SUITE_P(LayoutA, CliFaultSweep, ::testing::ValuesIn(kCases), test::CaseName);

// Commands left out of the sweep above, each with the reason.
const std::map<std::string_view, std::string_view> kNotSwept = {
    {"functions", "prints the function table, no mouse"},
    {"help", "prints a command's help, no mouse"},
    {"get dpi-levels", "the read of get dpi, swept there"},
    {"get dpi-current", "the read of get dpi, swept there"},
    {"get rate", "the read of get dpi, swept there"},
    {"get lighting", "the read of get dpi, swept there"},
    {"get lighting-colour", "the read of get dpi, swept there"},
    {"get fall-time", "the read of get dpi, swept there"},
    {"show", "reads a profile file, no mouse"},
    {"list", "opens each interface once and reports nothing to the mouse"},
    {"patch", "for Flash storage only: swept on a layout C mouse"},
    {"macro record", "records from an X display: run on a virtual mouse by the recording tests"},
    {"pointer", "the desktop's pointer settings, no mouse"},
    {"pointer set", "the desktop's pointer settings, no mouse"},
};

// The registered command whose words begin `args`, the longest such.
std::string_view CommandOf(const std::vector<std::string>& args) {
    // Stays empty when no registered path begins the words, so such a case adds an empty view to
    // the swept set and no command.
    std::string_view found;
    for (const Command& command : Commands()) {
        // The registered path is split on whitespace, so "macro export" is compared as two words.
        std::istringstream words{std::string(command.path)};
        std::size_t n = 0;
        std::string word;
        bool matches = true;
        while (matches && words >> word) matches = n < args.size() && args[n++] == word;
        // Of several matching paths, the longest is kept, so a path that is only a prefix of the
        // case's words loses to the fuller command.
        if (matches && command.path.size() > found.size()) found = command.path;
    }
    return found;
}

// A command added to kelvctl is swept here, or says above why not; not both.
TEST(CliFaultSweepCoverage, EveryCommandIsSweptOrSaysWhyNot) {
    // Several cases map to one path: "load" and "load dry run" both give "load".
    std::set<std::string_view> swept;
    for (const CliCase& c : kCases) swept.insert(CommandOf(c.args));
    std::set<std::string_view> registered;
    for (const Command& command : Commands()) {
        // A group has no define and is never run on its own, so it is neither swept nor excused.
        if (!command.define) continue;  // a group
        registered.insert(command.path);
        // Exactly one must hold. A command in both the sweep and kNotSwept fails here, and so does
        // a command in neither.
        EXPECT_NE(swept.contains(command.path), kNotSwept.contains(command.path)) << command.path;
    }
    // Every excuse must name a registered command, so a renamed or removed one cannot leave an
    // entry that covers nothing.
    for (const auto& [path, why] : kNotSwept) EXPECT_TRUE(registered.contains(path)) << path;
}

}  // namespace
}  // namespace kelv::cli
