// The fault sweep of the Flash build on a layout C mouse: the read cycle, the
// whole-configuration transfers and the patch programming, each with every fault at every report.
#include <QLineEdit>

#include "fault_sweep.h"
#include "files_fixture.h"
#include "resources/bundle.h"

namespace kelv::app {
namespace {

using test::FaultSweep;
using test::SweepCase;
using Bytes = std::vector<std::uint8_t>;

// A mouse that holds something else than the defaults almost everywhere, so that a piece or a
// page a whole-configuration write loses shows as a difference.
void UsedMouse(device::VirtualMouse& mouse) {
    namespace mm = device::memory_map;
    for (std::size_t i = 7; i < mouse.Parameter().size(); ++i) {
        if (i != config::param::kActiveProfile) mouse.Parameter()[i] ^= 0x01;
    }
    for (std::uint8_t& b : mouse.Profile()) b ^= 0x01;
    for (std::size_t i = 0; i < mm::kNameTableLength; ++i)
        mouse.Memory()[mm::kNameTableAddress + i] ^= 0x01;
    for (int page = 0; page < mm::kMacroPageCount; ++page) {
        for (std::size_t i = 0; i < mm::kBlockLength; ++i)
            mouse.Memory()[mm::MacroPageAddress(page) + i] ^= 0x01;
    }
}

std::function<void(FaultSweep&)> Clicks(std::vector<QString> names) {
    return [names](FaultSweep& s) {
        for (const QString& name : names) s.Click(name);
    };
}

const SweepCase kCases[] = {
    {.name = "read, layout C",
     .layout = device::Layout::C,
     .prepare =
         [](FaultSweep& s) {
             s.mouse.Unplug();
             s.Tick();
             s.mouse.Plug();
         },
     .run = [](FaultSweep& s) { s.Tick(); }},
    {.name = "reset, layout C",
     .layout = device::Layout::C,
     .mouse = UsedMouse,
     .run = Clicks({"Btn_Reset_1"})},
    {.name = "profile load, layout C",
     .layout = device::Layout::C,
     .mouse = UsedMouse,
     .prepare = [](FaultSweep& s) { s.OfferProfileFile(); },
     .run = Clicks({"Btn_Load_1"})},
    {.name = "Save Macro after a rename, layout C",
     .layout = device::Layout::C,
     .prepare =
         [](FaultSweep& s) {
             s.Window().PageSwitch(Page::Macro);
             s.List("LB_MacroName")->setCurrentRow(2);
             s.Click("Btn_NewName");
             TForm3* dialog = s.Window().MacroPage().NameDialog();
             qobject_cast<QLineEdit*>(dialog->Control("Edt_MacroName"))->setText("renamed");
             dialog->LabelClick(dialog->Control("IB_Confirm"));
         },
     .run = Clicks({"Btn_SaveMacro"})},
    {.name = "patch programming, layout C",
     .layout = device::Layout::C,
     .prepare =
         [](FaultSweep& s) {
             Bytes file(0x8000 + 1024, 0x11);
             std::fill(file.begin() + 0x8000, file.end(), 0xA5);
             s.WriteFile("patch.bin", file);
             s.Click("Btn_Update_1");
             s.files.answers = {s.Path("patch.bin")};
             s.Click("Btn_LoadBIN");
         },
     .run = Clicks({"Btn_Program"})},
};

TEST_P(FaultSweep, EveryFaultAtEveryReport) {
    ASSERT_TRUE(test::FlashBuild()) << "built for the Flash flavour";
    Sweep();
}

INSTANTIATE_TEST_SUITE_P(Flash, FaultSweep, ::testing::ValuesIn(kCases), test::CaseName);

}  // namespace
}  // namespace kelv::app
