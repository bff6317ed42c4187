// kelvctl's commands that read or write a file, given a file they cannot use: one line naming
// the file and what is wrong with it, status 1, and no file changed. Each runs in a child
// process that has given up root, so that permissions count as they do for a user.
#include <fcntl.h>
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
#include "tests/device/sysfs_fixture.h"
#include "tests/device/test_support.h"
#include "tests/io/test_support.h"

namespace kelv::cli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each test gets a fresh temporary folder. Run executes kelvctl in a forked child without root and
// hands back its status and standard error. Files snapshots the folder so that a test can check
// that a failing command changed nothing.
class FileErrors : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp creates the folder with mode 0700 and replaces the XXXXXX in place, so the
        // pattern must be a writable string.
        std::string pattern = (fs::temp_directory_path() / "kelv-cli-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The child has given up root, so the folder must be open to any user; otherwise every
        // case would fail with EACCES on the folder itself rather than on the file under test.
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    }
    void TearDown() override {
        ::chmod((dir / "locked").c_str(), 0755);
        fs::remove_all(dir);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // The mode is applied after the write, so a file such as unreadable.bin with mode 0000 can
    // still be filled first.
    void Write(const std::string& name, const Bytes& bytes, mode_t mode = 0644) const {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
    }
    std::map<std::string, Bytes> Files() const {
        std::map<std::string, Bytes> all;
        // Recursive, so a file that appears in "locked" or "folder.bin" is seen. Keys are full
        // paths.
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            // A huge file by its size alone.
            if (!entry.is_symlink() && entry.is_regular_file() && entry.file_size() > (1 << 24)) {
                const std::string size = std::to_string(entry.file_size()) + " bytes";
                all[entry.path().string()] = Bytes(size.begin(), size.end());
            } else if (!entry.is_symlink() && entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                all[entry.path().string()] = Bytes(std::istreambuf_iterator<char>(in), {});
            }
        }
        return all;
    }

    // kelvctl on the in-memory virtual mouse (or, without `virtualMouse`, on the machine's
    // devices), in a child without root that a hang cannot keep; status and stderr.
    std::pair<int, std::string> Run(const std::vector<std::string>& args,
                                    const std::string& input = "/dev/null",
                                    bool virtualMouse = true) const {
        // The pipe carries the child's standard error back to the parent.
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        // The branch below runs only in the child (child == 0).
        const pid_t child = io::testing::ForkWithoutRoot();
        if (child == 0) {
            ::close(pipeFds[0]);
            // Standard input as given: opened without waiting, as a shell's redirection would.
            const int in = ::open(input.c_str(), O_RDONLY | O_NONBLOCK);
            // O_NONBLOCK lets a FIFO with no writer open without hanging. F_SETFL then clears it,
            // so later reads wait as usual. Status 97 marks a failed redirection, apart from
            // kelvctl's 0 and 1.
            if (in < 0 || ::fcntl(in, F_SETFL, 0) != 0 || ::dup2(in, 0) != 0) ::_exit(97);
            ::alarm(20);
            std::vector<std::string> line;
            // "--virtual-mouse" has no file here, which gives the in-memory mouse.
            if (virtualMouse) line.push_back("--virtual-mouse");
            line.insert(line.end(), args.begin(), args.end());
            std::ostringstream out, err;
            // A fake clock, so timeouts inside the command cost no real time.
            kelv::device::testing::FakeClock clock;
            const int status = cli::Run(line, out, err, clock);
            const std::string text = err.str();
            // Status 98 marks standard error that could not be handed back.
            if (::write(pipeFds[1], text.data(), text.size()) < 0) ::_exit(98);
            ::_exit(status);
        }
        ::close(pipeFds[1]);
        std::string err;
        char buffer[512];
        // The pipe is read to end of file before waitpid, so a child with a long message cannot
        // block on a full pipe while the parent waits.
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
        ::close(pipeFds[0]);
        int raw = 0;
        EXPECT_EQ(::waitpid(child, &raw, 0), child);
        // A child ended by a signal, such as the alarm above, yields -1, which fails every status
        // check.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err};
    }

    fs::path dir;
};

