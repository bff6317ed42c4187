/*
 * Exercises WriteFileAtomic and ReadFile in a fresh temporary folder for each test. A write must
 * replace its target whole or not at all, leave no temporary file behind, and keep the target's
 * mode and any symlink to it. A read accepts only regular files and returns at most a given limit.
 * Errors read as the path, a colon and the system's text. Several cases fork a child to change
 * what only a process can change (a file-size limit, its user id, a kill at a random moment), then
 * judge the result from the child's exit code and from the folder's contents.
 */
#include "config/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace kelv::config {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
  protected:
    // The folder name carries the process id and the test's name, so concurrent runs and separate
    // tests never share a folder. A leftover folder of the same name is removed first.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kelv_file_io_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Counts every entry in the folder, temporaries included. Tests compare it with 1 to show that
    // only the target file is left.
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }

    fs::path dir;
};

// A deterministic pattern: byte i is seed + 13*i, wrapped to a byte. For example, seed 3 gives 3,
// 16, 29, ... Different seeds give different contents of the same size.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 13);
    return v;
}

TEST_F(FileIoTest, WriteThenReadGivesTheSameBytes) {
    const fs::path path = dir / "a.bin";
    // Sizes run from empty to 200000 bytes. Each round replaces the previous file at the same
    // path, and seeding by the size (cut to a byte) makes each round's contents differ.
    for (const std::size_t size : {0u, 1u, 768u, 9472u, 200000u}) {
        const auto bytes = Bytes(size, static_cast<std::uint8_t>(size));
        ASSERT_TRUE(WriteFileAtomic(path, bytes).ok);
        const ReadFileResult r = ReadFile(path);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.bytes, bytes);
    }
    EXPECT_EQ(EntryCount(), 1u);  // no temporary files left behind
}

TEST_F(FileIoTest, ErrorsCarryThePathAndTheSystemText) {
    const ReadFileResult missing = ReadFile(dir / "missing.bin");
    EXPECT_FALSE(missing.ok);
    // The whole error is exactly the path, ": " and the strerror text, with nothing else.
    EXPECT_EQ(missing.error, (dir / "missing.bin").string() + ": " + std::strerror(ENOENT));

    const ReadFileResult directory = ReadFile(dir);
    EXPECT_FALSE(directory.ok);
    EXPECT_NE(directory.error.find(std::strerror(EISDIR)), std::string::npos);

    // A missing parent folder fails with ENOENT, and the path reported is the file's, not the
    // folder's.
    const WriteFileResult noDir = WriteFileAtomic(dir / "none" / "a.bin", Bytes(4, 1));
    EXPECT_FALSE(noDir.ok);
    EXPECT_EQ(noDir.error, (dir / "none" / "a.bin").string() + ": " + std::strerror(ENOENT));
}

TEST_F(FileIoTest, ReadsRegularFilesOnlyAndAtMostTheLimit) {
    const fs::path path = dir / "big.bin";
    ASSERT_TRUE(WriteFileAtomic(path, Bytes(100000, 3)).ok);
    // Limits below, at and above the file's 100000 bytes. The read returns the first min(limit,
    // size) bytes: 65537 gives 65537 bytes, 200000 gives all 100000, and 0 gives an empty but
    // successful read.
    for (const std::size_t limit : {0u, 1u, 9472u, 65536u, 65537u, 100000u, 200000u}) {
        const ReadFileResult r = ReadFile(path, limit);
        ASSERT_TRUE(r.ok);
        const auto all = Bytes(100000, 3);
        EXPECT_EQ(r.bytes,
                  std::vector<std::uint8_t>(
                      all.begin(), all.begin() + std::min<std::size_t>(limit, all.size())));
    }
    // Opening a FIFO for reading would block until a writer appears. ReadFile must refuse it by
    // its type, with its own text rather than a system error.
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ReadFileResult pipe = ReadFile(fifo);  // must not wait for a writer
    EXPECT_FALSE(pipe.ok);
    EXPECT_EQ(pipe.error, fifo.string() + ": not a regular file");
    // /dev/zero is a character device with no end, and it is refused as well.
    EXPECT_FALSE(ReadFile("/dev/zero").ok);
}

