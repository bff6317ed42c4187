// kelvctl set button and kelvctl functions end to end, on a virtual mouse kept in a file, with
// what reached the mouse read from the virtual mouse's report log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/kelvctl_process.h"

namespace kelv::keys {
namespace {

namespace fs = std::filesystem;

using cli::test::Result;

// Runs kelvctl as a separate process on a virtual mouse kept in a file, so each command sees the
// state left by the commands before it in the same test.
class SetButtonCli : public cli::test::KelvctlProcess {
  protected:
    // Runs kelvctl on the virtual mouse kept in "mouse.vm"; `args` is passed to the shell.
    // Profile piece writes are kept.
    Result Run(const std::string& args) { return RunSending(args, {kProfilePieces}); }
    // Only writes beginning with this prefix are collected. The fourth byte of each selects the
    // slot and the last four bytes are its code, as 08 and 01 04 00 00 are for Middle Key on
    // button 3 of profile 1.
    static constexpr const char* kProfilePieces = "> 40 05 01 ";
};

TEST_F(SetButtonCli, TheWindowsRulesFromTheCommandLine) {
    // Each case holds a command, its exit status, the writes it must send in order, and a text its
    // output must contain. Status 1 is an edit the button rules refuse; status 2 is a command
    // refused as given. The cases share one mouse, so the switch key stored on button 5 by the
    // third case is what the later profile 2 cases run into.
    const std::vector<cli::test::CommandCase> cases = {
        {"set button 3 'middle key'",
         0,
         {"40 05 01 08 01 04 00 00"},
         "profile 1 button 3: \"Middle Key\" (01040000)"},
        {"set button --profile 2 3 'Right Key'", 1, {}, "through a button with \"KB Switch Key\""},
        {"set button 5 'KB Switch Key'",
         0,
         {"40 05 01 10 07 00 00 00", "40 05 01 40 07 00 00 00", "40 05 01 70 07 00 00 00"},
         "also in profiles 2 and 3"},
        {"set button --profile 2 5 'Right Key'", 1, {}, "holds \"KB Switch Key\""},
        {"set button --profile 2 2 'KB Switch Key'", 1, {}, "not offered"},
        {"set button --profile 2 2 Ctrl+Shift+A", 0, {"40 05 01 34 02 03 04 00"}, "(02030400)"},
        {"set button 1 'right key'", 1, {}, "left-button function"},
        {"set button 1 macro:nothing", 1, {}, "no macro named \"nothing\""},
        {"set button 4 code:0c000000", 0, {"40 05 01 0C 0C 00 00 00"}, "\"Report Rate\""},
        {"set button --profile 3 4 'Right Key'", 2, {}, "cannot be edited"},
        {"set button --profile 0 4 'Right Key'", 2, {}, "1 or 2"},
        {"set button 13 'Right Key'", 2, {}, "13"},
        {"set button 4 Ctrl+Left\\ Windows", 2, {}, "Left Windows"},
        {"set button 4 A+B+C", 2, {}, "at most two keys"},
        {"set button 4 frobnicate", 2, {}, "kelvctl functions"},
    };
    ExpectCases(cases, kProfilePieces);
    // The dump afterwards must show button 3 with the code the first case wrote.
    const Result dump = Run("dump --json");
    ASSERT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("{\"button\": 3, \"code\": \"01040000\", \"name\": \"Middle Key\"}"),
              std::string::npos);
}

TEST_F(SetButtonCli, AMacroByItsName) {
    const Result r = Run("set button 4 'macro:光速QA'");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.writes.size(), 1u);
    // The named macro must already be on the virtual mouse, and the single write must begin with
    // the slot byte and that macro's code.
    EXPECT_TRUE(r.writes[0].starts_with("40 05 01 0C 10 02 20 00")) << r.writes[0];
}

TEST_F(SetButtonCli, AWriteTheMouseRefusesIsAFailure) {
    // The read takes reports first; the mouse leaves before it answers the write.
    const Result probe = Run("--virtual-vanish-after=1000000 set button 3 'middle key'");
    ASSERT_EQ(probe.status, 0) << probe.err;
    std::ifstream log(Path("log"));
    int reports = 0;
    for (std::string l; std::getline(log, l);) ++reports;
    // Letting the mouse vanish one report before that count lets the read finish but makes the
    // last write fail.
    const Result r =
        Run("--virtual-vanish-after=" + std::to_string(reports - 1) + " set button 3 'right key'");
    EXPECT_EQ(r.status, 1);
    // The failure must come as exit status 1 with a message that the profile section may be partly
    // written.
    EXPECT_EQ(r.err,
              "kelvctl: the mouse was unplugged while writing the profile section; it may hold "
              "part of the old configuration and part of the new\n");
}

// Names are listed one per line, indented by two spaces, together with the macro: and code: forms,
// and listing them sends nothing to the mouse.
TEST_F(SetButtonCli, FunctionsListsTheNamesItTakes) {
    const Result r = Run("functions");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"\n  Middle Key\n", "\n  KB Switch Key\n", "\n  WWW Favorites\n",
                             "\n  0 (numeric pad)\n", "macro:NAME", "code:XXXXXXXX"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    EXPECT_TRUE(r.writes.empty());
}

}  // namespace
}  // namespace kelv::keys
