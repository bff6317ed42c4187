/*
 * Checks SessionBusExists against a table of address, runtime folder and uid combinations. SetUp
 * builds a temporary folder with three subfolders: one holding a Unix socket named bus bound by
 * this process, one holding a regular file named bus, and one left empty. The cases expect any
 * non-empty address to count whatever the folder holds, and an empty address to count for nothing.
 * Without an address, only a real socket named bus, owned by the given uid, in a folder named by
 * an absolute path counts.
 */
#include "settings/desktop/session_bus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kelv::settings {
namespace {

namespace fs = std::filesystem;

class SessionBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/kelv-bus-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir + "/socket");
        fs::create_directories(dir + "/file");
        fs::create_directories(dir + "/none");
        std::ofstream(dir + "/file/bus") << "not a socket";
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = dir + "/socket/bus";
        // One byte is held back so sun_path keeps a terminating zero; the value-initialised
        // address already zeroes the rest.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        // bind creates the socket file at the path, owned by the test's own user, which is what
        // the matching case looks for.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    void TearDown() override {
        // Only the descriptor is closed here; the socket file goes with the folder's removal.
        if (fd >= 0) close(fd);
        fs::remove_all(dir);
    }
    std::string dir;
    int fd = -1;
};

TEST_F(SessionBusTest, OnlyAnAddressOrThisUsersSocketInTheRuntimeFolderCounts) {
    // The socket belongs to this uid, so passing me + 1 stands for another user owning it.
    const unsigned me = getuid();
    const std::string socketDir = dir + "/socket", fileDir = dir + "/file", noneDir = dir + "/none";
    // This names the same socket through a path relative to the working folder, and the case using
    // it expects it not to count.
    const std::string relative = fs::relative(socketDir).string();
    struct Case {
        const char* what;
        const char* address;
        const char* runtime;
        unsigned uid;
        bool exists;
    };
    const Case cases[] = {
        {"an address", "unix:path=/somewhere", nullptr, me, true},
        {"an address beside a runtime folder without a bus", "unix:abstract=x", noneDir.c_str(), me,
         true},
        {"an empty address and nothing else", "", nullptr, me, false},
        {"no address, the user's socket", nullptr, socketDir.c_str(), me, true},
        {"no address, another user's socket", nullptr, socketDir.c_str(), me + 1, false},
        {"no address, a file named bus", nullptr, fileDir.c_str(), me, false},
        {"no address, no bus", nullptr, noneDir.c_str(), me, false},
        {"no address, the socket named by a relative folder", nullptr, relative.c_str(), me, false},
        {"no address, no runtime folder", nullptr, nullptr, me, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionBusExists(c.address, c.runtime, c.uid), c.exists) << c.what;
}

}  // namespace
}  // namespace kelv::settings
