#include "io/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace kelv::io {

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = byte(i);
        if (b < 0x80) {
            out += b < 0x20 || b == 0x7F ? '?' : static_cast<char>(b);
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, 0 if there is none.
        std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                             : b >= 0xE0 && b <= 0xEF ? 3
                             : b >= 0xF0 && b <= 0xF4 ? 4
                                                      : 0;
        if (i + length > text.size()) length = 0;
        for (std::size_t k = 1; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80) length = 0;
        if (length >= 3) {
            const unsigned c1 = byte(i + 1);
            // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
            if ((b == 0xE0 && c1 < 0xA0) || (b == 0xED && c1 > 0x9F) || (b == 0xF0 && c1 < 0x90) ||
                (b == 0xF4 && c1 > 0x8F))
                length = 0;
        }
        if (length == 0 || (b == 0xC2 && byte(i + 1) < 0xA0)) {
            out += '?';
            i += length == 0 ? 1 : length;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

namespace {

// Standard output and error for the iostreams, writing straight to the descriptor and keeping the
// reason of the first failed write (stdio forgets it once the buffer is dropped).
class CheckedBuffer : public std::streambuf {
  public:
    explicit CheckedBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    int Error() const { return error_; }

  protected:
    int_type overflow(int_type ch) override {
        if (!Flush()) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return Flush() ? 0 : -1; }

  private:
    bool Flush() {
        const char* at = pbase();
        while (error_ == 0 && at < pptr()) {
            const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                error_ = n < 0 ? errno : EIO;
            else
                at += n;
        }
        // After a failure the rest is dropped: the exit reports it.
        setp(buffer_, buffer_ + sizeof buffer_);
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    char buffer_[16384];
};

const char* g_program = "";
CheckedBuffer* g_out = nullptr;
CheckedBuffer* g_err = nullptr;

void CheckAtExit() {
    std::cout.flush();
    std::cerr.flush();
    errno = 0;
    int failed = std::fflush(stdout) != 0 ? errno : 0;
    if (std::ferror(stdout) && failed == 0) failed = EIO;  // the reason went with the write
    if (g_out->Error() != 0) failed = g_out->Error();
    if (failed != 0 && failed != EPIPE)
        std::fprintf(stderr, "%s: write error: %s\n", g_program, std::strerror(failed));
    if (std::fflush(stderr) != 0 || std::ferror(stderr) || g_err->Error() != 0 || failed != 0)
        ::_exit(1);
}

}  // namespace

void CheckStandardStreamsAtExit(const char* program) {
    g_program = program;
    // Never destroyed: the iostreams may be used until the very end.
    g_out = new CheckedBuffer(STDOUT_FILENO);
    g_err = new CheckedBuffer(STDERR_FILENO);
    std::cout.rdbuf(g_out);
    std::cerr.rdbuf(g_err);
    std::atexit(CheckAtExit);
}

}  // namespace kelv::io
