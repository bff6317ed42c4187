// The built kelvctl run as a process on a virtual mouse kept in a file of a folder of the test's
// own, for the end-to-end tests of its commands. KELVCTL_PATH is defined by the test's target.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kelv::cli::test {

struct Process {
    int status;
    std::string out, err;
    std::vector<std::string> log;  // the virtual mouse's report log, one report a line
};

// What a run printed, and which of its reports reached the mouse.
struct Result {
    int status = -1;
    std::string out, err;
    std::vector<std::string> writes;  // the reports sent that the run was asked to keep
};

// A command line and what it must come to: its status, the reports it sends, and part of its
// output (status 0) or of its one-line error.
struct CommandCase {
    std::string args;
    int status;
    std::vector<std::string> writes;
    std::string says;
};

class KelvctlProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvctl-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Runs kelvctl on the virtual mouse kept in "mouse.vm" (made on first use) with its report
    // log; `args` is passed to the shell. `mouse` is the option that names the mouse's file.
    Process Launch(const std::string& args, const std::string& mouse = "--virtual-mouse") {
        const std::string out = Path("out"), err = Path("err"), log = Path("log");
        std::filesystem::remove(log);
        const std::string line = std::string(KELVCTL_PATH) + " " + mouse + "=" + Path("mouse.vm") +
                                 " --virtual-log=" + log + " " + args + " >" + out + " 2>" + err;
        const int raw = std::system(line.c_str());
        Process p{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err), {}};
        std::istringstream lines(Slurp(log));
        for (std::string l; std::getline(lines, l);) p.log.push_back(l);
        return p;
    }
    // The reports of `log` that begin with `prefix` ("> 40 05 " for piece writes), without the
    // direction mark.
    static std::vector<std::string> Sent(const std::vector<std::string>& log,
                                         const std::string& prefix) {
        return Sent(log, std::vector<std::string>{prefix});
    }
    // ...with any of `prefixes`, in the order they were sent.
    static std::vector<std::string> Sent(const std::vector<std::string>& log,
                                         const std::vector<std::string>& prefixes) {
        std::vector<std::string> sent;
        for (const std::string& l : log)
            for (const std::string& prefix : prefixes)
                if (l.starts_with(prefix)) {
                    sent.push_back(l.substr(2));
                    break;
                }
        return sent;
    }
    // Launch, keeping the reports sent that begin with any of `prefixes`.
    Result RunSending(const std::string& args, const std::vector<std::string>& prefixes,
                      const std::string& mouse = "--virtual-mouse") {
        Process p = Launch(args, mouse);
        return {p.status, std::move(p.out), std::move(p.err), Sent(p.log, prefixes)};
    }
    static bool OneLine(const std::string& text) {
        return !text.empty() && text.find('\n') == text.size() - 1;
    }
    // Each case in turn, on the same mouse, keeping the reports that begin with `prefix`.
    void ExpectCases(const std::vector<CommandCase>& cases, const std::string& prefix) {
        for (const CommandCase& c : cases) {
            const Result r = RunSending(c.args, {prefix});
            EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
            EXPECT_EQ(r.writes, c.writes) << c.args;
            const std::string& said = c.status == 0 ? r.out : r.err;
            EXPECT_NE(said.find(c.says), std::string::npos) << c.args << ": " << said;
            if (c.status != 0) {
                EXPECT_TRUE(r.err.starts_with("kelvctl: ")) << r.err;
                EXPECT_TRUE(OneLine(r.err)) << "one line: " << r.err;
            }
        }
    }

    std::filesystem::path dir;
};

}  // namespace kelv::cli::test
