// The fault sweep of kelvctl's commands on a layout A mouse.
#include "fault_sweep.h"

namespace kelv::cli {
namespace {

using test::CliCase;
using test::CliFaultSweep;

const CliCase kCases[] = {
    {"dump", {"dump"}},
    {"info", {"info"}},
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

TEST_P(CliFaultSweep, EveryFaultAtEveryReport) {
    Sweep();
}

INSTANTIATE_TEST_SUITE_P(LayoutA, CliFaultSweep, ::testing::ValuesIn(kCases), test::CaseName);

}  // namespace
}  // namespace kelv::cli
