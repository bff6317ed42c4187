#include "io/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace kelv::io {
namespace {

std::string ErrorText(const std::filesystem::path& path, int err) {
    return path.string() + ": " + std::strerror(err);
}

// Closes the descriptor on every path out.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // Returns close()'s errno, 0 on success.
    int Close() { return ::close(release()) == 0 ? 0 : errno; }

  private:
    int fd_;
};

ReadFileResult Refused(std::string_view name, int err) {
    ReadFileResult result;
    result.error = std::string(name) + ": " + std::strerror(err);
    result.errorNumber = err;
    return result;
}

ReadFileResult NotRegular(std::string_view name) {
    ReadFileResult result;
    result.error = std::string(name) + ": not a regular file";
    return result;
}

// Reads until the end or `maxBytes`. A descriptor left non-blocking by whoever opened it is
// waited on rather than taken for finished.
ReadFileResult ReadAll(int fd, std::string_view name, std::size_t maxBytes) {
    ReadFileResult result;
    std::uint8_t chunk[65536];
    while (result.bytes.size() < maxBytes) {
        const std::size_t want = std::min(sizeof chunk, maxBytes - result.bytes.size());
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) return Refused(name, errno);
            continue;
        }
        if (n < 0) return Refused(name, errno);
        if (n == 0) break;
        result.bytes.insert(result.bytes.end(), chunk, chunk + n);
    }
    result.ok = true;
    return result;
}

// Temporary files are "<name>.kelvtmp-<pid>-<count>" beside the file they replace: plainly
// ours, and naming the process that writes them. The count alone makes them unique within a
// process; no random part, as an entropy pool may not be ready in a freshly booted machine.
constexpr std::string_view kTempMark = ".kelvtmp-";

std::string TempSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// The writer's process ID of one of our temporary files; nullopt for any other name. Earlier
// versions added a third number.
std::optional<pid_t> TempWriter(std::string_view name) {
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    std::string_view rest = name.substr(mark + kTempMark.size());
    long long numbers[3] = {};
    int count = 0;
    while (count < 3) {
        const auto [end, ec] =
            std::from_chars(rest.data(), rest.data() + rest.size(), numbers[count]);
        if (ec != std::errc() || end == rest.data()) return std::nullopt;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        ++count;
        if (rest.empty()) break;
        if (rest.front() != '-') return std::nullopt;
        rest.remove_prefix(1);
    }
    if (!rest.empty() || count < 2 || numbers[0] <= 0 ||
        numbers[0] > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return static_cast<pid_t>(numbers[0]);
}

// A writer killed between creating its temporary file and the rename leaves it behind: every
// save removes those in its folder whose writer is gone.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto writer = TempWriter(it->path().filename().native());
        if (!writer || *writer == ::getpid()) continue;
        if (::kill(*writer, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
}

// The file a save replaces: a symbolic link's final target, else the path itself; empty with
// `error` set when there is none to replace.
std::filesystem::path Destination(const std::filesystem::path& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return path;  // a new file, or a missing folder the open names
        error = ErrorText(path, errno);
        return {};
    }
    if (!S_ISLNK(st.st_mode)) return path;
    if (::stat(path.c_str(), &st) != 0) {
        error = errno == ENOENT ? path.string() + ": a symbolic link to nothing"
                                : ErrorText(path, errno);
        return {};
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        error = ErrorText(path, errno);
        return {};
    }
    return resolved;
}

// "" when `target` may be replaced: missing, or a regular file.
std::string CheckReplaceable(const std::filesystem::path& path,
                             const std::filesystem::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : ErrorText(path, errno);
    if (S_ISDIR(st.st_mode)) return ErrorText(path, EISDIR);
    if (!S_ISREG(st.st_mode)) return path.string() + ": not a regular file";
    // The rename needs only the folder's permission; a file this user may not write is not
    // replaced behind its back.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return ErrorText(path, errno);
    return "";
}

}  // namespace

ReadFileResult ReadFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Opening some devices does something (a watchdog starts): only regular files are opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Refused(path.native(), errno);
    if (S_ISDIR(st.st_mode)) return Refused(path.native(), EISDIR);
    if (!S_ISREG(st.st_mode)) return NotRegular(path.native());
    // Non-blocking so that opening a pipe cannot hang; regular files ignore the flag.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return Refused(path.native(), errno);
    if (::fstat(fd.get(), &st) != 0) return Refused(path.native(), errno);
    if (S_ISDIR(st.st_mode)) return Refused(path.native(), EISDIR);
    if (!S_ISREG(st.st_mode)) return NotRegular(path.native());
    return ReadAll(fd.get(), path.native(), maxBytes);
}

ReadFileResult ReadStream(int fd, std::string_view name, std::size_t maxBytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Refused(name, errno);
    if (S_ISDIR(st.st_mode)) return Refused(name, EISDIR);
    return ReadAll(fd, name, maxBytes);
}

WriteFileResult WriteFileAtomic(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes, const WriteOptions& options) {
    std::string error;
    const std::filesystem::path target = Destination(path, error);
    if (target.empty()) return {false, error};
    if (error = CheckReplaceable(path, target); !error.empty()) return {false, error};

    const auto dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    RemoveStaleTemporaries(dir);
    std::filesystem::path temp;
    int fdValue = -1;
    for (int attempt = 0; attempt < 100 && fdValue < 0; ++attempt) {
        const std::string suffix = TempSuffix();
        // A name near the longest a folder takes would not leave room for the mark.
        std::string name = target.filename().native();
        if (name.size() + suffix.size() > NAME_MAX) name.resize(NAME_MAX - suffix.size());
        temp = dir / (name + suffix);
        fdValue = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                         options.newFileMode);
        if (fdValue < 0 && errno != EEXIST) return {false, ErrorText(path, errno)};
    }
    if (fdValue < 0) return {false, ErrorText(path, EEXIST)};
    Fd fd(fdValue);

    auto fail = [&](int err) {
        if (fd.get() >= 0) fd.Close();
        ::unlink(temp.c_str());
        return WriteFileResult{false, ErrorText(path, err)};
    };

    // Replacing a file keeps its permission bits, and its owner where this user may keep it.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(errno);
        struct stat made {};
        if (::fstat(fd.get(), &made) == 0 &&
            (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
            [[maybe_unused]] const int ignored = ::fchown(fd.get(), old.st_uid, old.st_gid);
        }
    }

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (const int err = fd.Close(); err != 0) return fail(err);
    // What was checked at the start may have been swapped for something else meanwhile.
    if (error = CheckReplaceable(path, target); !error.empty()) {
        ::unlink(temp.c_str());
        return {false, error};
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    // The rename itself reaches the disk with the folder; a folder that cannot be synced (some
    // file systems say EINVAL) leaves it to the file system.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0 && ::fsync(dirFd.get()) != 0 && errno != EINVAL)
        return {false, ErrorText(path, errno)};
    return {true, {}};
}

int OpenAppendLog(const std::filesystem::path& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
        error = path.string() + ": not a regular file or a terminal";
        return -1;
    }
    // Non-blocking so that a pipe without a reader cannot hang the open.
    Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0666));
    if (fd.get() < 0) {
        error = errno == ENXIO ? path.string() + ": not a regular file or a terminal"
                               : ErrorText(path, errno);
        return -1;
    }
    if (::fstat(fd.get(), &st) != 0) {
        error = ErrorText(path, errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode) && !::isatty(fd.get())) {
        error = path.string() + ": not a regular file or a terminal";
        return -1;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = ErrorText(path, errno);
        return -1;
    }
    return fd.release();
}

}  // namespace kelv::io
