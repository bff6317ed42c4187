// kelvctl macro record as a program on a virtual mouse kept in a file: keys and clicks typed with
// xdotool on an Xvfb of the test's own until Escape, the script printed and stored as Save Macro
// stores it, buttons kept on their macros; a display that closes meanwhile; and the refusals
// that need no display and send nothing. The Xvfb cases skip where Xvfb or xdotool is missing,
// except in CI.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/macros/private_x_server.h"

namespace kelv::macros {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct Result {
    int status = -1;
    std::string out, err;
    int writes = 0;  // section pieces and memory writes the mouse received
};

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Recorded delays vary from run to run: a delay line where `expected` has "0 *" becomes "0 *".
Lines LikeExpected(Lines lines, const Lines& expected) {
    for (std::size_t i = 0; i < lines.size() && i < expected.size(); ++i)
        if (expected[i] == "0 *" && lines[i].starts_with("0 ")) lines[i] = "0 *";
    return lines;
}

class RecordCli : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelv-record-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The command line of kelvctl on the virtual mouse in "mouse.vm", the environment first.
    std::string Line(const std::string& env, const std::string& args) {
        return "env -u WAYLAND_DISPLAY " + env + " " + KELVCTL_PATH +
               " --virtual-mouse=" + Path("mouse.vm") + " --virtual-log=" + Path("log") + " " +
               args + " >" + Path("out") + " 2>" + Path("err");
    }
    Result Collect(int raw) {
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(Path("out")), Slurp(Path("err"))};
        for (const std::string& l : SplitLines(Slurp(Path("log"))))
            if (l.starts_with("> 40 05 ") || l.starts_with("> 40 07 ")) ++r.writes;
        fs::remove(Path("log"));
        return r;
    }
    Result Run(const std::string& env, const std::string& args) {
        return Collect(std::system(Line(env, args).c_str()));
    }
    // Starts kelvctl in the background and waits until it records.
    bool Start(const std::string& env, const std::string& args) {
        const std::string line = Line(env, args);
        fs::remove(Path("err"));  // the line awaited is this run's
        pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return Until([&] { return Slurp(Path("err")).find("Escape stops") != std::string::npos; });
    }
    // Waits for the background kelvctl to end.
    Result Finish() {
        int raw = -1;
        const bool ended = Until([&] { return waitpid(pid, &raw, WNOHANG) == pid; });
        if (!ended) return {};
        pid = -1;
        return Collect(raw);
    }
    // Polls `done` for at most ten seconds.
    template <typename Done>
    static bool Until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    std::string Show(int slot) { return Run("", "macro show " + std::to_string(slot)).out; }
    // The code of a button as `dump` prints it.
    std::string Button(int profile, int button) {
        const std::string dump = Run("", "dump").out;
        std::size_t at = dump.find("profile " + std::to_string(profile) + "\n");
        at = dump.find("button " + std::to_string(button) + " ", at);
        const std::size_t code = dump.find_first_not_of(' ', dump.find(' ', at + 7));
        return dump.substr(code, 8);
    }

    fs::path dir;
    pid_t pid = -1;
};

TEST_F(RecordCli, RefusedWithoutAnX11DisplayOrWithBadArguments) {
    const struct {
        std::string env;
        std::string args;
        std::string message;
        int status = 1;  // 2 for a line that is wrong
    } cases[] = {
        {"-u DISPLAY", "macro record 1",
         "macro record needs an X11 display, and DISPLAY is not set"},
        {"DISPLAY=:4711", "macro record 1",
         "macro record needs an X11 display with XInput 2.2: cannot open the X display :4711"},
        {"WAYLAND_DISPLAY=wayland-0", "macro record 1", "a Wayland session shows no program"},
        {"", "macro record 1 --delays fixed=0", "--delays fixed=MS takes 1 to 65535", 2},
        {"", "macro record 1 --delays some", "--delays is recorded, fixed=MS or none", 2},
        {"", "macro record x", "SLOT must be a macro slot number", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + " " + c.env);
        const Result r = Run(c.env, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("kelvctl: " + c.message)) << r.err;
        EXPECT_EQ(SplitLines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.writes, 0);
    }
}

class RecordCliOnX : public RecordCli {
  protected:
    void SetUp() override {
        RecordCli::SetUp();
        if (server.Name().empty() || !test::HaveXdotool()) {
            if (test::InCi()) FAIL() << "CI needs Xvfb and xdotool";
            GTEST_SKIP() << "no Xvfb or no xdotool";
        }
    }
    std::string Display() const { return "DISPLAY=" + server.Name(); }

    test::PrivateXServer server;
};

