#include "io/output.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace kelv::io {
namespace {

TEST(Printable, ControlCharactersAndBrokenUtf8ShowAsQuestionMarks) {
    const std::pair<std::string, std::string> cases[] = {
        {"Gaming Mouse", "Gaming Mouse"},
        {"\x1b]0;owned\x07\x1b[2J", "?]0;owned??[2J"},
        {"a\nb\rc\td\x7f", "a?b?c?d?"},
        {"\xc2\x9b"
         "31m",
         "?31m"},  // C1 CSI as UTF-8
        {"\x9b"
         "31m",
         "?31m"},                                                    // and as a lone byte
        {"caf\xc3\xa9 \xe5\xae\x8f", "caf\xc3\xa9 \xe5\xae\x8f"},    // é, 宏
        {"\xc2\xa0|\xf0\x9f\x96\xb1", "\xc2\xa0|\xf0\x9f\x96\xb1"},  // NBSP, 🖱
        {"\xc0\x9b|\xe0\x80\x9b", "??|???"},                         // overlong forms
        {"\xed\xa0\x80|\xf4\x90\x80\x80", "???|????"},               // a surrogate, past U+10FFFF
        {"\xe5\xae", "??"},                                          // cut short
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(Printable(text), shown) << text;
}

struct Exit {
    int status;
    std::string err;
};

// A child that checks its streams at exit, writes `text` to standard output (a descriptor of the
// test's choice) through stdio or iostreams and exits with 0.
Exit RunChild(int stdoutFd, const char* text, bool iostream = false) {
    int errPipe[2];
    EXPECT_EQ(::pipe(errPipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(stdoutFd, 1);
        ::dup2(errPipe[1], 2);
        ::close(errPipe[0]);
        std::signal(SIGPIPE, SIG_IGN);
        CheckStandardStreamsAtExit("prog");
        if (iostream)
            std::cout << text;
        else
            std::fputs(text, stdout);
        std::exit(0);
    }
    ::close(errPipe[1]);
    std::string err;
    char buffer[256];
    for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
    ::close(errPipe[0]);
    int raw = 0;
    EXPECT_EQ(::waitpid(child, &raw, 0), child);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err};
}

TEST(StandardStreams, AFailedWriteEndsWithStatusOneAndSaysWhy) {
    const std::string big(100000, 'x');
    for (const bool iostream : {false, true}) {
        const int full = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        const Exit e = RunChild(full, iostream ? big.c_str() : "short\n", iostream);
        ::close(full);
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.err, std::string("prog: write error: ") + std::strerror(ENOSPC) + "\n");
    }
    const int null = ::open("/dev/null", O_WRONLY);
    const Exit fine = RunChild(null, big.c_str(), true);
    ::close(null);
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.err, "");
}

// A reader that went away: status 1, and nothing said about it.
TEST(StandardStreams, AClosedPipeEndsQuietly) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const Exit e = RunChild(fds[1], "nobody reads this\n");
    ::close(fds[1]);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "");
}

}  // namespace
}  // namespace kelv::io
