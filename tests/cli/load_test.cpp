// kelvctl load: a file that carries every byte a load sends is written after the mouse is
// identified, without reading its configuration; a shorter file keeps the mouse's own bytes
// past its end, so they are read first; a dry run reads and sends nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "config/file_io.h"
#include "config/profile_file.h"
#include "tests/device/test_support.h"

namespace kelv::cli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class Load : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelv-cli-load-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The file to load is the first mouse's configuration with a changed button, DPI level
        // and macro; the mouse it is loaded into holds the defaults.
        ASSERT_EQ(Run({"set", "button", "3", "middle key"}), "");
        ASSERT_EQ(Run({"set", "dpi", "2", "1600"}), "");
        ASSERT_EQ(Run({"macro", "rename", "1", "loaded"}), "");
        ASSERT_EQ(Run({"save", Path("profile.bin")}), "");
        ASSERT_EQ(Run({"reset"}), "");
        ASSERT_EQ(Run({"save", Path("defaults.bin")}), "");
        file_ = Read("profile.bin");
        defaults_ = Read("defaults.bin");
        ASSERT_EQ(file_.size(), defaults_.size());
        ASSERT_NE(file_, defaults_);
        mouse_ = Read("mouse.vm");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    Bytes Read(const std::string& name) const {
        return config::ReadFile(dir_ / name, 1 << 20).bytes;
    }
    void Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Runs kelvctl on the virtual mouse; its error output ("" when it succeeded).
    std::string Run(const std::vector<std::string>& args, const std::string& log = "") {
        std::vector<std::string> line{"--virtual-mouse=" + Path("mouse.vm")};
        if (!log.empty()) line.push_back("--virtual-log=" + Path(log));
        line.insert(line.end(), args.begin(), args.end());
        std::ostringstream out, err;
        const int status = cli::Run(line, out, err, clock_);
        return status == 0 ? err.str() : "exit " + std::to_string(status) + ": " + err.str();
    }
    // The data fetches a run's report log shows.
    int Fetches(const std::string& log) const {
        std::ifstream in(dir_ / log);
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.starts_with("<");
        return n;
    }

    // A file as saved: each section's checksum over its bytes.
    static Bytes WithChecksums(Bytes file) {
        config::ParameterSection parameter{};
        config::ProfileSection profile{};
        const auto at = [&file](std::size_t offset) {
            return file.begin() + static_cast<long>(offset);
        };
        std::copy_n(at(config::kProfileFileParameterOffset), parameter.size(), parameter.begin());
        std::copy_n(at(config::kProfileFileProfileOffset), profile.size(), profile.begin());
        config::ParameterChecksum(parameter);
        config::ProfileChecksum(profile);
        std::copy(parameter.begin(), parameter.end(), at(config::kProfileFileParameterOffset));
        std::copy(profile.begin(), profile.end(), at(config::kProfileFileProfileOffset));
        return file;
    }

    device::testing::FakeClock clock_;
    fs::path dir_;
    Bytes file_, defaults_, mouse_;
};

TEST_F(Load, WhatIsReadAndWhatTheMouseHoldsAfterwards) {
    ASSERT_EQ(Run({"info"}, "info.log"), "");
    const int identify = Fetches("info.log");
    const std::size_t whole = file_.size();
    ASSERT_TRUE(config::ProfileFileWhole(whole, config::StorageKind::I2C));
    const struct {
        const char* what;
        std::size_t length;  // of the profile file
        bool dryRun;
        bool reads;  // the configuration, beyond identifying the mouse
    } cases[] = {
        {"whole file", whole, false, false},
        {"sections only, the macro data the mouse's", config::kProfileFileHeaderSize, false, true},
        {"cut inside the profile section", 150, false, true},
        {"one byte short", whole - 1, false, true},
        {"dry run of the whole file", whole, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("mouse.vm", mouse_);
        Write("cut.bin", Bytes(file_.begin(), file_.begin() + static_cast<long>(c.length)));
        std::vector<std::string> args{"load"};
        if (c.dryRun) args.push_back("--dry-run");
        args.push_back(Path("cut.bin"));
        fs::remove(dir_ / "load.log");
        // A short file's load says on stderr how much of the mouse it left alone.
        const std::string said = Run(args, "load.log");
        const bool short_ = c.length < whole && !c.dryRun;
        EXPECT_EQ(said.starts_with("kelvctl: note: "), short_) << said;
        if (!short_) {
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(Fetches("load.log") > identify, c.reads) << Fetches("load.log");
        // The file's bytes, and past its end what the mouse held (as a save writes them).
        ASSERT_EQ(Run({"save", Path("after.bin")}), "");
        Bytes expected = c.dryRun ? defaults_ : file_;
        if (!c.dryRun)
            std::copy(defaults_.begin() + static_cast<long>(c.length), defaults_.end(),
                      expected.begin() + static_cast<long>(c.length));
        EXPECT_EQ(Read("after.bin"), WithChecksums(expected));
    }
}

TEST(ProfileFileWhole, ByStorageKind) {
    using config::StorageKind;
    const struct {
        std::size_t size;
        StorageKind storage;
        bool whole;
    } cases[] = {
        {config::kI2CProfileFileSize, StorageKind::I2C, true},
        {config::kI2CProfileFileSize - 1, StorageKind::I2C, false},
        {config::kFlashProfileFileSize, StorageKind::Flash, true},
        {config::kI2CProfileFileSize, StorageKind::Flash, false},
        {config::kFlashProfileFileSize - 1, StorageKind::Flash, false},
        // Without macro storage only the sections are sent.
        {config::kProfileFileFillOffset, StorageKind::None, true},
        {config::kProfileFileFillOffset - 1, StorageKind::None, false},
        {0, StorageKind::None, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(config::ProfileFileWhole(c.size, c.storage), c.whole)
            << c.size << " bytes, kind " << static_cast<int>(c.storage);
    }
}

}  // namespace
}  // namespace kelv::cli
