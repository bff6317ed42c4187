#include "io/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "tests/io/test_support.h"

namespace kelv::io {
namespace {

namespace fs = std::filesystem;

// Larger than any file these tests write.
constexpr std::size_t kAll = 1 << 20;

class FileIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kelv_file_io_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }

    fs::path dir;
};

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 13);
    return v;
}

TEST_F(FileIoTest, WriteThenReadGivesTheSameBytes) {
    const fs::path path = dir / "a.bin";
    for (const std::size_t size : {0u, 1u, 768u, 9472u, 200000u}) {
        const auto bytes = Bytes(size, static_cast<std::uint8_t>(size));
        ASSERT_TRUE(WriteFileAtomic(path, bytes).ok);
        const ReadFileResult r = ReadFile(path, kAll);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.bytes, bytes);
    }
    EXPECT_EQ(EntryCount(), 1u);  // no temporary files left behind
}

TEST_F(FileIoTest, ErrorsCarryThePathAndTheSystemText) {
    const ReadFileResult missing = ReadFile(dir / "missing.bin", kAll);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, (dir / "missing.bin").string() + ": " + std::strerror(ENOENT));

    const ReadFileResult directory = ReadFile(dir, kAll);
    EXPECT_FALSE(directory.ok);
    EXPECT_NE(directory.error.find(std::strerror(EISDIR)), std::string::npos);

    const WriteFileResult noDir = WriteFileAtomic(dir / "none" / "a.bin", Bytes(4, 1));
    EXPECT_FALSE(noDir.ok);
    EXPECT_EQ(noDir.error, (dir / "none" / "a.bin").string() + ": " + std::strerror(ENOENT));
}

TEST_F(FileIoTest, ReadsRegularFilesOnlyAndAtMostTheLimit) {
    const fs::path path = dir / "big.bin";
    ASSERT_TRUE(WriteFileAtomic(path, Bytes(100000, 3)).ok);
    for (const std::size_t limit : {0u, 1u, 9472u, 65536u, 65537u, 100000u, 200000u}) {
        const ReadFileResult r = ReadFile(path, limit);
        ASSERT_TRUE(r.ok);
        const auto all = Bytes(100000, 3);
        EXPECT_EQ(r.bytes,
                  std::vector<std::uint8_t>(
                      all.begin(), all.begin() + std::min<std::size_t>(limit, all.size())));
    }
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ReadFileResult pipe = ReadFile(fifo, kAll);  // must not wait for a writer
    EXPECT_FALSE(pipe.ok);
    EXPECT_EQ(pipe.error, fifo.string() + ": not a regular file");
    EXPECT_FALSE(ReadFile("/dev/zero", kAll).ok);
}

