// The fault sweep of kelvctl's commands built for Flash macro storage, on a layout C mouse:
// every command that works on such a mouse, the patch programming among them.
#include "fault_sweep.h"

namespace kelv::cli {
namespace {

using test::CliCase;
using test::CliFaultSweep;

// Every case below runs on this layout. SetUp reads it through GetParam, and on layout C it writes
// the two button macro entries in their paged form.
constexpr auto kC = device::Layout::C;

// Each entry is a case name and the words after kelvctl, where "@name" stands for a file in the
// test's folder. The list holds "patch", which the layout A list leaves out, and it has no get
// commands, macro new or macro delete.
const CliCase kCases[] = {
    {"patch", {"patch", "@patch.bin"}, kC},
    {"dump", {"dump"}, kC},
    {"info", {"info"}, kC},
    {"save", {"save", "@out.bin"}, kC},
    {"load", {"load", "@profile.bin"}, kC},
    {"load dry run", {"load", "--dry-run", "@profile.bin"}, kC},
    {"reset", {"reset"}, kC},
    {"set button", {"set", "button", "3", "middle key"}, kC},
    {"set button macro", {"set", "button", "2", "macro:\u76f2\u50e7R\u95ea"}, kC},
    {"set dpi", {"set", "dpi", "2", "1600"}, kC},
    {"set dpi levels", {"set", "dpi-levels", "5"}, kC},
    {"set dpi current", {"set", "dpi-current", "2"}, kC},
    {"set dpi colour", {"set", "dpi-colour", "1", "#FF0000"}, kC},
    {"set aim dpi", {"set", "aim-dpi", "1600"}, kC},
    {"set fire", {"set", "fire", "1", "--repeat", "3"}, kC},
    {"set lighting", {"set", "lighting", "1"}, kC},
    {"set lighting colour", {"set", "lighting-colour", "3", "#00FF00"}, kC},
    {"set fall time", {"set", "fall-time", "6"}, kC},
    {"set rate faster", {"set", "rate", "500"}, kC},
    {"macro list", {"macro", "list"}, kC},
    {"macro show", {"macro", "show", "1"}, kC},
    {"macro rename", {"macro", "rename", "1", "renamed"}, kC},
    {"macro clear", {"macro", "clear", "1"}, kC},
    {"macro set", {"macro", "set", "1", "@script.txt"}, kC},
    {"macro export", {"macro", "export", "1", "@out.bin"}, kC},
    {"macro export all", {"macro", "export", "--all", "@out.bin"}, kC},
    {"macro import", {"macro", "import", "3", "@one.bin"}, kC},
    {"macro import all", {"macro", "import", "--all", "@all.bin"}, kC},
};

// Sweep first records a run with no fault. It then runs the command again at every N for each of
// the four faults and prints a table of the outcomes.
TEST_P(CliFaultSweep, EveryFaultAtEveryReport) {
    Sweep();
}

// There is one test per case, named by CaseName, which keeps only letters and digits: "set dpi
// colour" becomes "setdpicolour".
INSTANTIATE_TEST_SUITE_P(LayoutC, CliFaultSweep, ::testing::ValuesIn(kCases), test::CaseName);

}  // namespace
}  // namespace kelv::cli