TEST_F(FileErrors, AFileThatCannotBeUsedIsNamedAndNothingChanges) {
    // 768 bytes is the size the profile error quotes as the most a profile file may have.
    const Bytes profile(768, 0xE0);
    Write("profile.bin", profile);
    // Mode 0000: the child, without root, gets EACCES on open.
    Write("unreadable.bin", profile, 0000);
    Write("readonly.bin", Bytes(10, 0x42), 0444);
    // 1 MiB, over both the 768-byte profile limit and the macro file limit the import case
    // expects.
    Write("huge.bin", Bytes(1 << 20, 0xE0));
    fs::create_directory(dir / "folder.bin");
    // create_directory applies the umask, so the mode is set explicitly.
    ASSERT_EQ(::chmod((dir / "folder.bin").c_str(), 0777), 0);  // a folder, whoever may write it
    fs::create_directory(dir / "locked");
    // 0555: nothing can be created inside, so saves into locked/ fail with EACCES, and the check
    // at the end of the loop confirms it stays empty.
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
    // The error line must hold the system's text for the errno.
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
        // The first newline must be the last character, so the message is exactly one line.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        // The full path must appear, not just the file name.
        EXPECT_NE(err.find(Path(c.file)), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_EQ(Files(), before);
        // distance from the iterator to its end counts the entries; a failed save into "locked"
        // must leave none.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locked"), {}), 0);
    }
}

// What an unfriendly or unlucky local system hands over in place of a file, a stream or a
// sysfs attribute: one line naming it, status 1, no file changed and no temporary file left.
TEST_F(FileErrors, HostileFilesAndStreamsAreRefused) {
    // FIFOs stand in for files that would block a reader that waits for a writer.
    for (const char* name : {"fifo", "sysfs-fifo"})
        ASSERT_EQ(::mkfifo(Path(name).c_str(), 0666), 0);
    fs::create_directory(dir / "folder");
    // Links to devices, to a FIFO, to nothing, and a pair that point at each other. Relative
    // targets resolve inside the folder, so loop-a and loop-b form a cycle that gives ELOOP.
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink("/dev/null", dir / "null");
    fs::create_symlink(dir / "fifo", dir / "to-fifo");
    fs::create_symlink(dir / "nothing", dir / "dangling");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    // One byte more than the 1 MiB the macro script limit allows.
    Write("script.txt", Bytes((1 << 20) + 1, '\n'));
    Write("huge.vm", Bytes{'K', 'E', 'L', 'V', 'V', 'M', '0', '1'});
    // truncate grows the file to 1 GiB without writing data, so the size check is hit without
    // filling the disk.
    ASSERT_EQ(::truncate(Path("huge.vm").c_str(), 1L << 30), 0);  // sparse: costs no disk
    const std::string notRegular = "not a regular file";
    const struct {
        std::vector<std::string> args;
        std::string why;
        // Most cases read no standard input. The two "-" cases give /dev/zero, an endless stream,
        // and a folder, which opens read-only but fails to read with EISDIR.
        std::string input = "/dev/null";
    } cases[] = {
        // The virtual mouse's state file and its report log.
        {{"--virtual-mouse=" + Path("folder"), "info"}, std::strerror(EISDIR)},
        {{"--virtual-mouse=" + Path("fifo"), "info"}, notRegular},
        {{"--virtual-mouse=" + Path("zero"), "info"}, notRegular},
        {{"--virtual-mouse=" + Path("huge.vm"), "info"}, "larger than"},
        {{"--virtual-mouse=" + Path("dangling"), "info"}, "a symbolic link to nothing"},
        {{"--virtual-mouse=" + Path("loop-a"), "info"}, std::strerror(ELOOP)},
        {{"--virtual-log=" + Path("fifo"), "info"}, "not a regular file or a terminal"},
        {{"--virtual-log=" + Path("null"), "info"}, "not a regular file or a terminal"},
        // Files written: never a device, pipe or socket, also behind a link.
        {{"save", Path("fifo")}, notRegular},
        {{"save", Path("to-fifo")}, notRegular},
        {{"save", Path("null")}, notRegular},
        {{"save", Path("dangling")}, "a symbolic link to nothing"},
        {{"save", Path("loop-a")}, std::strerror(ELOOP)},
        {{"macro", "export", "0", Path("zero")}, notRegular},
        // Files and streams read.
        {{"load", Path("fifo")}, notRegular},
        {{"show", Path("zero")}, notRegular},
        {{"macro", "import", "0", Path("to-fifo")}, notRegular},
        {{"patch", Path("fifo")}, notRegular},
        {{"macro", "set", "0", Path("fifo")}, notRegular},
        {{"macro", "set", "0", Path("script.txt")}, "larger than a macro script (1 MiB at most)"},
        {{"macro", "set", "0", "-"}, "standard input: larger than a macro script", "/dev/zero"},
        {{"macro", "set", "0", "-"},
         "standard input: " + std::string(std::strerror(EISDIR)),
         Path("folder")},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += " " + arg;
        SCOPED_TRACE(line + " <" + c.input);
        const auto before = Files();
        const auto [status, err] = Run(c.args, c.input);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_EQ(Files(), before);
        // No name containing ".kelvtmp-" may remain, so a refused write leaves no temporary file
        // behind.
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".kelvtmp-"), std::string::npos);
    }
}

