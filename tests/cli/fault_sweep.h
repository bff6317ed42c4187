// kelvctl's commands run in-process on a virtual mouse kept in a file, over and over, each time
// with one fault given on the command line as anyone would give it: --virtual-vanish-after=N,
// --virtual-refuse=N, --virtual-garbage=N or --virtual-hang-after=N, for every N the command's
// reports reach. A command the fault hits must end with status 1 and one line on standard
// error, and leave every file but the mouse's own state as it was; a command that still
// succeeds (the mouse left or hung after its last report) must leave the mouse, the files and
// its output as the run without a fault does. A hung mouse costs one timeout: the command ends
// within the timeout and a second of the hang, on the test's clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "config/file_io.h"
#include "device/virtual_mouse.h"
#include "resources/bundle.h"
#include "tests/device/test_support.h"

namespace kelv::cli::test {

namespace fs = std::filesystem;

struct CliCase {
    const char* name;
    // The words after kelvctl; "@x" stands for the file x of the test's folder.
    std::vector<std::string> args;
    device::Layout layout = device::Layout::A;
};
inline void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.name;
}
// The case's name as a test name, which allows letters and digits only.
inline std::string CaseName(const ::testing::TestParamInfo<CliCase>& info) {
    std::string name;
    for (const char ch : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
}

struct CliResult {
    int status = 0;
    std::string out, err;
};

enum class CliFault { Vanish, Refuse, Garbage, Hang };

class CliFaultSweep : public ::testing::TestWithParam<CliCase> {
  protected:
    void SetUp() override {
        // Every run saves the mouse's state with an fsync: in memory where the machine offers
        // a folder there, so that the sweep waits for no disk.
        std::error_code ec;
        const fs::path base = ::access("/dev/shm", W_OK) == 0 && fs::is_directory("/dev/shm", ec)
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string pattern = (base / "kelv-cli-sweep-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // A mouse every command has something to work on: RGB lighting, 125 Hz, Fire Key1 on
        // button 4 and the AIM key on button 5 of profile 1, and macros on buttons: slot 1's on
        // profile 1 button 8 and slot 2's on profile 2 button 4, so that a profile section
        // written from a bad read shows.
        device::VirtualMouseOptions options;
        options.layout = GetParam().layout;
        device::VirtualMouse mouse(clock_, res::Get("KELV731xData"), options);
        mouse.Parameter()[37] = 0x03;
        mouse.Parameter()[6] &= 0xCF;
        const std::array<std::uint8_t, 8> slots{0x06, 0x11, 0x00, 0x10, 0x05, 0x02, 0x00, 0x00};
        std::copy(slots.begin(), slots.end(), mouse.Profile().begin() + 12);
        const bool paged = options.layout == device::Layout::C;
        const std::array<std::uint8_t, 4> slot1 =
            paged ? std::array<std::uint8_t, 4>{0x10, 0x41, 0x00, 0x00}
                  : std::array<std::uint8_t, 4>{0x10, 0x02, 0x98, 0x00};
        const std::array<std::uint8_t, 4> slot2 =
            paged ? std::array<std::uint8_t, 4>{0x10, 0x42, 0x00, 0x00}
                  : std::array<std::uint8_t, 4>{0x10, 0x02, 0xCA, 0x00};
        std::copy(slot1.begin(), slot1.end(), mouse.Profile().begin() + 4 * 7);
        std::copy(slot2.begin(), slot2.end(), mouse.Profile().begin() + 48 + 4 * 3);
        std::string error;
        ASSERT_TRUE(device::SaveVirtualMouse(mouse, Path("mouse.vm"), error)) << error;
        mouse_ = Bytes("mouse.vm");
        // Inputs the commands read, made by kelvctl itself; outputs that exist already.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"save", "@profile.bin"},
                                                   {"macro", "export", "1", "@one.bin"},
                                                   {"macro", "export", "--all", "@all.bin"}}) {
            const CliResult r = Run(args);
            ASSERT_EQ(r.status, 0) << r.err;
        }
        const CliResult script = Run({"macro", "show", "2"});
        ASSERT_EQ(script.status, 0) << script.err;
        Write("script.txt", std::vector<std::uint8_t>(script.out.begin(), script.out.end()));
        std::vector<std::uint8_t> patch(0x8000 + 1024, 0x11);
        std::fill(patch.begin() + 0x8000, patch.end(), 0xA5);
        Write("patch.bin", patch);
        Write("out.bin", std::vector<std::uint8_t>(100, 0x42));
        Write("mouse.vm", mouse_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::uint8_t> Bytes(const std::string& name) const {
        return config::ReadFile(dir_ / name, 1 << 20).bytes;
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Every file but the mouse's state and the report log, with its bytes.
    std::map<std::string, std::vector<std::uint8_t>> Files() const {
        std::map<std::string, std::vector<std::uint8_t>> all;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name != "mouse.vm" && name != "log") all[name] = Bytes(name);
        }
        return all;
    }

    CliResult Run(const std::vector<std::string>& args, const std::string& fault = "") {
        std::vector<std::string> line{"--virtual-mouse=" + Path("mouse.vm")};
        if (!fault.empty()) line.push_back(fault);
        for (const std::string& arg : args)
            line.push_back(arg.starts_with("@") ? Path(arg.substr(1)) : arg);
        std::ostringstream out, err;
        CliResult r;
        r.status = cli::Run(line, out, err, clock_);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    // Reports, command reports and fetches of one run without a fault, from the report log.
    std::array<int, 3> Traffic(const std::vector<std::string>& args) {
        Write("mouse.vm", mouse_);
        fs::remove(dir_ / "log");
        const CliResult r = Run(args, "--virtual-log=" + Path("log"));
        EXPECT_EQ(r.status, 0) << r.err;
        expected_.out = r.out;
        std::array<int, 3> counts{};
        std::ifstream log(dir_ / "log");
        for (std::string line; std::getline(log, line);) {
            ++counts[0];
            counts[1] += line.starts_with("> 40 ");
            counts[2] += line.starts_with("<");
        }
        fs::remove(dir_ / "log");
        return counts;
    }

    // The kind of an error line: its text with the numbers left out.
    std::string Kind(const std::string& err) const {
        std::string kind;
        for (const char ch : err.substr(0, err.find('\n'))) {
            if (ch >= '0' && ch <= '9') {
                if (kind.empty() || kind.back() != '#') kind += '#';
            } else {
                kind += ch;
            }
        }
        const std::string folder = dir_.string();
        for (std::size_t at; (at = kind.find(folder)) != std::string::npos;)
            kind.replace(at, folder.size(), "DIR");
        return kind;
    }

    // One run with the fault; returns its outcome for the table.
    std::string RunOnce(CliFault fault, int n, int reports) {
        const CliCase& c = GetParam();
        SCOPED_TRACE(std::string(c.name) + ", N = " + std::to_string(n));
        Write("mouse.vm", mouse_);
        const auto before = Files();
        const char* option = fault == CliFault::Vanish   ? "--virtual-vanish-after="
                             : fault == CliFault::Refuse ? "--virtual-refuse="
                             : fault == CliFault::Hang   ? "--virtual-hang-after="
                                                         : "--virtual-garbage=";
        clock_.sleeps.clear();
        const std::uint64_t start = clock_.now;
        const CliResult r = Run(c.args, option + std::to_string(n));
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
        // The mouse that leaves or hangs after the last report has taken every one of them.
        const bool gone = fault == CliFault::Vanish || fault == CliFault::Hang;
        const bool hit = fault == CliFault::Refuse || (gone && n < reports);
        if (hit) {
            EXPECT_EQ(r.status, 1) << r.out;
        }
        if (fault == CliFault::Hang) CheckHangCost(start, hit);
        if (gone) {
            // A mouse that left or hung is not blamed for what its missing answers would mean.
            for (const char* verdict : {"storage kind", "file type error", "did not accept"})
                EXPECT_EQ(r.err.find(verdict), std::string::npos) << r.err;
        }
        if (r.status != 0) {
            EXPECT_TRUE(r.err.starts_with("kelvctl: ")) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
            EXPECT_EQ(Files(), before) << "a file changed";
            return "exit 1, \"" + Kind(r.err) + "\"";
        }
        EXPECT_TRUE(r.err.empty()) << r.err;
        // Success means the result of a run without a fault: the mouse, every file and what
        // was printed.
        if (Bytes("mouse.vm") != expected_.mouse || Files() != expected_.files ||
            r.out != expected_.out) {
            ADD_FAILURE() << "exit 0, but the mouse, a file or the output differs from the run "
                             "without a fault";
            return "exit 0, differs from the run without a fault";
        }
        return "exit 0";
    }

    // A hang costs one timeout (the only wait of that length), and the command ends within a
    // second after it.
    void CheckHangCost(std::uint64_t start, bool hung) {
        constexpr std::uint64_t timeout = device::kDefaultTimeoutMicros;
        const auto first = std::find(clock_.sleeps.begin(), clock_.sleeps.end(), timeout);
        EXPECT_EQ(std::count(clock_.sleeps.begin(), clock_.sleeps.end(), timeout), hung ? 1 : 0);
        if (first == clock_.sleeps.end()) return;
        // The clock moves only when someone waits.
        const std::uint64_t hangStart =
            start + std::accumulate(clock_.sleeps.begin(), first, std::uint64_t{0});
        const std::uint64_t after = clock_.now - hangStart;
        EXPECT_LE(after, timeout + 1000000);
        longestAfterHang_ = std::max(longestAfterHang_, after);
    }

    void Sweep() {
        const CliCase& c = GetParam();
        // What a run without a fault leaves.
        const auto before = Files();
        const std::array<int, 3> traffic = Traffic(c.args);
        expected_.mouse = Bytes("mouse.vm");
        expected_.files = Files();
        // Outputs back as they were.
        for (const auto& [name, bytes] : before) Write(name, bytes);
        for (const auto& [name, bytes] : Files())
            if (!before.contains(name)) fs::remove(dir_ / name);
        ASSERT_GT(traffic[0], 0) << "the command talked to no mouse";

        struct Row {
            CliFault fault;
            const char* title;
            int count;
            int tried = 0;
            std::map<std::string, int> outcomes;
        };
        std::array<Row, 4> rows{{{CliFault::Vanish, "--virtual-vanish-after=N", traffic[0], 0, {}},
                                 {CliFault::Refuse, "--virtual-refuse=N", traffic[1], 0, {}},
                                 {CliFault::Garbage, "--virtual-garbage=N", traffic[2], 0, {}},
                                 {CliFault::Hang, "--virtual-hang-after=N", traffic[0], 0, {}}}};
        const char* strideText = std::getenv("KELV_FAULT_SWEEP_STRIDE");
        const int stride = std::max(1, strideText ? std::atoi(strideText) : 1);
        for (Row& row : rows) {
            for (int n = 1; n <= row.count;
                 n = n == row.count ? n + 1 : std::min(n + stride, row.count)) {
                ++row.outcomes[RunOnce(row.fault, n, traffic[0])];
                ++row.tried;
                if (::testing::Test::HasFailure()) break;
            }
        }
        std::string command = "kelvctl";
        for (const std::string& arg : c.args)
            command += " " + (arg.starts_with("@") ? arg.substr(1) : arg);
        std::string table =
            "\n| command | reports | fault | tried | outcomes |\n|---|---|---|---|---|\n";
        for (const Row& row : rows) {
            std::string outcomes;
            for (const auto& [what, times] : row.outcomes)
                outcomes += (outcomes.empty() ? "" : "; ") + std::to_string(times) + " " + what;
            if (row.fault == CliFault::Hang) {
                outcomes += "; each ended within " + std::to_string(longestAfterHang_ / 1000) +
                            " ms of the hang (bound: the 5000 ms timeout + 1000 ms)";
            }
            table += "| " + command + " | " + std::to_string(traffic[0]) + " | " + row.title +
                     " | " + std::to_string(row.tried) + " | " +
                     (outcomes.empty() ? "-" : outcomes) + " |\n";
        }
        std::printf("%s", table.c_str());
        std::fflush(stdout);
    }

  private:
    device::testing::FakeClock clock_;
    fs::path dir_;
    std::vector<std::uint8_t> mouse_;
    std::uint64_t longestAfterHang_ = 0;
    // The run without a fault: the mouse's state, every file but the log, standard output.
    struct {
        std::vector<std::uint8_t> mouse;
        std::map<std::string, std::vector<std::uint8_t>> files;
        std::string out;
    } expected_;
};

}  // namespace kelv::cli::test
