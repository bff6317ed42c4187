// The fault sweep of kelvctl's commands built for Flash macro storage, on a layout C mouse:
// the patch programming and the transfers of the paged macro memory.
#include "fault_sweep.h"

namespace kelv::cli {
namespace {

using test::CliCase;
using test::CliFaultSweep;

constexpr auto kC = device::Layout::C;

const CliCase kCases[] = {
    {"patch", {"patch", "@patch.bin"}, kC},
    {"dump", {"dump"}, kC},
    {"save", {"save", "@out.bin"}, kC},
    {"load", {"load", "@profile.bin"}, kC},
    {"reset", {"reset"}, kC},
    {"macro rename", {"macro", "rename", "1", "renamed"}, kC},
    {"macro import all", {"macro", "import", "--all", "@all.bin"}, kC},
};

TEST_P(CliFaultSweep, EveryFaultAtEveryReport) {
    Sweep();
}

INSTANTIATE_TEST_SUITE_P(LayoutC, CliFaultSweep, ::testing::ValuesIn(kCases), test::CaseName);

}  // namespace
}  // namespace kelv::cli