// A sysfs tree whose attributes are pipes or devices: the listing says which one it could not
// read instead of waiting on it or reading without end.
TEST_F(FileErrors, HostileSysfsAttributesAreNamed) {
    // The report descriptor given to the fake hidraw node.
    const std::vector<std::uint8_t> descriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85,
                                                  0x40, 0x75, 0x08, 0x95, 0x07, 0xB1, 0x02, 0xC0};
    // Each of three attributes is replaced in turn by a FIFO and by a link to /dev/zero.
    for (const std::string attribute : {"report_descriptor", "uevent", "bcdDevice"}) {
        for (const bool pipe : {true, false}) {
            SCOPED_TRACE(attribute + (pipe ? " as a pipe" : " as /dev/zero"));
            // A fresh fixture each round, so one replaced attribute never carries over to the
            // next.
            device::testing::SysfsFixture sysfs;
            sysfs.AddNode("hidraw0", 3, 0xF731, 0x730F, "Mouse", descriptor, "0100");
            // canonical follows the class/hidraw link to the device folder. bcdDevice sits two
            // levels above it, the others inside it.
            const fs::path node =
                fs::canonical(fs::path(sysfs.Sysfs()) / "class/hidraw/hidraw0/device");
            const fs::path file = attribute == "bcdDevice"
                                      ? node.parent_path().parent_path() / attribute
                                      : node / attribute;
            // The regular file is removed first, since mkfifo and create_symlink fail on a name
            // that exists.
            fs::remove(file);
            if (pipe)
                ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
            else
                fs::create_symlink("/dev/zero", file);
            // The child without root must be able to pass through the fixture's tree.
            ASSERT_EQ(::chmod(sysfs.Root().c_str(), 0755), 0);
            const auto [status, err] =
                Run({"--sysfs-root", sysfs.Sysfs(), "--dev-root", sysfs.Dev(), "list"}, "/dev/null",
                    false);
            EXPECT_EQ(status, 1);
            // The line must name the full path under the sysfs root, ending with the attribute
            // that could not be read.
            EXPECT_TRUE(err.starts_with("kelvctl: " + sysfs.Sysfs())) << err;
            EXPECT_TRUE(err.ends_with("/" + attribute + ": not a regular file\n")) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        }
    }
}

}  // namespace
}  // namespace kelv::cli
