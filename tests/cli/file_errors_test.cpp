// kelvctl's commands that read or write a file, given a file they cannot use: one line naming
// the file and what is wrong with it, status 1, and no file changed. Each runs in a child
// process that has given up root, so that permissions count as they do for a user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "config/file_io.h"
#include "tests/device/test_support.h"

namespace kelv::cli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class FileErrors : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelv-cli-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    }
    void TearDown() override {
        ::chmod((dir / "locked").c_str(), 0755);
        fs::remove_all(dir);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const Bytes& bytes, mode_t mode = 0644) const {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
    }
    std::map<std::string, Bytes> Files() const {
        std::map<std::string, Bytes> all;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                all[entry.path().string()] = Bytes(std::istreambuf_iterator<char>(in), {});
            }
        }
        return all;
    }

    // kelvctl on the in-memory virtual mouse, in a child without root; status and stderr.
    std::pair<int, std::string> Run(const std::vector<std::string>& args) const {
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
            std::vector<std::string> line{"--virtual-mouse"};
            line.insert(line.end(), args.begin(), args.end());
            std::ostringstream out, err;
            kelv::device::testing::FakeClock clock;
            const int status = cli::Run(line, out, err, clock);
            const std::string text = err.str();
            if (::write(pipeFds[1], text.data(), text.size()) < 0) ::_exit(98);
            ::_exit(status);
        }
        ::close(pipeFds[1]);
        std::string err;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
        ::close(pipeFds[0]);
        int raw = 0;
        EXPECT_EQ(::waitpid(child, &raw, 0), child);
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err};
    }

    fs::path dir;
};

TEST_F(FileErrors, AFileThatCannotBeUsedIsNamedAndNothingChanges) {
    const Bytes profile(768, 0xE0);
    Write("profile.bin", profile);
    Write("unreadable.bin", profile, 0000);
    Write("readonly.bin", Bytes(10, 0x42), 0444);
    Write("huge.bin", Bytes(1 << 20, 0xE0));
    fs::create_directory(dir / "folder.bin");
    ASSERT_EQ(::chmod((dir / "folder.bin").c_str(), 0777), 0);  // a folder, whoever may write it
    fs::create_directory(dir / "locked");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
    const std::string denied = std::strerror(EACCES);
    const struct {
        std::vector<std::string> args;
        std::string file;  // named in the error
        std::string why;
    } cases[] = {
        // Reading: load, show, macro import, patch.
        {{"load", Path("unreadable.bin")}, "unreadable.bin", denied},
        {{"load", Path("gone.bin")}, "gone.bin", std::strerror(ENOENT)},
        {{"load", Path("folder.bin")}, "folder.bin", std::strerror(EISDIR)},
        {{"load", Path("huge.bin")}, "huge.bin", "larger than a profile file (768 bytes at most)"},
        {{"load", "--dry-run", Path("huge.bin")}, "huge.bin", "larger than a profile file"},
        {{"show", Path("unreadable.bin")}, "unreadable.bin", denied},
        {{"show", Path("huge.bin")}, "huge.bin", "larger than a profile file"},
        {{"macro", "import", "1", Path("unreadable.bin")}, "unreadable.bin", denied},
        {{"macro", "import", "--all", Path("folder.bin")}, "folder.bin", std::strerror(EISDIR)},
        {{"macro", "import", "--all", Path("huge.bin")}, "huge.bin", "larger than any macro file"},
        {{"patch", Path("unreadable.bin")}, "unreadable.bin", denied},
        {{"patch", Path("gone.bin")}, "gone.bin", std::strerror(ENOENT)},
        // Writing: save, macro export.
        {{"save", Path("readonly.bin")}, "readonly.bin", denied},
        {{"save", Path("locked/p.bin")}, "locked/p.bin", denied},
        {{"save", Path("folder.bin")}, "folder.bin", std::strerror(EISDIR)},
        {{"save", Path("none/p.bin")}, "none/p.bin", std::strerror(ENOENT)},
        {{"macro", "export", "1", Path("readonly.bin")}, "readonly.bin", denied},
        {{"macro", "export", "--all", Path("locked/all.bin")}, "locked/all.bin", denied},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += " " + arg;
        SCOPED_TRACE(line);
        const auto before = Files();
        const auto [status, err] = Run(c.args);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_NE(err.find(Path(c.file)), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locked"), {}), 0);
    }
}

}  // namespace
}  // namespace kelv::cli
