// What the window decides before Qt starts: the command line, the language of the locale, the
// display it needs and a scale that fits the screen.
#include "app/launch.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelv::app {
namespace {

// An environment of the given variables only.
Environment EnvOf(const std::map<std::string, std::string>& vars) {
    // The lambda copies the map, so each pointer it returns stays valid as long as the Environment
    // does. A missing name gives nullptr, while a name set to "" gives an empty string; this is
    // how the tables tell an unset variable from an empty one.
    return [vars](const char* name) -> const char* {
        const auto found = vars.find(name);
        return found == vars.end() ? nullptr : found->second.c_str();
    };
}

// Labels a failing case with its arguments joined by single spaces, e.g. {"--language", "3"} gives
// "--language 3"; no arguments give "".
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

TEST(CommandLine, Options) {
    // The fields after error have defaults, so short rows expect layout A, no pointer backend and
    // no Qt options.
    struct Case {
        std::vector<std::string> args;
        std::optional<int> language;
        bool virtualMouse;
        std::string file;
        bool error;
        char layout = 'A';
        std::optional<settings::PointerBackendKind> pointer = std::nullopt;
        std::vector<std::string> qt = {};
    };
    using P = settings::PointerBackendKind;
    // On rows marked as errors only status 2 is checked. --language takes 1 to 3 in either
    // spelling, and "--" and stray words are refused. A lower-case layout letter is taken ('c'
    // gives C), but --virtual-layout needs --virtual-mouse and refuses D. --pointer-backend
    // accepts kde and None, and refuses plasma, an empty value and a missing one.
    const Case cases[] = {
        {{}, std::nullopt, false, "", false},
        {{"--language", "3"}, 3, false, "", false},
        {{"--language=2", "--virtual-mouse"}, 2, true, "", false},
        {{"--virtual-mouse=/tmp/m.bin"}, std::nullopt, true, "/tmp/m.bin", false},
        {{"--language", "4"}, std::nullopt, false, "", true},
        {{"--language", "0"}, std::nullopt, false, "", true},
        {{"--language", "x"}, std::nullopt, false, "", true},
        {{"--language"}, std::nullopt, false, "", true},
        {{"--virtual-mouse="}, std::nullopt, true, "", true},
        {{"--frobnicate"}, std::nullopt, false, "", true},
        {{"--bogus=1", "--language=1"}, std::nullopt, false, "", true},
        {{"stray"}, std::nullopt, false, "", true},
        {{"--", "--language=1"}, std::nullopt, false, "", true},
        {{"--virtual-mouse", "--virtual-layout=c"}, std::nullopt, true, "", false, 'C'},
        {{"--virtual-layout=B"}, std::nullopt, false, "", true},
        {{"--virtual-mouse", "--virtual-layout=D"}, std::nullopt, true, "", true},
        {{"--pointer-backend=kde"}, std::nullopt, false, "", false, 'A', P::Kde},
        {{"--pointer-backend", "None", "--language=3"}, 3, false, "", false, 'A', P::None},
        {{"--pointer-backend=plasma"}, std::nullopt, false, "", true},
        {{"--pointer-backend="}, std::nullopt, false, "", true},
        {{"--pointer-backend"}, std::nullopt, false, "", true},
        // Qt's own options go to Qt, with their values, in either spelling.
        {{"-platform", "offscreen", "--language", "1", "--reverse"},
         1,
         false,
         "",
         false,
         'A',
         std::nullopt,
         {"-platform", "offscreen", "--reverse"}},
        {{"-style"}, std::nullopt, false, "", true},
        {{"-platformx", "y"}, std::nullopt, false, "", true},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        const std::string what = Joined(c.args);
        // Every usage error must give status 2, and every accepted line must give no status at
        // all.
        EXPECT_EQ(line.exitStatus, c.error ? std::optional<int>(2) : std::nullopt) << what;
        if (c.error) continue;
        const AppOptions& o = line.options;
        EXPECT_EQ(o.language, c.language) << what;
        EXPECT_EQ(o.virtualMouse.enabled, c.virtualMouse) << what;
        EXPECT_EQ(o.virtualMouse.file, c.file) << what;
        // A layout that was never given reads as A, and LayoutName must turn it into the single
        // letter the row expects.
        EXPECT_EQ(LayoutName(o.virtualMouse.layout.value_or(device::Layout::A)),
                  std::string(1, c.layout))
            << what;
        EXPECT_EQ(o.pointerBackend, c.pointer) << what;
        // Qt's options must keep their given order and their values, with the application's own
        // options (here --language 1) taken out.
        EXPECT_EQ(o.qtOptions, c.qt) << what;
    }
}

// -v counts, as kelvctl's does; --log takes a file.
TEST(CommandLine, VerbosityAndReportLog) {
    // Each -v, each letter of -vv and each --verbose adds one, so "--verbose -v" reaches 2.
    const struct {
        std::vector<std::string> args;
        int verbosity;
        std::string log;
    } cases[] = {
        {{}, 0, ""},
        {{"-v"}, 1, ""},
        {{"-vv"}, 2, ""},
        {{"--verbose", "-v", "--log", "r.log"}, 2, "r.log"},
        {{"--log=r.log"}, 0, "r.log"},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        // The parser's error text follows the arguments, so a refusal shows why.
        EXPECT_FALSE(line.exitStatus) << Joined(c.args) << line.err;
        EXPECT_EQ(line.options.verbosity, c.verbosity) << Joined(c.args);
        EXPECT_EQ(line.options.logFile, c.log) << Joined(c.args);
    }
    // A --log with no file and a value given to --verbose are both usage errors.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--log"}, std::vector<std::string>{"--verbose=2"}}) {
        const CommandLine line = ParseCommandLine(wrong);
        ASSERT_TRUE(line.exitStatus) << Joined(wrong);
        EXPECT_EQ(*line.exitStatus, 2) << Joined(wrong);
    }
}

