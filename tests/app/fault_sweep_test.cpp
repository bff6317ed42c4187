// The fault sweep of the I2C build: the read cycle of layouts A and B, the whole-configuration
// transfers and one edit of every kind of page handler, each with every fault at every report.
#include "fault_sweep.h"
#include "resources/bundle.h"

namespace kelv::app {
namespace {

using test::FaultSweep;
using test::SweepCase;
using Bytes = std::vector<std::uint8_t>;

void SetSlot(device::VirtualMouse& mouse, int p, int k, const Bytes& code) {
    std::copy(code.begin(), code.end(), mouse.Profile().begin() + 48 * (p - 1) + 4 * (k - 1));
}

// A mouse every edit has something to work on: RGB lighting (colours shown), 125 Hz (a faster
// rate restarts it), Fire Key1 on button 4 and the AIM key on button 5 of profile 1.
void EditableMouse(device::VirtualMouse& mouse) {
    mouse.Parameter()[37] = 0x03;
    mouse.Parameter()[6] &= 0xCF;
    SetSlot(mouse, 1, 4, {0x06, 0x11, 0x00, 0x10});
    SetSlot(mouse, 1, 5, {0x05, 0x02, 0x00, 0x00});
}

// A mouse that holds something else than the defaults almost everywhere, so that a piece a
// whole-configuration write loses shows as a difference.
void UsedMouse(device::VirtualMouse& mouse) {
    for (std::size_t i = 7; i < mouse.Parameter().size(); ++i) {
        if (i != config::param::kActiveProfile) mouse.Parameter()[i] ^= 0x01;
    }
    for (std::uint8_t& b : mouse.Profile()) b ^= 0x01;
    const std::uint16_t area = device::memory_map::PackedAreaAddress(mouse.Options().layout);
    for (std::size_t i = 0; i < device::memory_map::kPackedAreaLength; ++i)
        mouse.Memory()[area + i] ^= 0x01;
}

// The mouse away and back: the next tick finds it and reads it.
void Reappear(FaultSweep& s) {
    s.mouse.Unplug();
    s.Tick();
    s.mouse.Plug();
}

void ShowPage(FaultSweep& s, Page page) {
    s.Window().PageSwitch(page);
}

std::function<void(FaultSweep&)> Clicks(std::vector<QString> names) {
    return [names](FaultSweep& s) {
        for (const QString& name : names) {
            // Menu categories open on entering them; everything else on a click.
            if (name.startsWith("Key_") && (name == "Key_Standard" || name == "Key_Special")) {
                s.Window().LabelEnter(s.Window().Control(name));
            } else {
                s.Click(name);
            }
        }
    };
}

const SweepCase kCases[] = {
    {.name = "read, layout A", .prepare = Reappear, .run = [](FaultSweep& s) { s.Tick(); }},
    {.name = "read, layout B",
     .layout = device::Layout::B,
     .prepare = Reappear,
     .run = [](FaultSweep& s) { s.Tick(); }},
    {.name = "reset", .mouse = UsedMouse, .run = Clicks({"Btn_Reset_1"})},
    {.name = "profile load",
     .mouse = UsedMouse,
     .prepare = [](FaultSweep& s) { s.OfferProfileFile(); },
     .run = Clicks({"Btn_Load_1"})},
    {.name = "Save Macro after a delete",
     .prepare =
         [](FaultSweep& s) {
             ShowPage(s, Page::Macro);
             s.List("LB_MacroName")->setCurrentRow(0);
             s.Click("Btn_DelMacro");
         },
     .run = Clicks({"Btn_SaveMacro"})},
    {.name = "key assignment",
     .mouse = EditableMouse,
     .run = Clicks({"Key3", "Key_Standard", "Key_Middle"}),
     .macrosInStep = false},
    {.name = "switch key, all three profiles",
     .mouse = EditableMouse,
     .run = Clicks({"Key6", "Key_Special", "Key_Profile"}),
     .macrosInStep = false},
    {.name = "profile page",
     .mouse =
         [](device::VirtualMouse& mouse) {
             for (int p = 1; p <= 3; ++p) SetSlot(mouse, p, 6, {0x07, 0x00, 0x00, 0x00});
         },
     .run = Clicks({"Btn_Switch_1"}),
     .macrosInStep = false},
    {.name = "DPI value",
     .mouse = EditableMouse,
     .prepare = [](FaultSweep& s) { ShowPage(s, Page::Advanced); },
     .run = Clicks({"Img_DPI2_7"}),
     .macrosInStep = false},
    {.name = "DPI levels",
     .mouse = EditableMouse,
     .prepare = [](FaultSweep& s) { ShowPage(s, Page::Advanced); },
     .run = Clicks({"lbl_DPI5"}),
     .macrosInStep = false},
    {.name = "DPI colour",
     .mouse = EditableMouse,
     .prepare =
         [](FaultSweep& s) {
             ShowPage(s, Page::Advanced);
             s.colours.answers = {config::Rgb{255, 0, 0}};
         },
     .run = Clicks({"lbl_DPI1Col"}),
     .macrosInStep = false},
    {.name = "faster report rate, restart",
     .mouse = EditableMouse,
     .prepare = [](FaultSweep& s) { ShowPage(s, Page::Advanced); },
     .run = Clicks({"lbl_Rep3"}),
     .macrosInStep = false},
    {.name = "fire key",
     .mouse = EditableMouse,
     .prepare = [](FaultSweep& s) { ShowPage(s, Page::Advanced); },
     .run = Clicks({"lbl_Fire1Continue"}),
     .macrosInStep = false},
    {.name = "AIM DPI",
     .mouse = EditableMouse,
     .prepare = [](FaultSweep& s) { ShowPage(s, Page::Advanced); },
     .run = Clicks({"Img_AIMDPI_7"}),
     .macrosInStep = false},
    {.name = "lighting mode",
     .mouse = EditableMouse,
     .prepare = [](FaultSweep& s) { ShowPage(s, Page::Breathing); },
     .run = Clicks({"lbl_LED1"}),
     .macrosInStep = false},
    {.name = "fall time",
     .mouse = EditableMouse,
     .prepare = [](FaultSweep& s) { ShowPage(s, Page::Breathing); },
     .run = Clicks({"Img_Fall6"}),
     .macrosInStep = false},
    {.name = "macro delete, buttons kept on their macros",
     .mouse = EditableMouse,
     .prepare =
         [](FaultSweep& s) {
             ShowPage(s, Page::Macro);
             s.List("LB_MacroName")->setCurrentRow(0);
         },
     .run = Clicks({"Btn_DelMacro"}),
     .macrosInStep = false},
};

TEST_P(FaultSweep, EveryFaultAtEveryReport) {
    Sweep();
}

INSTANTIATE_TEST_SUITE_P(I2c, FaultSweep, ::testing::ValuesIn(kCases), test::CaseName);

}  // namespace
}  // namespace kelv::app
