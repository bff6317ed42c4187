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
        std::vector<std::string> sent;
        for (const std::string& l : log)
            if (l.starts_with(prefix)) sent.push_back(l.substr(2));
        return sent;
    }

    std::filesystem::path dir;
};

}  // namespace kelv::cli::test
