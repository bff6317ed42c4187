// The window as a program: what it is handed in place of its virtual mouse's state file or report
// log, standard output that cannot be written, and a second start. Each run has a runtime folder
// of its own, so that no other copy on the machine takes part.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace kelv::app {
namespace {

namespace fs = std::filesystem;

class WindowProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelv-window-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directory(dir / "runtime");
        ::chmod((dir / "runtime").c_str(), 0700);
    }
    void TearDown() override {
        if (first > 0) {
            // The whole group: timeout's child, the window, would outlive timeout killed alone.
            ::kill(-first, SIGKILL);
            ::waitpid(first, nullptr, 0);
        }
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The shell line that runs the window offscreen; a hang ends in status 124.
    std::string Line(const std::string& args, const std::string& out = "/dev/null",
                     const std::string& err = "err") const {
        return "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" +
               Path("runtime") + " timeout 20 " + KELV731X_PATH + " " + args + " >" + out + " 2>" +
               Path(err);
    }
    std::pair<int, std::string> Run(const std::string& args, const std::string& out = "/dev/null") {
        const int raw = std::system(Line(args, out).c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(Path("err"))};
    }
    // Polls `done` for at most ten seconds.
    template <typename Done>
    static bool Until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    fs::path dir;
    pid_t first = -1;
};

TEST_F(WindowProcess, AHostileStateFileOrLogIsOneLineAndStatusOne) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "nothing", dir / "dangling");
    std::ofstream(Path("huge.vm")) << "KELVVM01";
    fs::resize_file(Path("huge.vm"), 1L << 30);  // sparse
    const std::string notRegular = "not a regular file";
    const std::pair<std::string, std::string> cases[] = {
        {"--virtual-mouse=" + Path("folder"), std::strerror(EISDIR)},
        {"--virtual-mouse=" + Path("fifo"), notRegular},
        {"--virtual-mouse=" + Path("zero"), notRegular},
        {"--virtual-mouse=" + Path("huge.vm"), "larger than"},
        {"--virtual-mouse=" + Path("dangling"), "a symbolic link to nothing"},
        {"--virtual-mouse --virtual-log=" + Path("fifo"), "not a regular file or a terminal"},
        {"--virtual-mouse --log=" + Path("fifo"), "not a regular file or a terminal"},
    };
    for (const auto& [args, why] : cases) {
        SCOPED_TRACE(args);
        const auto [status, err] = Run(args);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(err.starts_with("kelv731x: ")) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_NE(err.find(why), std::string::npos) << err;
        EXPECT_EQ(fs::file_size(Path("huge.vm")), 1UL << 30);
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".kelvtmp-"), std::string::npos);
    }
}

TEST_F(WindowProcess, OutputThatCannotBeWrittenFails) {
    for (const char* args : {"--help", "--version"}) {
        const auto [status, err] = Run(args, "/dev/full");
        EXPECT_EQ(status, 1) << args;
        EXPECT_EQ(err, std::string("kelv731x: write error: ") + std::strerror(ENOSPC) + "\n");
    }
}

TEST_F(WindowProcess, ASecondStartRaisesTheFirstAndSaysSo) {
    const std::string line = "exec " + Line("--virtual-mouse", "/dev/null", "first-err");
    first = ::fork();
    if (first == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_TRUE(Until([&] { return fs::exists(Path("runtime/kelv731x-.socket")); }));
    const auto [status, err] = Run("--virtual-mouse");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "kelv731x: raised the window that was already running\n");
    int raw = 0;
    EXPECT_EQ(::waitpid(first, &raw, WNOHANG), 0) << "the first copy still runs";
}

// -vv shows every report the window exchanges with the mouse, as --log writes them.
TEST_F(WindowProcess, VerboseShowsTheReportsTheLogKeeps) {
    const std::string line =
        "exec " + Line("--virtual-mouse -vv --log=" + Path("reports.log"), "/dev/null");
    first = ::fork();
    if (first == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_TRUE(
        Until([&] { return Slurp(Path("reports.log")).find("> 40 ") != std::string::npos; }));
    // timeout passes the signal on to the window, which ends as a closed window does.
    ::kill(first, SIGTERM);
    int raw = 0;
    ASSERT_EQ(::waitpid(first, &raw, 0), first);
    first = -1;
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    std::string shown;
    std::istringstream lines(Slurp(Path("err")));
    for (std::string l; std::getline(lines, l);)
        if (l.starts_with("> ") || l.starts_with("< ")) shown += l + "\n";
    EXPECT_EQ(shown, Slurp(Path("reports.log")));
}

}  // namespace
}  // namespace kelv::app