TEST_F(FileIoTest, AFailedReplaceLeavesTheOldEntryAndNoTemporaryFile) {
    fs::create_directory(dir / "taken");
    // The target is a directory, so the final rename fails with EISDIR. The directory must
    // survive, and the temporary written beside it must be gone, leaving one entry.
    const WriteFileResult r = WriteFileAtomic(dir / "taken", Bytes(10, 1));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(std::strerror(EISDIR)), std::string::npos) << r.error;
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_EQ(EntryCount(), 1u);
}

// A write cut short by the file-size limit (as by a full disk) must not touch the old file.
TEST_F(FileIoTest, AWriteThatFailsHalfwayKeepsTheOldFile) {
    const fs::path path = dir / "profile.bin";
    const auto old = Bytes(100, 7);
    ASSERT_TRUE(WriteFileAtomic(path, old).ok);

    // Forked so that the file-size limit and the ignored signal apply only to the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If SIGXFSZ were not ignored, the child would be killed on passing the limit, instead of
        // seeing the write fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // 1000 bytes is room for the old 100-byte file but not for the 5000-byte replacement.
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const WriteFileResult r = WriteFileAtomic(path, Bytes(5000, 9));
        // The child cannot report through gtest across the fork, so it answers through its exit
        // code: 0 as expected, 1 otherwise.
        const bool expected = !r.ok && r.error.find(std::strerror(EFBIG)) != std::string::npos;
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED rules out a child killed by a signal, in which case WEXITSTATUS would mean
    // nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The old 100 bytes are still there, and the failed temporary is gone.
    EXPECT_EQ(ReadFile(path).bytes, old);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIoTest, ReplacingKeepsPermissionsAndFollowsLinks) {
    const fs::path target = dir / "real.bin";
    ASSERT_TRUE(WriteFileAtomic(target, Bytes(3, 1)).ok);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink(target, dir / "link.bin");

    // Writing through the link replaces the target's contents, not the link. The new file takes
    // the old file's 0640 instead of the process's default mode.
    ASSERT_TRUE(WriteFileAtomic(dir / "link.bin", Bytes(5, 2)).ok);
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_EQ(ReadFile(target).bytes, Bytes(5, 2));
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
    // In a world-writable folder, a temporary can be created and renamed over anything. So the
    // refusal has to come from checking the file's own write permission, and it must report
    // EACCES.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 2 means root could not be dropped, which is distinct from 1 for a wrong
        // result. The group is set before the user, because after setuid the group could no longer
        // be changed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        const WriteFileResult r = WriteFileAtomic(path, Bytes(30, 5));
        const bool expected = !r.ok && r.error == path.string() + ": " + std::strerror(EACCES);
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Mode 0444 still lets the parent read the file back, and it must hold the original 20 bytes.
    EXPECT_EQ(ReadFile(path).bytes, old);
    EXPECT_EQ(EntryCount(), 1u);
}

