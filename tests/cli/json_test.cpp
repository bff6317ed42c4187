// The reading commands' --json: each parses, carries the format version and says what the
// command's text or dump --json says.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/device/test_support.h"

namespace kelv::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Output {
    int status;
    std::string out, err;
};

// Runs kelvctl in-process with a new FakeClock for each call, so no real time passes and no sleep
// carries over from one run to the next.
Output RunLine(std::vector<std::string> args) {
    std::ostringstream out, err;
    device::testing::FakeClock clock;
    const int status = Run(args, out, err, clock);
    return {status, out.str(), err.str()};
}

// Runs a line that must succeed and parses its standard output without exceptions. A bad document
// becomes a discarded value that fails the check instead of throwing. A missing "format" key reads
// as 0, so it fails the version check too.
json Parsed(const std::vector<std::string>& args) {
    const Output r = RunLine(args);
    EXPECT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << r.out;
    EXPECT_EQ(doc.value("format", 0), 1) << r.out;
    return doc;
}

// Lines of `text` that start with two spaces, without them: the listings' items.
std::vector<std::string> Items(const std::string& text, std::size_t from, std::size_t to) {
    std::vector<std::string> items;
    // When `to` is npos, to - from is huge and substr stops at the text's end. This is how a
    // missing "A macro stored" heading takes the rest of the output.
    std::istringstream lines(text.substr(from, to - from));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  ")) items.push_back(line.substr(2));
    return items;
}