// Help and version end the run on stdout; a usage error is one line on stderr, status 2, which
// names what was wrong and shows no control character it was given.
// --device is kept as given: which mice there are is seen only once the window starts.
TEST(CommandLine, TheMouseChosen) {
    const struct {
        std::vector<std::string> args;
        std::string device;
    } cases[] = {
        {{}, ""},
        {{"--device", "2"}, "2"},
        {{"--device=/dev/hidraw3"}, "/dev/hidraw3"},
        {{"--virtual-mouse", "--device", "1"}, "1"},
    };
    // The device text must come back exactly as typed, whether an index or a path, with or without
    // --virtual-mouse.
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_FALSE(line.exitStatus) << Joined(c.args) << line.err;
        EXPECT_EQ(line.options.device, c.device) << Joined(c.args);
    }
    const CommandLine missing = ParseCommandLine(std::vector<std::string>{"--device"});
    ASSERT_TRUE(missing.exitStatus);
    EXPECT_EQ(*missing.exitStatus, 2);
}

TEST(CommandLine, WhatEndsTheRun) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // part of stdout
        std::string err;  // part of stderr
    };
    // An empty out or err matches anything, because find of an empty string returns 0. -h followed
    // by an unknown option still shows the help with status 0. In the last row the newline and the
    // escape character each show as '?'.
    const Case cases[] = {
        {{"--help"}, 0, "--language N", ""},
        {{"-h", "--bogus"}, 0, "--virtual-mouse", ""},
        {{"--version"}, 0, "kelv731x ", ""},
        {{"-V"}, 0, "kelv731x ", ""},
        {{"--bogus"}, 2, "", "kelv731x: unknown option '--bogus' (see kelv731x --help)"},
        {{"--language", "4"}, 2, "", "kelv731x: --language: Value 4 not in range 1 to 3"},
        {{"--virtual-layout=B"}, 2, "", "--virtual-layout needs --virtual-mouse"},
        {{"--x\n\x1b[2J"}, 2, "", "unknown option '--x??[2J'"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        const std::string what = Joined(c.args);
        ASSERT_TRUE(line.exitStatus) << what;
        EXPECT_EQ(*line.exitStatus, c.status) << what;
        EXPECT_NE(line.out.find(c.out), std::string::npos) << what << ": " << line.out;
        EXPECT_NE(line.err.find(c.err), std::string::npos) << what << ": " << line.err;
        // On a usage error nothing goes to stdout, and the only newline in stderr is its last
        // character, so the message is exactly one line.
        if (c.status != 0) {
            EXPECT_TRUE(line.out.empty()) << what;
            EXPECT_EQ(line.err.find('\n'), line.err.size() - 1) << what << ": " << line.err;
        } else {
            EXPECT_TRUE(line.err.empty()) << what;
        }
    }
    // The help says where the language comes from.
    EXPECT_NE(ParseCommandLine(std::vector<std::string>{"--help"}).out.find("LC_MESSAGES"),
              std::string::npos);
}