// A process writing a profile-sized file over and over, killed at a random moment, many
// times: the file is always the old one or one of the new ones whole, and the temporary file a
// killed writer leaves goes with the next save into the folder.
// Root reads any file: the check runs in a child that has given up root.
TEST_F(FileIoTest, AFileWithoutReadPermissionIsReportedNotRead) {
    const fs::path path = dir / "secret.bin";
    ASSERT_TRUE(WriteFileAtomic(path, Bytes(20, 4)).ok);
    // With mode 0000, only root could still read the file, and the child has given root up.
    ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        const ReadFileResult r = ReadFile(path);
        // A refused read must come back with no bytes at all, not a partial buffer.
        const bool expected =
            !r.ok && r.bytes.empty() && r.error == path.string() + ": " + std::strerror(EACCES);
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileIoTest, AWriterKilledAnywhereLeavesAWholeFileAndNoTemporaryForLong) {
    const fs::path path = dir / "profile.bin";
    // Two sizes, 768 and 9472, so a torn file would show up as a wrong length or as a mix of
    // patterns.
    const std::vector<std::vector<std::uint8_t>> versions = {Bytes(768, 1), Bytes(9472, 2),
                                                             Bytes(768, 3)};
    ASSERT_TRUE(WriteFileAtomic(path, versions[0]).ok);
    // A fixed seed, so every run kills at the same series of delays.
    std::mt19937 random(20240611);
    int caughtHalfway = 0;
    for (int round = 0; round < 150; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child alternates between versions 1 and 2 forever, since k goes 1%2+1 = 2, then
            // 2%2+1 = 1. It never returns and ends only by SIGKILL.
            for (std::size_t k = 1;; k = k % 2 + 1) WriteFileAtomic(path, versions[k]);
        }
        // A delay of 0 to 2999 microseconds, so the kill lands at varying points inside a save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        // Reaping the child first ensures it can write nothing more before the file is checked.
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);

        const ReadFileResult now = ReadFile(path);
        ASSERT_TRUE(now.ok) << now.error;
        // Whenever the kill came, the file must equal one of the three versions byte for byte.
        ASSERT_NE(std::find(versions.begin(), versions.end(), now.bytes), versions.end())
            << "torn after round " << round << ": " << now.bytes.size() << " bytes";
        // At most the temporary files of the writer just killed and of the one before it,
        // which this one's first save may not have reached.
        const std::size_t temporaries = EntryCount() - 1;
        ASSERT_LE(temporaries, 2u) << round;
        // Counts the rounds where a temporary was left. It is printed for information and never
        // asserted.
        caughtHalfway += temporaries > 0;
    }
    std::printf("%d of 150 writers were killed with their temporary file written\n", caughtHalfway);
    // One more save, made by the parent, must sweep away every dead writer's temporary, leaving
    // only the target.
    ASSERT_TRUE(WriteFileAtomic(path, versions[0]).ok);
    EXPECT_EQ(EntryCount(), 1u);
}

// Only our own temporary files of writers that are gone: not those of a writer still running,
// nor anything else that looks a little like them.
TEST_F(FileIoTest, ASaveRemovesOnlyTheTemporaryFilesOfWritersThatAreGone) {
    // A child that exits at once and is reaped leaves a pid no running process has, which stands
    // for a writer that is gone.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    // The test process's parent is running for the whole test, so its pid stands for a live
    // writer.
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"a.bin.kelvtmp-" + dead + "-0-123456", true},
        {"other.bin.kelvtmp-" + dead + "-7-1", true},
        {"a.bin.kelvtmp-" + alive + "-0-123456", false},
        {"a.bin.kelvtmp-" + dead + "-0-123456.txt", false},
        {"a.bin.kelvtmp-" + dead + "-0", false},
        {".kelvtmp-" + dead + "-0-1", false},
        {"a.bin.tmp." + dead + ".0.1", false},
        {"notes.txt", false},
    };
    // Each name is created holding one byte, before the single save of a.bin.
    for (const auto& c : cases) std::ofstream(dir / c.name) << "x";
    ASSERT_TRUE(WriteFileAtomic(dir / "a.bin", Bytes(4, 2)).ok);
    // Only the two names with the dead pid and three numeric fields are removed, whatever file
    // they belong to. A live pid, a trailing suffix, a missing field, an empty file part or
    // another separator all keep theirs.
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
}

TEST(BinExtension, AlwaysAppended) {
    // ".bin" is appended even to a name that already ends in it, in any case, and even to a name
    // that is only ".bin".
    const std::pair<const char*, const char*> cases[] = {
        {"profile", "profile.bin"},         {"profile.bin", "profile.bin.bin"},
        {"PROFILE.BIN", "PROFILE.BIN.bin"}, {"a.binx", "a.binx.bin"},
        {"dir/p.txt", "dir/p.txt.bin"},     {"/home/u/.bin", "/home/u/.bin.bin"},
    };
    for (const auto& [chosen, expected] : cases) EXPECT_EQ(WithBinExtension(chosen), expected);
}

}  // namespace
}  // namespace kelv::config