// What is not a regular file is never replaced, nor written through: also behind a link, and
// neither a link to nothing nor a loop of links. Each case leaves its entry as it was and no
// temporary file.
TEST_F(FileIoTest, OnlyARegularFileOrANewNameIsWritten) {
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
    // A device node of our own needs root; /dev/null behind a link stands in for it otherwise.
    const bool ownDevice = ::mknod((dir / "device").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    fs::create_symlink(ownDevice ? dir / "device" : fs::path("/dev/null"), dir / "to-device");
    fs::create_symlink(dir / "fifo", dir / "to-fifo");
    fs::create_symlink("folder", dir / "to-folder");
    fs::create_symlink(dir / "nothing", dir / "dangling");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const std::string notRegular = "not a regular file";
    const struct {
        std::string name;
        std::string why;
    } cases[] = {
        {"folder", std::strerror(EISDIR)},
        {"fifo", notRegular},
        {"socket", notRegular},
        {ownDevice ? "device" : "to-device", notRegular},
        {"to-device", notRegular},
        {"to-fifo", notRegular},
        {"to-folder", std::strerror(EISDIR)},
        {"dangling", "a symbolic link to nothing"},
        {"loop-a", std::strerror(ELOOP)},
    };
    const auto entries = [&] {
        std::map<std::string, std::pair<fs::file_type, std::string>> all;
        for (const auto& e : fs::directory_iterator(dir)) {
            const auto type = fs::symlink_status(e.path()).type();
            all[e.path().filename()] = {
                type, type == fs::file_type::symlink ? fs::read_symlink(e.path()).string() : ""};
        }
        return all;
    };
    const auto before = entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WriteFileResult r = WriteFileAtomic(dir / c.name, Bytes(10, 1));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, (dir / c.name).string() + ": " + c.why);
        EXPECT_EQ(entries(), before);
    }
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// Standard input may be a pipe: read up to the limit, which tells a longer stream from one that
// fits without reading it all.
TEST_F(FileIoTest, AStreamIsReadUpToTheLimit) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const auto bytes = Bytes(5000, 6);
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), 5000);
    ::close(fds[1]);
    const ReadFileResult some = ReadStream(fds[0], "standard input", 4097);
    ASSERT_TRUE(some.ok) << some.error;
    EXPECT_EQ(some.bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4097));
    const ReadFileResult rest = ReadStream(fds[0], "standard input", kAll);
    EXPECT_EQ(rest.bytes.size(), 5000u - 4097u);
    ::close(fds[0]);

    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    const ReadFileResult r = ReadStream(folder, "standard input", kAll);
    ::close(folder);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::string("standard input: ") + std::strerror(EISDIR));
}

// A report log is a regular file, made if missing, or a terminal; a pipe without a reader must
// not hang its open.
TEST_F(FileIoTest, ALogIsAppendedToARegularFileOnly) {
    std::string error;
    const int fd = OpenAppendLog(dir / "log", error);
    ASSERT_GE(fd, 0) << error;
    ::close(fd);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    for (const fs::path& refused : {dir / "fifo", dir / "folder", fs::path("/dev/null")}) {
        EXPECT_EQ(OpenAppendLog(refused, error), -1) << refused;
        EXPECT_EQ(error, refused.string() + ": not a regular file or a terminal");
    }
}

// A name as long as a folder takes still gets a temporary file beside it.
TEST_F(FileIoTest, ALongNameIsWrittenToo) {
    const fs::path path = dir / std::string(NAME_MAX, 'n');
    ASSERT_TRUE(WriteFileAtomic(path, Bytes(9, 2)).ok);
    EXPECT_EQ(ReadFile(path, kAll).bytes, Bytes(9, 2));
    EXPECT_EQ(EntryCount(), 1u);
}