class Json : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so each test gets a folder of its own, and
        // TearDown removes it with everything in it.
        std::string pattern = (fs::temp_directory_path() / "kelvctl-json-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The layouts of this build's I2C storage; layout C needs a Flash build.
TEST_F(Json, MacroCommandsAgreeWithDump) {
    // Each layout gets its own mouse file. The layout option is given only to the dump run, which
    // makes the file; the macro runs read the same file.
    for (const char* layout : {"A", "B"}) {
        SCOPED_TRACE(layout);
        const std::string vm = "--virtual-mouse=" + (dir / (std::string(layout) + ".vm")).string();
        const std::string shape = std::string("--virtual-layout=") + layout;
        const json dump = Parsed({vm, shape, "dump", "--json"});
        const json list = Parsed({vm, "macro", "list", "--json"});
        EXPECT_EQ(list.at("layout"), dump.at("layout"));
        EXPECT_EQ(list.at("storage"), dump.at("storage"));
        EXPECT_GT(list.at("bytesUsed"), 0);
        EXPECT_GT(list.at("bytesTotal"), list.at("bytesUsed"));
        ASSERT_EQ(list.at("macros").size(), dump.at("macros").size());
        ASSERT_FALSE(list.at("macros").empty());
        for (std::size_t i = 0; i < list.at("macros").size(); ++i) {
            // A list entry is the dump entry without its script, so the copy drops that key before
            // comparing.
            json expected = dump.at("macros")[i];
            expected.erase("script");
            EXPECT_EQ(list.at("macros")[i], expected);
        }
        // The first macro with events: show gives its name and dump's script lines.
        for (const json& macro : dump.at("macros")) {
            if (macro.at("script").empty()) continue;
            // The slot is passed as a command-line word, so the number is turned into text first.
            const std::string slot = std::to_string(macro.at("slot").get<int>());
            const json show = Parsed({vm, "macro", "show", "--json", slot});
            EXPECT_EQ(show.at("slot"), macro.at("slot"));
            EXPECT_EQ(show.at("name"), macro.at("name"));
            EXPECT_EQ(show.at("script"), macro.at("script"));
            // Only the first macro with a non-empty script is checked.
            break;
        }
    }
}

TEST_F(Json, ShowOfASavedFileIsDumpFromAFile) {
    const std::string vm = "--virtual-mouse=" + (dir / "m.vm").string();
    const std::string file = (dir / "p.bin").string();
    ASSERT_EQ(RunLine({vm, "save", file}).status, 0);
    json dump = Parsed({vm, "dump", "--json"});
    // Show reads the saved file with no mouse. Its document must equal dump's in every key except
    // "source", which says "file".
    const json show = Parsed({"show", "--json", file});
    dump["source"] = "file";
    EXPECT_EQ(show, dump);
}

TEST_F(Json, FunctionsListsWhatTheTextLists) {
    const Output text = RunLine({"functions"});
    ASSERT_EQ(text.status, 0);
    const json doc = Parsed({"functions", "--json"});
    // The text has two indented listings: the functions before the "Key combinations" heading, and
    // the combination keys between it and "A macro stored".
    const std::size_t combinations = text.out.find("Key combinations");
    ASSERT_NE(combinations, std::string::npos);
    EXPECT_EQ(doc.at("functions"), json(Items(text.out, 0, combinations)));
    EXPECT_EQ(doc.at("combinationKeys"),
              json(Items(text.out, combinations, text.out.find("A macro stored"))));
    EXPECT_EQ(doc.at("modifiers"), json({"Ctrl", "Shift", "Alt", "Win"}));
    // Every name is one set button takes.
    for (const std::string& name : {doc.at("functions")[0].get<std::string>(),
                                    "Ctrl+" + doc.at("combinationKeys")[0].get<std::string>()}) {
        // Each run makes its own bare virtual mouse, so the two names don't affect each other.
        const Output set = RunLine({"--virtual-mouse", "set", "button", "4", name});
        EXPECT_EQ(set.status, 0) << name << ": " << set.err;
    }
}

// The desktop's values from KDE's files in a folder of the test's own.
TEST_F(Json, PointerShowsEachSettingWithItsStep) {
    std::ofstream(dir / "kdeglobals") << "[KDE]\nWheelScrollLines=5\nDoubleClickInterval=401\n";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The old value is copied because the pointer getenv returns may not stay valid after setenv.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // Both runs happen while the variable points at the test folder. It is restored before any
    // ASSERT that could end the test early and leave it set.
    const json kde = Parsed({"--pointer-backend=kde", "pointer", "--json"});
    const json none = Parsed({"--pointer-backend=none", "pointer", "--json"});
    if (old) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }

    EXPECT_EQ(kde.at("desktop"), "kde");
    EXPECT_EQ(kde.at("reachable"), true);
    const json& settings = kde.at("settings");
    ASSERT_EQ(settings.size(), 3u);
    const struct {
        const char* setting;
        json value, step;
    } rows[] = {
        {"speed", 10, 6},
        {"double-click", 401, nullptr},  // between two steps of the bar
        {"wheel", 5, 5},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].setting);
        EXPECT_EQ(settings[i].at("setting"), rows[i].setting);
        EXPECT_EQ(settings[i].at("supported"), true);
        EXPECT_EQ(settings[i].at("value"), rows[i].value);
        EXPECT_EQ(settings[i].at("step"), rows[i].step);
    }

    // With no desktop backend, nothing is reachable, and each setting reports unsupported with
    // null value and step.
    EXPECT_EQ(none.at("desktop"), "none");
    EXPECT_EQ(none.at("reachable"), false);
    for (const json& setting : none.at("settings")) {
        EXPECT_EQ(setting.at("supported"), false);
        EXPECT_TRUE(setting.at("value").is_null());
        EXPECT_TRUE(setting.at("step").is_null());
    }
}

// What fails prints no half document on standard output.
TEST_F(Json, AFailureIsOneLineAndNoJson) {
    // Status 2 is a wrong command line (a slot that isn't a number). Status 1 is a failure of what
    // the line names: an empty slot, a vanishing mouse or a missing file.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--virtual-mouse", "macro", "show", "--json", "99"}, 1},
        {{"--virtual-mouse", "macro", "show", "--json", "x"}, 2},
        {{"--virtual-mouse", "--virtual-vanish-after=3", "macro", "list", "--json"}, 1},
        {{"show", "--json", "/nonexistent/p.bin"}, 1},
    };
    for (const auto& c : cases) {
        const Output r = RunLine(c.args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        // The error must hold one line break, and it must be its last character.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
    }
}

}  // namespace
}  // namespace kelv::cli
