// kelvctl's macro commands end to end on a virtual mouse kept in a file: the library changed
// and written to the mouse at once, the buttons that run macros kept on them, and refusals
// that send nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "macros/name_field.h"
#include "tests/cli/kelvctl_process.h"

namespace kelv::macros {
namespace {

namespace fs = std::filesystem;

using cli::test::Result;

class MacroCli : public cli::test::KelvctlProcess {
  protected:
    // Runs kelvctl on the virtual mouse kept in "mouse.vm"; `args` is passed to the shell.
    // Section pieces and memory writes are kept.
    Result Run(const std::string& args) { return RunSending(args, {"> 40 05 ", "> 40 07 "}); }
    std::string Show(int slot) { return Run("macro show " + std::to_string(slot)).out; }
    // The code of a button as `dump` prints it.
    std::string Button(int profile, int button) {
        const std::string dump = Run("dump").out;
        std::size_t at = dump.find("profile " + std::to_string(profile) + "\n");
        at = dump.find("button " + std::to_string(button) + " ", at);
        const std::size_t code = dump.find_first_not_of(' ', dump.find(' ', at + 7));
        return dump.substr(code, 8);
    }
};

TEST_F(MacroCli, ListShowAndSetRoundTrip) {
    const Result list = Run("macro list");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("4 macros, 270 of 512 bytes in use"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("slot 1   address 0x0298  length 18  \"酒桶E闪\""), std::string::npos);
    EXPECT_EQ(
        Show(1),
        "10\n1 E CODE:8208\n0 50\n2 E CODE:0208\n0 150\n1 D CODE:8207\n0 50\n2 D CODE:0207\n");
    // What show prints, set takes back, from a file or standard input.
    Write(Path("one"), Show(1));
    ASSERT_EQ(Run("macro set 2 " + Path("one")).status, 0);
    EXPECT_EQ(Show(2), Show(1));
    const Result piped = Run("macro set 3 - <" + Path("one"));
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.out.find("macro 3 \"牛头二连击\": 7 events, 18 bytes"), std::string::npos);
    EXPECT_EQ(Show(3), Show(1));
}

TEST_F(MacroCli, ButtonsFollowTheirMacrosAsInTheWindow) {
    // Profile 1 (shown, as the mouse's active profile) runs macro 2 on button 5; profile 2
    // runs macro 0 on button 9 (the default image's own assignment).
    ASSERT_EQ(Run("set button 5 macro:盲僧R闪").status, 0);
    ASSERT_EQ(Button(2, 9), "10022000");

    // A longer macro 0 moves macro 2: button 5 is pointed at its new address.
    Write(Path("long"), Show(0) + "0 10\n0 20\n");
    ASSERT_EQ(Run("macro set 0 " + Path("long")).status, 0);
    EXPECT_EQ(Button(1, 5), "1002D000");

    // Deleting macro 0: button 5 of the shown profile by name, button 9 of profile 2 by its
    // address gets its fallback function.
    const Result deleted = Run("macro delete 0");
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_EQ(deleted.out,
              "macro 0 \"光速QA\" deleted\n"
              "profile 1 button 5: \"盲僧R闪\" (10025200)\n"
              "profile 2 button 9: \"Middle Key\" (01040000)\n");
    EXPECT_EQ(Button(1, 5), "10025200");
    EXPECT_EQ(Button(2, 9), "01040000");

    // Renaming keeps the button; clearing macro 0 moves macro 1 and its button with it.
    ASSERT_EQ(Run("macro rename 1 \"R flash\"").status, 0);
    ASSERT_EQ(Run("macro clear 0").status, 0);
    EXPECT_EQ(Button(1, 5), "10024100");
    EXPECT_NE(Run("dump").out.find("button 5   10024100  R flash"), std::string::npos);
}

TEST_F(MacroCli, RefusalsSayWhyAndSendNothing) {
    // Fifteen macros of 33 bytes: no room for a sixteenth, nor for more than 18 event bytes.
    std::string area;
    for (int i = 0; i < 15; ++i) {
        const NameField name = MacroNameStrToUnicode("m" + std::to_string(i));
        area.append(name.begin(), name.end());
        area.push_back('\0');
    }
    area.resize(512, '\0');
    Write(Path("full.bin"), area);
    Write(Path("twenty"), "00\n0 1\n0 2\n0 3\n0 4\n0 5\n0 6\n");
    Write(Path("bad"), "00\n0 5\n1 A CODE:8204\n2 A CODE:82O4\n");
    Write(Path("huge"), [] {
        std::string s = "00\n";
        for (int i = 0; i < 90; ++i) s += "0 1\n";
        return s;
    }());
    const struct {
        std::string args;
        std::string message;
        bool full;       // on the mouse with fifteen macros
        int status = 1;  // 2 for a line that is wrong
    } cases[] = {
        {"macro new m15", "no room for another macro: the mouse holds 15 at most", true},
        {"macro set 14 " + Path("twenty"), "the macro needs 19 bytes; slot 14 has room for 18",
         true},
        {"macro new \"\"", "a macro name cannot be empty", false},
        {"macro new 12345678901234567", "is 17 characters long", false},
        {"macro rename 0 ÿ", "its first character would end the mouse's macro list", false},
        {"macro rename 4 x", "no macro in slot 4 (the mouse has 4 macros)", false},
        {"macro delete x", "SLOT must be a macro slot number", false, 2},
        {"macro set 0 " + Path("bad"),
         "line 4: \"2 A CODE:82O4\" is not one event: its code is not one event record", false},
        {"macro set 0 " + Path("huge"), "the macro needs 271 bytes; one macro holds 256", false},
        {"macro set 0 " + Path("missing"), "missing", false},
        {"macro show", "SLOT is required", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(Path("mouse.vm"));
        if (c.full) {
            ASSERT_EQ(Run("macro import --all " + Path("full.bin")).status, 0);
        }
        const std::string before = Slurp(Path("mouse.vm"));
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.writes.size(), 0u);
        if (!before.empty()) {
            EXPECT_EQ(Slurp(Path("mouse.vm")), before);
        }
    }
}

}  // namespace
}  // namespace kelv::macros