TEST_F(RecordCliOnX, RecordsUntilEscapeAndStoresAsSaveMacro) {
    struct Case {
        const char* delays;
        const char* before;  // xdotool, before kelvctl starts
        const char* typed;   // xdotool, while it records
        Lines lines;         // "0 *" for a recorded delay
    };
    const Case cases[] = {
        // xdotool lets go of Ctrl before C.
        {"",
         "",
         "key ctrl+c click 3",
         {"10", "1 Ctrl CODE:8101", "0 *", "1 C CODE:8206", "0 *", "2 Ctrl CODE:0101", "0 *",
          "2 C CODE:0206", "0 *", "1 RightKey CODE:00A2", "0 *", "2 RightKey CODE:0022"}},
        // The Enter that ran the command comes up during the recording: not recorded.
        {" --delays fixed=25",
         "keydown Return",
         "keyup Return key a",
         {"0125", "1 A CODE:8204", "0 25", "2 A CODE:0204"}},
        {" --delays none",
         "",
         "click 8 key b",
         {"00", "1 Backward CODE:00B0", "2 Backward CODE:0030", "1 B CODE:8205", "2 B CODE:0205"}},
    };
    // Button 5 of profile 1 runs macro 2, which moves when macro 1 changes length.
    ASSERT_EQ(Run("", "set button 5 macro:盲僧R闪").status, 0);
    const std::string macroAfter = Show(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (*c.before) {
            ASSERT_TRUE(server.Xdotool(c.before));
        }
        ASSERT_TRUE(Start(Display(), std::string("macro record 1") + c.delays))
            << Slurp(Path("err"));
        ASSERT_TRUE(server.Xdotool(c.typed));
        ASSERT_TRUE(server.Xdotool("key Escape"));
        const Result r = Finish();
        ASSERT_EQ(r.status, 0) << r.err;
        Lines out = SplitLines(r.out);
        ASSERT_EQ(out.size(), c.lines.size() + 2) << r.out;
        const std::string done = out[c.lines.size()];
        out.resize(c.lines.size());
        EXPECT_EQ(LikeExpected(out, c.lines), c.lines);
        EXPECT_TRUE(done.starts_with("macro 1 \"酒桶E闪\": " + std::to_string(c.lines.size() - 1) +
                                     " events"))
            << done;
        EXPECT_TRUE(r.out.ends_with("profile 1 button 5: \"盲僧R闪\" (" + Button(1, 5) + ")\n"))
            << r.out;
        // The mouse holds what was printed (the mode line is read back from the delays).
        const Lines shown = SplitLines(Show(1));
        EXPECT_EQ(Lines(shown.begin() + 1, shown.end()), Lines(out.begin() + 1, out.end()));
        EXPECT_EQ(Show(2), macroAfter) << "the macro after it moved intact";
    }
}

TEST_F(RecordCliOnX, TheDisplayClosingEndsItKeepingWhatWasRecorded) {
    ASSERT_TRUE(Start(Display(), "macro record 0 --delays none")) << Slurp(Path("err"));
    ASSERT_TRUE(server.Xdotool("key a"));
    server.Kill();
    const Result r = Finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("kelvctl: the X display closed during the recording"), std::string::npos)
        << r.err;
    // Whatever arrived before the display closed is stored, as printed before the line that
    // says it was.
    Lines out = SplitLines(r.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "00");
    const auto done = std::find_if(out.begin(), out.end(),
                                   [](const std::string& l) { return l.starts_with("macro 0 "); });
    ASSERT_NE(done, out.end()) << r.out;
    const Lines shown = SplitLines(Show(0));
    EXPECT_EQ(Lines(shown.begin() + 1, shown.end()), Lines(out.begin() + 1, done));
}

// A recording of the whole display must not outlive its user: without input for its timeout, when
// the program that started it ends, or when its terminal closes, it ends and stores nothing.
TEST_F(RecordCliOnX, ARecordingWithoutItsUserEndsAndStoresNothing) {
    const struct {
        const char* args;
        const char* end;  // "timeout", "parent" (killed) or a signal to kelvctl
        std::string why;
    } cases[] = {
        {" --timeout 1", "timeout", "no input for 1 s"},
        {"", "parent", "the program that started it ended"},
        {"", "HUP", "its terminal closed"},
        {"", "INT", "it was interrupted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        // kelvctl as a child of a shell of its own, which tells its process ID and waits.
        const std::string line = Line(Display(), std::string("macro record 0") + c.args);
        fs::remove(Path("err"));
        pid = fork();
        if (pid == 0) {
            const std::string shell = line + " & echo $! >" + Path("pid") + "; wait";
            execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_TRUE(Until([&] {
            return Slurp(Path("err")).find("Escape stops") != std::string::npos;
        })) << Slurp(Path("err"));
        const pid_t recorder = std::stoi(Slurp(Path("pid")));
        ASSERT_TRUE(server.Xdotool("key a"));
        const std::string end = c.end;
        if (end == "parent") {
            kill(pid, SIGKILL);
        } else if (end != "timeout") {
            kill(recorder, end == "HUP" ? SIGHUP : SIGINT);
        }
        // Ended, and reaped by whoever took it over: gone from the process table, or a zombie.
        const auto gone = [&] {
            const std::string stat = Slurp("/proc/" + std::to_string(recorder) + "/stat");
            return stat.empty() || stat.find(") Z ") != std::string::npos;
        };
        EXPECT_TRUE(Until(gone)) << "still recording";
        int raw = 0;
        waitpid(pid, &raw, 0);
        pid = -1;
        const Result r = Collect(0);
        EXPECT_EQ(
            r.err.substr(r.err.find('\n') + 1),
            "kelvctl: macro record: " + c.why + "; the recording ended and nothing was stored\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.writes, 0);
    }
}

}  // namespace
}  // namespace kelv::macros
