// The single-instance socket: a second start hands over its token and ends; another user can
// neither take the name nor make the window hand over, and nobody can pile up descriptors.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "tests/io/test_support.h"

namespace kelv::app {
namespace {

namespace fs = std::filesystem;
using Claim = SingleInstance::Claim;

constexpr uid_t kOtherUser = 65534;

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelv-instance-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "kelv731x-test.socket").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the event loop until `done` holds (or a generous bound that only catches a hang).
    static void ProcessUntil(const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer check, bound;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (done()) loop.quit();
        });
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        check.start(1);
        bound.start(20000);
        if (!done()) loop.exec();
    }
    // A second start in a thread of its own, while this one serves the first.
    static Claim SecondStart(const std::string& at, const std::string& token, std::string& error) {
        std::atomic<bool> finished = false;
        Claim claim = Claim::kUnavailable;
        std::thread second([&] {
            SingleInstance instance(at);
            claim = instance.Start(token, error);
            finished = true;
        });
        ProcessUntil([&] { return finished.load(); });
        second.join();
        return claim;
    }
    // Runs `body` in a child that has become another user; its exit status.
    static int AsOtherUser(const std::function<int()>& body) {
        const pid_t child = io::testing::ForkWithoutRoot(kOtherUser);
        if (child == 0) ::_exit(body());
        int raw = 0;
        ProcessUntil([&] { return ::waitpid(child, &raw, WNOHANG) == child; });
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    static int Connect(const std::string& at) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, at.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static int OpenDescriptors() {
        return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
    }

    fs::path dir;
    std::string path;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsTokenToTheFirst) {
    SingleInstance first(path);
    std::string error;
    ASSERT_EQ(first.Start("", error), Claim::kFirst) << error;
    std::vector<std::string> tokens;
    first.OnActivate([&](const std::string& token) { tokens.push_back(token); });
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Tokens pass as given when they are plain printable text, else not at all.
    for (const std::string token : {"launcher-42_TIME1234", "", "two words", "esc\x1b[2J"})
        EXPECT_EQ(SecondStart(path, token, error), Claim::kHandedOver) << error;
    EXPECT_EQ(tokens, (std::vector<std::string>{"launcher-42_TIME1234", "", "", ""}));
}

// A socket left by a copy that crashed is not a running copy.
TEST_F(SingleInstanceTest, AStaleSocketIsReplaced) {
    {
        SingleInstance crashed(path);
        std::string error;
        ASSERT_EQ(crashed.Start("", error), Claim::kFirst);
    }
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    SingleInstance instance(path);
    std::string error;
    EXPECT_EQ(instance.Start("", error), Claim::kFirst) << error;
}

// Connections that say nothing are closed after the idle time, and no more than a handful are
// held however many arrive.
TEST_F(SingleInstanceTest, SilentConnectionsAreFewAndShortLived) {
    SingleInstance first(path, 30);
    std::string error;
    ASSERT_EQ(first.Start("", error), Claim::kFirst);
    int activations = 0;
    first.OnActivate([&](const std::string&) { ++activations; });
    std::vector<int> silent;
    for (int i = 0; i < 20; ++i) {
        const int fd = Connect(path);
        if (fd >= 0) silent.push_back(fd);
        QCoreApplication::processEvents();
    }
    EXPECT_LE(first.Pending(), SingleInstance::kMaxPending);
    ProcessUntil([&] { return first.Pending() == 0; });
    EXPECT_EQ(first.Pending(), 0);
    for (const int fd : silent) ::close(fd);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(SecondStart(path, "", error), Claim::kHandedOver) << error;
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstancePath, APrivateFolderOfThisUserOnly) {
    std::string pattern = (fs::temp_directory_path() / "kelv-tmp-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path tmp = pattern;
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    const std::string savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const fs::path own = tmp / ("kelv731x-" + std::to_string(::getuid()));

    // A runtime folder others may enter is passed over for one of our own.
    fs::create_directory(tmp / "runtime");
    ::chmod((tmp / "runtime").c_str(), 0755);
    ::setenv("XDG_RUNTIME_DIR", (tmp / "runtime").c_str(), 1);
    std::string error;
    std::string at = SingleInstance::DefaultPath(error);
    EXPECT_EQ(fs::path(at).parent_path(), own) << error;
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod((tmp / "runtime").c_str(), 0700);
    EXPECT_EQ(fs::path(SingleInstance::DefaultPath(error)).parent_path(), tmp / "runtime");

    // Our folder's name taken by a folder others may enter, or a link to one, is refused.
    ::unsetenv("XDG_RUNTIME_DIR");
    ::chmod(own.c_str(), 0755);
    EXPECT_EQ(SingleInstance::DefaultPath(error), "");
    EXPECT_EQ(error, own.string() + ": not a folder of this user's alone");
    fs::remove(own);
    fs::create_directory_symlink(tmp / "runtime", own);
    EXPECT_EQ(SingleInstance::DefaultPath(error), "");

    fs::remove_all(tmp);
    if (saved.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    if (savedTmp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
}

// Another user, given a way to the socket (a folder anyone may enter), is dropped at once:
// nothing is raised and no descriptor stays open however many times it connects; and a socket
// another user listens on is not handed anything.
TEST_F(SingleInstanceTest, AnotherUserCannotTakeOverNorPileUpDescriptors) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's side needs root to become one (CI runs as root)";
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    {
        SingleInstance first(path);
        std::string error;
        ASSERT_EQ(first.Start("", error), Claim::kFirst);
        ::chmod(path.c_str(), 0666);  // as a socket in a shared folder would be
        int activations = 0;
        first.OnActivate([&](const std::string&) { ++activations; });
        const int before = OpenDescriptors();
        const int answered = AsOtherUser([&] {
            std::vector<int> held;
            int replies = 0;
            for (int i = 0; i < 300; ++i) {
                const int fd = Connect(path);
                if (fd < 0) continue;
                held.push_back(fd);
                if (::send(fd, "activate\n", 9, MSG_NOSIGNAL) != 9) continue;
                const timeval wait{2, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
                char reply[4];
                replies += ::recv(fd, reply, sizeof reply, 0) > 0;
            }
            return replies;
        });
        QCoreApplication::processEvents();
        EXPECT_EQ(answered, 0);
        EXPECT_EQ(activations, 0);
        EXPECT_LE(OpenDescriptors(), before + SingleInstance::kMaxPending);
        EXPECT_EQ(first.Pending(), 0);
    }

    // Now the other user holds the name and listens; this start hands it nothing.
    fs::remove(path + ".lock");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = io::testing::ForkWithoutRoot(kOtherUser);
    if (holder == 0) {
        const int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
        ::flock(lock, LOCK_EX);
        ::unlink(path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::chmod(path.c_str(), 0666);
        ::listen(fd, 4);
        [[maybe_unused]] const auto n = ::write(ready[1], "r", 1);
        const int peer = ::accept(fd, nullptr, nullptr);
        char received[64] = {};
        const timeval wait{2, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::_exit(::recv(peer, received, sizeof received, 0) > 0 ? 1 : 0);
    }
    char mark;
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    SingleInstance second(path);
    std::string error;
    EXPECT_EQ(second.Start("secret-token", error), Claim::kNoAnswer);
    EXPECT_EQ(error, path + ": the socket is not this user's");
    int raw = 0;
    ASSERT_EQ(::waitpid(holder, &raw, 0), holder);
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "the other user received what this start sent";
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace kelv::app
