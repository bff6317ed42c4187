// kelvctl pointer and kelvctl pointer set end to end, in the private session of
// isolated_session.sh: KDE's files in the temporary XDG_CONFIG_HOME, GNOME through dconf on the
// private bus. No mouse is involved.
#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "settings/desktop/gnome_pointer.h"
#include "tests/settings/session_support.h"

namespace kelv::settings {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;

struct Result {
    int status;
    std::string out, err;
};

class PointerCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The same private-session requirement as the backend tests. XDG_RUNTIME_DIR serves as
        // scratch space for captured output and fake programs.
        KELV_REQUIRE_PRIVATE_SESSION();
        home = testing::Env("XDG_CONFIG_HOME");
        temp = testing::Env("XDG_RUNTIME_DIR");
    }
    // kelvctl with `args` (passed to the shell), after `env` (variables for it).
    Result Run(const std::string& args, const std::string& env = "") {
        // Both files are overwritten by each run, so a Result holds only the latest command's
        // output.
        const std::string out = temp + "/out", err = temp + "/err";
        // env is put before the command on one shell line, either as "VAR=value" assignments or as
        // an env invocation, so it applies to kelvctl alone. An empty env leaves only a leading
        // space.
        const std::string line = env + " " + KELVCTL_PATH + " " + args + " >" + out + " 2>" + err;
        const int raw = std::system(line.c_str());
        // A process killed by a signal did not exit, so its status is reported as −1.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
    }
    std::string home, temp;
};

// Speed 10 is step 6 of the speed table. 400 ms matches no double-click step. 3 wheel lines is
// step 3. Showing the values must not create either KDE file.
TEST_F(PointerCli, ShowsTheDesktopsValuesWithTheirStepsAndChangesNothing) {
    const Result r = Run("--pointer-backend=kde pointer");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "desktop       kde\n"
              "speed         10 (step 6 of 10)\n"
              "double-click  400 ms (no step)\n"
              "wheel         3 lines (step 3 of 10)\n");
    EXPECT_FALSE(fs::exists(home + "/kdeglobals"));
    EXPECT_FALSE(fs::exists(home + "/kcminputrc"));
}

// The cases share one home and run in order, so each later case's expected files include what the
// earlier ones stored.
TEST_F(PointerCli, SetStoresTheStepsValueAndGoesOverTheOthersAsAClickDoes) {
    struct Case {
        const char* args;
        const char* globals;  // kdeglobals afterwards
        const char* input;    // kcminputrc afterwards
        const char* line;     // the changed line of the listing
    };
    // One after another on the same desktop: each click keeps what the earlier ones stored. The
    // desktop may be named anywhere on the line, in any case.
    const Case cases[] = {
        {"--pointer-backend=kde pointer set wheel 5", "[KDE]\nWheelScrollLines=5\n", "",
         "wheel         5 lines (step 5 of 10)\n"},
        {"pointer set --pointer-backend=KDE speed 3", "[KDE]\nWheelScrollLines=5\n",
         "[Mouse]\nXLbInptPointerAcceleration=-0.6\n", "speed         4 (step 3 of 10)\n"},
        {"pointer set double-click 10 --pointer-backend=kde",
         "[KDE]\nWheelScrollLines=5\nDoubleClickInterval=270\n",
         "[Mouse]\nXLbInptPointerAcceleration=-0.6\n", "double-click  270 ms (step 10 of 10)\n"},
    };
    // The third case stores double-click step 10 as 270 ms. kdeglobals keeps the wheel's 5 lines,
    // and kcminputrc keeps the −0.6 from speed step 3 (speed 4).
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        // Only the changed line is looked for, anywhere in the listing.
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.args << ":\n" << r.out;
        EXPECT_EQ(ReadAll(home + "/kdeglobals"), c.globals) << c.args;
        EXPECT_EQ(ReadAll(home + "/kcminputrc"), c.input) << c.args;
    }
}