// A write cut short by the file-size limit (as by a full disk) must not touch the old file.
TEST_F(FileIoTest, AWriteThatFailsHalfwayKeepsTheOldFile) {
    const fs::path path = dir / "profile.bin";
    const auto old = Bytes(100, 7);
    ASSERT_TRUE(WriteFileAtomic(path, old).ok);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const WriteFileResult r = WriteFileAtomic(path, Bytes(5000, 9));
        const bool expected = !r.ok && r.error.find(std::strerror(EFBIG)) != std::string::npos;
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(path, kAll).bytes, old);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIoTest, ReplacingKeepsPermissionsAndFollowsLinks) {
    const fs::path target = dir / "real.bin";
    ASSERT_TRUE(WriteFileAtomic(target, Bytes(3, 1)).ok);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink(target, dir / "link.bin");

    ASSERT_TRUE(WriteFileAtomic(dir / "link.bin", Bytes(5, 2)).ok);
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_EQ(ReadFile(target, kAll).bytes, Bytes(5, 2));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The folder lets anyone create files, so only the file's own mode can stop the rename. Root
// may write any file: the check then runs in a child that has given up root.
TEST_F(FileIoTest, AFileWithoutWritePermissionIsNotReplaced) {
    const fs::path path = dir / "locked.bin";
    const auto old = Bytes(20, 4);
    ASSERT_TRUE(WriteFileAtomic(path, old).ok);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);

    EXPECT_EQ(testing::ExitStatusWithoutRoot([&] {
                  const WriteFileResult r = WriteFileAtomic(path, Bytes(30, 5));
                  return !r.ok && r.error == path.string() + ": " + std::strerror(EACCES) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(ReadFile(path, kAll).bytes, old);
    EXPECT_EQ(EntryCount(), 1u);
}

// Root reads any file: the check runs in a child that has given up root.
TEST_F(FileIoTest, AFileWithoutReadPermissionIsReportedNotRead) {
    const fs::path path = dir / "secret.bin";
    ASSERT_TRUE(WriteFileAtomic(path, Bytes(20, 4)).ok);
    ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
    EXPECT_EQ(testing::ExitStatusWithoutRoot([&] {
                  const ReadFileResult r = ReadFile(path, kAll);
                  return !r.ok && r.bytes.empty() &&
                                 r.error == path.string() + ": " + std::strerror(EACCES)
                             ? 0
                             : 1;
              }),
              0);
}

// A process writing a profile-sized file over and over, killed at a random moment, many
// times: the file is always the old one or one of the new ones whole, and the temporary file a
// killed writer leaves goes with the next save into the folder.
TEST_F(FileIoTest, AWriterKilledAnywhereLeavesAWholeFileAndNoTemporaryForLong) {
    const fs::path path = dir / "profile.bin";
    const std::vector<std::vector<std::uint8_t>> versions = {Bytes(768, 1), Bytes(9472, 2),
                                                             Bytes(768, 3)};
    ASSERT_TRUE(WriteFileAtomic(path, versions[0]).ok);
    std::mt19937 random(20240611);
    int caughtHalfway = 0;
    for (int round = 0; round < 150; ++round) {
        // The writer tells after each save, so the kill lands after none to three of them and
        // somewhere in the next, with no waiting on a clock.
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(saved[0]);
            for (std::size_t k = 1;; k = k % 2 + 1) {
                WriteFileAtomic(path, versions[k]);
                [[maybe_unused]] const auto n = ::write(saved[1], "s", 1);
            }
        }
        ::close(saved[1]);
        char mark;
        for (unsigned saves = random() % 4; saves > 0; --saves)
            ASSERT_EQ(::read(saved[0], &mark, 1), 1);
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        ::close(saved[0]);

        const ReadFileResult now = ReadFile(path, kAll);
        ASSERT_TRUE(now.ok) << now.error;
        ASSERT_NE(std::find(versions.begin(), versions.end(), now.bytes), versions.end())
            << "torn after round " << round << ": " << now.bytes.size() << " bytes";
        // At most the temporary files of the writer just killed and of the one before it,
        // which this one's first save may not have reached.
        const std::size_t temporaries = EntryCount() - 1;
        ASSERT_LE(temporaries, 2u) << round;
        caughtHalfway += temporaries > 0;
    }
    std::printf("%d of 150 writers were killed with their temporary file written\n", caughtHalfway);
    ASSERT_TRUE(WriteFileAtomic(path, versions[0]).ok);
    EXPECT_EQ(EntryCount(), 1u);
}

// Only our own temporary files of writers that are gone: not those of a writer still running,
// nor anything else that looks a little like them.
TEST_F(FileIoTest, ASaveRemovesOnlyTheTemporaryFilesOfWritersThatAreGone) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"a.bin.kelvtmp-" + dead + "-0-123456", true},
        {"other.bin.kelvtmp-" + dead + "-7-1", true},
        {"a.bin.kelvtmp-" + alive + "-0-123456", false},
        {"a.bin.kelvtmp-" + dead + "-0-123456.txt", false},
        {"a.bin.kelvtmp-" + dead + "-0", true},
        {"a.bin.kelvtmp-" + dead, false},
        {".kelvtmp-" + dead + "-0-1", false},
        {"a.bin.tmp." + dead + ".0.1", false},
        {"notes.txt", false},
    };
    for (const auto& c : cases) std::ofstream(dir / c.name) << "x";
    ASSERT_TRUE(WriteFileAtomic(dir / "a.bin", Bytes(4, 2)).ok);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
}

}  // namespace
}  // namespace kelv::io
