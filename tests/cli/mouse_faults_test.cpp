// kelvctl against a mouse that misbehaves: what it says, and that nothing it did not get from
// the mouse reaches the mouse or a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "config/file_io.h"
#include "tests/device/test_support.h"

namespace kelv::cli {
namespace {

namespace fs = std::filesystem;

struct Result {
    int status = 0;
    std::string out, err;
};

class MouseFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelv-mouse-faults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::uint8_t> Bytes(const std::string& name) const {
        return config::ReadFile(dir_ / name, 1 << 20).bytes;
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // kelvctl on the virtual mouse kept in mouse.vm, in the test's time; "@x" is the file x.
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), "--virtual-mouse=" + Path("mouse.vm"));
        for (std::string& arg : args)
            if (arg.starts_with("@")) arg = Path(arg.substr(1));
        std::ostringstream out, err;
        Result r;
        r.status = cli::Run(args, out, err, clock);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    device::testing::FakeClock clock;

  private:
    fs::path dir_;
};

// A mouse with macros on buttons answers noise for the first fetch of the profile section. The
// noise was taken for buttons 1 and 2 of profile 1 and written back with the macro.
TEST_F(MouseFaults, NoiseInTheProfileSectionIsNeitherTakenNorWrittenBack) {
    for (const std::vector<std::string>& setup :
         {std::vector<std::string>{"set", "button", "3", "macro:\u5149\u901fQA"},
          std::vector<std::string>{"set", "button", "6", "KB Switch Key"},
          std::vector<std::string>{"set", "button", "--profile", "2", "4",
                                   "macro:\u9152\u6876E\u95ea"}}) {
        const Result r = Run(setup);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    Write("m1.script", "00\n1 A CODE:8204\n2 A CODE:0204\n");
    const std::vector<std::uint8_t> before = Bytes("mouse.vm");

    // Fetch 18: the probe, the device-info answer, 15 of the parameter section, then this.
    const Result r = Run({"--virtual-garbage=18", "macro", "set", "0", "@m1.script"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "kelvctl: the mouse answered noise while reading the profile section; nothing was "
              "written\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Bytes("mouse.vm"), before);
}

// A mouse that stops answering costs one timeout, on the clock kelvctl is given: it is named,
// and nothing is sent to it after the request that timed out.
TEST_F(MouseFaults, AHungMouseCostsOneTimeout) {
    const struct {
        std::vector<std::string> args;
        int hangAfter;
        const char* err;
    } cases[] = {
        {{"dump"},
         40,
         "kelvctl: the mouse stopped answering while reading the profile section; nothing was "
         "written\n"},
        {{"reset"},
         20,
         "kelvctl: the mouse stopped answering while writing the parameter section; it may hold "
         "part of the old configuration and part of the new\n"},
        {{"info"},
         1,
         "kelvctl: No Device Found (f731:730f): the mouse stopped answering when it was looked "
         "for\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args{"--virtual-hang-after=" + std::to_string(c.hangAfter),
                                      "--virtual-timeout-ms=1234", "--virtual-log=" + Path("log")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::filesystem::remove(Path("log"));
        clock.sleeps.clear();
        const Result r = Run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(std::count(clock.sleeps.begin(), clock.sleeps.end(), 1234000), 1);
        std::ifstream log(Path("log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.hangAfter) + 1);
        EXPECT_TRUE(lines.back().ends_with(" timed out")) << lines.back();
    }
}

}  // namespace
}  // namespace kelv::cli
