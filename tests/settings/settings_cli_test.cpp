// kelvctl's DPI, report-rate, lighting, fire and AIM commands end to end, on a virtual mouse kept
// in a file, with what reached the mouse read from the virtual mouse's report log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/kelvctl_process.h"

namespace kelv::settings {
namespace {

namespace fs = std::filesystem;

using cli::test::Result;

class SettingsCli : public cli::test::KelvctlProcess {
  protected:
    // Runs kelvctl on the virtual mouse kept in "mouse.vm"; `args` is passed to the shell.
    // Piece writes are kept.
    Result Run(const std::string& args) { return RunSending(args, {"> 40 05 "}); }
    void Check(const std::vector<cli::test::CommandCase>& cases) { ExpectCases(cases, "> 40 05 "); }
};

// The default image: Sync lighting in mode 2, four DPI levels with level 2 current, 1000 Hz,
// no fire or AIM button in profile 1. The cases run in order on the same mouse.
TEST_F(SettingsCli, TheWindowsClicksFromTheCommandLine) {
    Check({
        {"set dpi 2 1600",
         0,
         {"40 05 00 27 63 00 00 01", "40 05 00 26 30 00 00 01", "40 05 00 26 31 00 00 01"},
         "DPI level 2: 1600 DPI"},
        {"set dpi 6 1600", 1, {}, "DPI level 6 is off: levels 1..4 are on"},
        {"set dpi 2 1700", 2, {}, "DPI is one of 200, 400,"},
        {"set dpi-levels 6",
         0,
         {"40 05 00 26 41 00 00 01", "40 05 00 26 51 00 00 01"},
         "DPI levels 1..6 on, level 2 current"},
        {"set dpi-levels 5", 0, {"40 05 00 26 41 00 00 01"}, "DPI levels 1..5 on"},
        {"set dpi-current 5", 0, {"40 05 00 26 44 00 00 01"}, "current DPI level: 5 (2000 DPI)"},
        {"set dpi-current 7", 1, {}, "DPI level 7 is off"},
        {"set dpi-colour 2 '#FF8000'", 1, {}, "LED type Sync shows no DPI colours"},
        {"set dpi-colour 2 FF8000", 1, {}, "LED type Sync shows no DPI colours"},
        {"set dpi-colour 2 FF800", 2, {}, "COLOUR is #RRGGBB"},
        {"set lighting 1", 0, {"40 05 00 25 41 00 00 01"}, "lighting: mode 1 (LED type Sync)"},
        {"set lighting 3", 1, {}, "LED type Sync offers off, 1 and 2, not mode 3"},
        {"set lighting 6", 2, {}, "MODE is off or 1..5"},
        {"set lighting-colour 1 '#FF0000'", 1, {}, "shows no lighting colours"},
        {"set fall-time 10", 0, {"40 05 00 34 32 32 00 02"}, "fall time: step 10"},
        {"set lighting off", 0, {"40 05 00 25 40 00 00 01"}, "lighting: off"},
        {"set fall-time 5", 1, {}, "the lighting is off"},
        {"set fall-time 11", 2, {}, "11"},
        {"set rate 125", 0, {"40 05 00 06 8F 00 00 01"}, "report rate: 125 Hz (was 1000 Hz)"},
        {"set rate 300", 2, {}, "RATE is 125, 250, 500 or 1000"},
        {"set fire 1", 1, {}, "no button of profile 1 carries \"Fire Key1\""},
        {"set fire 2 --profile 2 --delay 100", 1, {}, "through a button with \"KB Switch Key\""},
        {"set fire 2 --repeat 16", 2, {}, "16"},
        {"set fire 2 --continue maybe", 2, {}, "maybe"},
        {"set aim-dpi 1600", 1, {}, "no button of profile 1 carries \"AIM Key\""},
        {"set aim-dpi 1600 --profile 3", 1, {}, "cannot be edited"},
        {"set button 5 'AIM Key'", 0, {"40 05 01 10 05 00 00 00"}, "AIM Key"},
        {"set aim-dpi 1600", 0, {"40 05 01 10 05 06 00 00"}, "AIM DPI in profile 1: 1600"},
        {"set button 12 'KB Switch Key'",
         0,
         {"40 05 01 2C 07 00 00 00", "40 05 01 5C 07 00 00 00", "40 05 01 8C 07 00 00 00"},
         "KB Switch Key"},
        {"set fire 2 --profile 2",
         0,
         {},
         "\"Fire Key2\" in profile 2: repeat 4, delay 20, continue off (unchanged)"},
        {"set fire 2 --profile 2 --delay 100 --continue on",
         0,
         {"40 05 01 48 06 93 00 64"},
         "button 7 06930064 \"Fire Key2\""},
        // Repeat and continue in one run go to the button that carried the key; the next run
        // finds it under the name its repeat count gives it.
        {"set fire 2 --profile 2 --repeat 7 --continue off",
         0,
         {"40 05 01 48 06 16 00 64"},
         "note: with repeat 7 these buttons read as \"Fire Key3\" from now on"},
        {"set fire 2 --profile 2 --delay 30", 1, {}, "no button of profile 2 carries"},
        {"set fire 3 --profile 2 --delay 30", 0, {"40 05 01 48 06 16 00 1E"}, "button 7 0616001E"},
    });
    const Result dump = Run("dump --json");
    ASSERT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("\"reportRate\": {\"code\": 0, \"hz\": 125}"), std::string::npos)
        << dump.out;
    EXPECT_NE(dump.out.find("{\"level\": 2, \"code\": 6, \"value\": 1600"), std::string::npos);
}

// With RGB lighting (loaded from a profile file) the colours can be chosen.
TEST_F(SettingsCli, ColoursOfAnRgbMouse) {
    ASSERT_EQ(Run("save " + Path("p.bin")).status, 0);
    std::string file = Slurp(Path("p.bin"));
    file[37] = 0x03;
    std::ofstream(Path("p.bin"), std::ios::binary) << file;
    ASSERT_EQ(Run("load " + Path("p.bin")).status, 0);
    Check({
        {"set dpi-colour 2 '#FF8000'",
         0,
         {"40 05 00 4B F4 74 04 03"},
         "DPI level 2 colour: #FF8000, stored as intensities 15 7 0"},
        {"set lighting-colour 3 '#0080ff'", 0, {"40 05 00 3C 00 07 0F 03"}, "intensities 0 7 15"},
        {"set lighting 5", 0, {"40 05 00 25 05 00 00 01"}, "lighting: mode 5 (LED type RGB)"},
        // Every form of a colour, either spelling of the command.
        {"set lighting-color 3 0080FF", 0, {"40 05 00 3C 00 07 0F 03"}, "intensities 0 7 15"},
        {"set lighting-colour 3 0x0080ff", 0, {"40 05 00 3C 00 07 0F 03"}, "intensities 0 7 15"},
        {"set lighting-colour 3 '#08f'", 0, {"40 05 00 3C 00 08 0F 03"}, "#0088FF"},
        {"set lighting-colour 3 Navy", 0, {"40 05 00 3C 00 00 07 03"}, "#000080"},
        {"set lighting-colour 3 LIME", 0, {"40 05 00 3C 00 0F 00 03"}, "#00FF00"},
        {"set dpi-color 2 red", 0, {"40 05 00 4B F4 04 04 03"}, "#FF0000"},
        {"set dpi-colour 2 grey", 0, {"40 05 00 4B 74 74 74 03"}, "#808080"},
        {"set lighting-colour 3 '#0080f'", 2, {}, "COLOUR is #RRGGBB, RRGGBB, #RGB, 0xRRGGBB"},
        {"set lighting-colour 3 0x80ff", 2, {}, "not \"0x80ff\""},
        {"set lighting-colour 3 08f", 2, {}, "not \"08f\""},
        {"set lighting-colour 3 '#GG0000'", 2, {}, "COLOUR is"},
        {"set lighting-colour 3 redd", 2, {}, "COLOUR is"},
        {"set dpi-colour 2 ''", 2, {}, "COLOUR is"},
    });
    // dump shows them as set takes them.
    const Result dump = Run("dump");
    EXPECT_NE(dump.out.find("level 2       1200 DPI (code 5), colour #777777"), std::string::npos)
        << dump.out;
    EXPECT_NE(dump.out.find("LED colours     #FFFFFF #FFFFFF #00FF00 #FFFFFF"), std::string::npos)
        << dump.out;
}

// What get prints, set takes back without changing the mouse: for every setting, on a mouse
// whose colours were set as the pages set them.
TEST_F(SettingsCli, SetTakesWhatGetPrintsAndChangesNothing) {
    ASSERT_EQ(Run("save " + Path("p.bin")).status, 0);
    std::string file = Slurp(Path("p.bin"));
    file[37] = 0x03;  // RGB lighting, so that colours can be set
    std::ofstream(Path("p.bin"), std::ios::binary) << file;
    ASSERT_EQ(Run("load " + Path("p.bin")).status, 0);
    ASSERT_EQ(Run("set lighting-colour 3 '#0080ff'").status, 0);
    ASSERT_EQ(Run("set dpi-colour 2 olive").status, 0);
    const struct {
        const char* setting;
        int status;  // of the set: 1 where the mouse's state refuses it
    } cases[] = {
        {"dpi 1", 0},
        {"dpi 2", 0},
        {"dpi 6", 1},  // level 6 is off
        {"dpi-levels", 0},
        {"dpi-current", 0},
        {"dpi-colour 2", 0},
        {"dpi-colour 7", 1},
        {"rate", 0},
        {"lighting", 0},
        {"lighting-colour 3", 0},
        {"fall-time", 0},
        {"button 1", 0},
        {"button 3", 0},
        {"button 12", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const cli::test::Process got = Launch(std::string("get ") + c.setting);
        ASSERT_EQ(got.status, 0) << got.err;
        ASSERT_TRUE(got.out.ends_with("\n")) << got.out;
        const std::string value = got.out.substr(0, got.out.size() - 1);
        EXPECT_EQ(value.find_first_of(" \t\n'\"\\"), std::string::npos) << value;
        const std::string before = Slurp(Path("mouse.vm"));
        const Result set = Run(std::string("set ") + c.setting + " '" + value + "'");
        EXPECT_EQ(set.status, c.status) << set.err;
        EXPECT_EQ(Slurp(Path("mouse.vm")), before) << value;
    }
    const cli::test::Process colour = Launch("get dpi-color 2");
    EXPECT_EQ(colour.out, "#777700\n");  // olive, as its intensities store it
}

}  // namespace
}  // namespace kelv::settings