// A refusal exits with 1 and a wrong command line with 2. In every case nothing is printed on
// stdout.
TEST_F(PointerCli, WhatTheDesktopRefusesIsAnErrorNotASuccess) {
    struct Case {
        const char* name;
        const char* args;
        const char* env;
        const char* err;
        int status = 1;  // 2 for a line that is wrong
    };
    // A bus address with no socket lets the file be written while the reload signal fails, so the
    // partial success is still reported as an error.
    const Case cases[] = {
        {"no desktop", "--pointer-backend=none pointer set speed 2", "",
         "kelvctl: the desktop's pointer settings cannot be reached (none)\n"},
        {"X display that does not answer", "--pointer-backend=x11 pointer set speed 2",
         "DISPLAY=:65000",
         "kelvctl: the desktop's pointer settings cannot be reached (x11: cannot open the X "
         "display :65000)\n"},
        {"stored, but nobody told", "--pointer-backend=kde pointer set wheel 2",
         "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent",
         "kelvctl: kde stored the wheel lines but refused part of applying the pointer settings: "
         "the session bus did not pass on the change: Could not connect: No such file or "
         "directory\n"},
        {"unknown backend", "--pointer-backend=plasma pointer", "",
         "kelvctl: pointer: --pointer-backend: takes gnome, kde, xfce, x11 or none, not 'plasma' "
         "(see kelvctl pointer --help)\n",
         2},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args, c.env);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
    // The file was written although the running programs were not told.
    EXPECT_EQ(ReadAll(home + "/kdeglobals"), "[KDE]\nWheelScrollLines=2\n");

    // A file that cannot be used is neither read nor replaced.
    fs::remove(home + "/kdeglobals");
    // A directory in place of kdeglobals. The Store fails with EISDIR, and the directory is left
    // as it was.
    fs::create_directory(home + "/kdeglobals");
    const Result r = Run("--pointer-backend=kde pointer set wheel 7");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kelvctl: kde did not store the wheel lines: " + home +
                         "/kdeglobals: " + std::strerror(EISDIR) + "\n");
    EXPECT_TRUE(fs::is_directory(home + "/kdeglobals"));
    // After that failed Store, the listing shows the wheel as unknown because the file cannot be
    // read.
    EXPECT_NE(Run("--pointer-backend=kde pointer").out.find("wheel         unknown\n"),
              std::string::npos);
}

// Where no session bus runs, GIO would start one with dbus-launch for a write, which stays after
// kelvctl ends; the write fails instead, as it does where the bus does not answer.
TEST_F(PointerCli, WithoutASessionBusNoneIsStarted) {
    // bin holds a fake dbus-launch placed first in PATH. runtime is a new empty runtime directory.
    const std::string bin = temp + "/bin", runtime = temp + "/no-bus";
    fs::create_directories(bin);
    fs::create_directories(runtime);
    const std::string launched = temp + "/launched";
    // The fake appends its arguments to launched and exits with 1, so the file exists only if
    // something ran it.
    testing::WriteAll(bin + "/dbus-launch", "#!/bin/sh\necho \"$@\" >>" + launched + "\nexit 1\n");
    fs::permissions(bin + "/dbus-launch", fs::perms::owner_all);
    // The session bus address is removed, the runtime directory is the empty one, and the X
    // display cannot be opened, so no way to a bus or display is left.
    const std::string env = "env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR=" + runtime +
                            " DISPLAY=:65000 PATH=" + bin + ":\"$PATH\"";
    struct Case {
        const char* args;
        const char* err;
    };
    const Case cases[] = {
        {"--pointer-backend=kde pointer set wheel 2",
         "kelvctl: kde stored the wheel lines but refused part of applying the pointer settings: "
         "the session bus did not pass on the change: no session bus runs\n"},
        {"--pointer-backend=xfce pointer set double-click 3",
         "kelvctl: xfce did not store the double-click time: xfconf did not set xsettings "
         "/Net/DoubleClickTime: no session bus runs\n"},
        {"--pointer-backend=gnome pointer set double-click 3",
         GnomePointerSettings::SchemaInstalled()
             ? "kelvctl: gnome did not store the double-click time: no session bus runs for "
               "dconf\n"
             : "kelvctl: the desktop's pointer settings cannot be reached (gnome: the GSettings "
               "schema org.gnome.desktop.peripherals.mouse is not installed)\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args, env);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
    // On failure, the fake's recorded arguments are printed.
    EXPECT_FALSE(fs::exists(launched)) << ReadAll(launched);
}

TEST_F(PointerCli, SettingTheDesktopLacksIsRefusedAndTheRestWorks) {
    if (!GnomePointerSettings::SchemaInstalled())
        GTEST_SKIP() << "the GNOME schema is not installed (gsettings-desktop-schemas)";
    // GNOME has no wheel setting, so setting it is refused with status 1 and nothing is shown.
    Result r = Run("--pointer-backend=gnome pointer set wheel 4");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kelvctl: gnome has no wheel lines setting\n");
    // Double-click step 7 stores 480 ms. The listing then shows the wheel as absent on this
    // desktop.
    r = Run("--pointer-backend=gnome pointer set double-click 7");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "desktop       gnome\n"
              "speed         10 (step 6 of 10)\n"
              "double-click  480 ms (step 7 of 10)\n"
              "wheel         not on this desktop\n");
    // gsettings reads the value back from dconf, confirming it was written outside kelvctl as
    // well.
    EXPECT_EQ(testing::Run("gsettings get org.gnome.desktop.peripherals.mouse double-click"),
              "480");
}

}  // namespace
}  // namespace kelv::settings