TEST(Locale, TheLanguageToStartIn) {
    struct Case {
        std::map<std::string, std::string> env;
        int language;
    };
    // Simplified Chinese (1) comes from zh alone or with CN, SG or only an encoding. Traditional
    // (2) comes from TW, HK, MO or Hant, in any letter case. Anything else gives 3, including
    // zhx_CN, C and no locale at all. LC_CTYPE is never read, and an empty LC_ALL or LC_MESSAGES
    // is passed over.
    const Case cases[] = {
        {{{"LANG", "zh_CN.UTF-8"}}, 1},
        {{{"LANG", "zh_SG"}}, 1},
        {{{"LANG", "zh"}}, 1},
        {{{"LANG", "zh.GB18030"}}, 1},
        {{{"LANG", "zh_TW.UTF-8"}}, 2},
        {{{"LANG", "zh_HK.Big5-HKSCS"}}, 2},
        {{{"LANG", "zh_MO@euro"}}, 2},
        {{{"LANG", "zh-Hant-HK"}}, 2},
        {{{"LANG", "ZH_tw"}}, 2},
        {{{"LANG", "en_US.UTF-8"}}, 3},
        {{{"LANG", "ja_JP.UTF-8"}}, 3},
        {{{"LANG", "zhx_CN"}}, 3},
        {{{"LANG", "C.UTF-8"}}, 3},
        {{}, 3},
        // The first set and non-empty of LC_ALL, LC_MESSAGES, LANG decides.
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "zh_TW"}}, 3},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "zh_TW.UTF-8"}, {"LANG", "en_US"}}, 2},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "zh_CN.UTF-8"}}, 1},
        {{{"LC_CTYPE", "zh_CN.UTF-8"}, {"LANG", "en_US"}}, 3},
    };
    for (const Case& c : cases) {
        std::string what;
        // The label lists the variables in the map's alphabetical order.
        for (const auto& [name, value] : c.env) what += name + "=" + value + " ";
        EXPECT_EQ(StartLanguage(AppOptions{}, EnvOf(c.env)), c.language) << what;
    }
    // --language wins over the locale.
    AppOptions chosen;
    chosen.language = 1;
    EXPECT_EQ(StartLanguage(chosen, EnvOf({{"LANG", "en_US.UTF-8"}})), 1);
}

TEST(Display, WhatTheEnvironmentShowsForCertain) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        bool problem;
    };
    // An empty DISPLAY or WAYLAND_DISPLAY counts as none, and -display alone is enough. When xcb
    // is asked for, even as xcb:nograb, only DISPLAY will do. Offscreen and a ';' list raise no
    // problem. -platform outranks QT_QPA_PLATFORM both ways.
    const Case cases[] = {
        {{}, {}, true},
        {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, true},
        {{}, {{"DISPLAY", ":0"}}, false},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{"-display", ":1"}, {}, false},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "xcb:nograb"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}}, false},
        // Platforms that need no display, or that Qt itself must try.
        {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
        {{"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "xcb"}}, false},
        {{"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        ASSERT_FALSE(line.exitStatus);
        std::string what = Joined(c.args);
        for (const auto& [name, value] : c.env) what += " " + name + "=" + value;
        const std::string problem = DisplayProblem(line.options, EnvOf(c.env));
        EXPECT_EQ(!problem.empty(), c.problem) << what << ": " << problem;
        // The problem text must fit on one line.
        EXPECT_EQ(problem.find('\n'), std::string::npos) << what;
    }
}

TEST(Scale, TheLargestUpToTheRequestedOneThatFits) {
    struct Case {
        double requested;
        int areaW, areaH;
        double fits;
    };
    // The design is 800 x 600. The result is the smallest of the request, width / 800 and height /
    // 600, cut down to thousandths: 1199 / 800 = 1.49875 gives 1.498. A width of zero or less
    // returns the request unchanged.
    const Case cases[] = {
        {2.0, 1280, 800, 1.333},   // 800 / 600, rounded down
        {2.0, 1920, 1080, 1.8},    // 1080 / 600
        {2.0, 3840, 2160, 2.0},    // fits as asked
        {1.0, 1280, 1024, 1.0},    // no larger than asked
        {1.0, 640, 480, 0.8},      // a small screen shrinks it
        {1.5, 1199, 2000, 1.498},  // the width decides
        {2.0, 0, 800, 2.0},        // no screen size known
        {2.0, -5, -5, 2.0},
    };
    for (const Case& c : cases) {
        const double fit = FittingScale(c.requested, c.areaW, c.areaH, 800, 600);
        EXPECT_DOUBLE_EQ(fit, c.fits) << c.requested << " " << c.areaW << "x" << c.areaH;
        // When the area is known, the scaled design must fit it, with half a pixel allowed: 800 x
        // 1.498 = 1198.4 against 1199.
        if (c.areaW > 0) {
            EXPECT_LE(800 * fit, c.areaW + 0.5);
            EXPECT_LE(600 * fit, c.areaH + 0.5);
        }
    }
}

}  // namespace
}  // namespace kelv::app
