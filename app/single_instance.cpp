/*
 * Keeps one running copy per user and display. The first start takes an exclusive flock on a
 * ".lock" file beside a Unix socket and listens on that socket. Later starts find the lock held,
 * connect, send "activate" with their start token and report kHandedOver once they read "ok".
 * After Start has chosen a side, the first copy's OnActivate registers the callback and lets
 * Accept and Read serve clients from the Qt event loop. Each client lives in clients_ with its own
 * read notifier and idle timer until Drop removes it. RaiseWithToken passes the token to Wayland
 * or X11 when the window is raised.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

// After Qt's headers, whose names Xlib's macros would change.
#include <X11/Xlib.h>

namespace kelv::app {
namespace {

// A client that sends this many bytes without a newline is dropped.
constexpr std::size_t kMaxMessage = 512;
constexpr std::string_view kActivate = "activate";

std::string SystemError(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// Startup IDs and activation tokens are printable ASCII; anything else is not passed on.
bool PlainToken(std::string_view token) {
    // An empty token fails too, so a start without one sends plain "activate".
    if (token.empty() || token.size() > 256) return false;
    for (const char ch : token)
        if (ch <= ' ' || ch > '~' || ch == '"' || ch == '\\') return false;
    return true;
}

// The display this copy belongs to, as a file name.
std::string DisplayTag() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    // The Wayland display wins when set and non-empty; with neither variable set the tag is empty.
    std::string tag = wayland && *wayland ? wayland : x11 ? x11 : "";
    if (tag.size() > 40) tag.resize(40);
    for (char& ch : tag) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                           (ch >= '0' && ch <= '9') || ch == '.' || ch == '-';
        // ":0" becomes "_0", while "wayland-0" stays as it is.
        if (!plain) ch = '_';
    }
    return tag;
}

// A folder of this user that no one else may enter.
bool Private(const struct stat& st) {
    // Every group and other permission bit must be clear.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // SO_PEERCRED gives the credentials of the process at the other end of the connection.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

bool Address(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its NUL, so a path as long as the array is refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string SingleInstance::DefaultPath(std::string& error) {
    const std::string name = "/kelv731x-" + DisplayTag() + ".socket";
    struct stat st {};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is absolute, a directory, owned by this user and closed
    // to others; otherwise the per-user folder below is used.
    if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && Private(st))
        return runtime + name;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder =
        std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kelv731x-" + std::to_string(::getuid());
    // EEXIST is accepted because an existing folder is checked by lstat below instead.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = SystemError(folder, errno);
        return "";
    }
    // Not followed if it is a link: someone else's folder behind a name of ours is refused.
    if (::lstat(folder.c_str(), &st) != 0) {
        error = SystemError(folder, errno);
        return "";
    }
    if (!Private(st)) {
        error = folder + ": not a folder of this user's alone";
        return "";
    }
    return folder + name;
}

SingleInstance::SingleInstance(std::string socketPath, int idleMs)
    : path_(std::move(socketPath)), idleMs_(idleMs) {}

SingleInstance::~SingleInstance() {
    // Clients are closed first. Only the copy that listened unlinks the socket file, and closing
    // lockFd_ releases the flock while the lock file itself stays.
    for (auto& [fd, client] : clients_) ::close(fd);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }
    if (lockFd_ >= 0) ::close(lockFd_);
}

SingleInstance::Claim SingleInstance::Start(const std::string& token, std::string& error) {
    // Whoever holds the lock is the running copy; the socket beside it may be stale.
    const std::string lock = path_ + ".lock";
    // O_NOFOLLOW refuses a lock path that is a symbolic link.
    lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        error = SystemError(lock, errno);
        return Claim::kUnavailable;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        if (Listen(error)) return Claim::kFirst;
        // Not held without a socket: a later start would wait for an answer that never comes.
        ::close(lockFd_);
        lockFd_ = -1;
        return Claim::kUnavailable;
    }
    // Any other flock error leaves no way to tell which side this process is on.
    if (errno != EWOULDBLOCK) {
        error = SystemError(lock, errno);
        return Claim::kUnavailable;
    }
    ::close(lockFd_);
    lockFd_ = -1;
    // The lock descriptor is closed first, so the asking copy holds nothing of the lock while it
    // talks to the running one.
    return AskRunningCopy(token, error);
}

bool SingleInstance::Listen(std::string& error) {
    sockaddr_un address;
    if (!Address(path_, address)) {
        error = path_ + ": too long for a socket";
        return false;
    }
    ::unlink(path_.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A non-zero bind result fails like the other calls. chmod limits the socket to this user
    // before listen accepts anyone.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        ::chmod(path_.c_str(), 0600) != 0 || ::listen(listenFd_, kMaxPending) != 0) {
        error = SystemError(path_, errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    return true;
}

void SingleInstance::OnActivate(std::function<void(const std::string& token)> activate) {
    activate_ = std::move(activate);
    // The callback is replaced on every call, but only one notifier is ever made, and none when
    // this process does not listen.
    if (listenFd_ < 0 || listening_) return;
    listening_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
    connect(listening_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
}

SingleInstance::Claim SingleInstance::AskRunningCopy(const std::string& token, std::string& error) {
    sockaddr_un address;
    if (!Address(path_, address)) {
        error = path_ + ": too long for a socket";
        return Claim::kUnavailable;
    }
    // The running copy may hold the lock a moment before it listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int fd = -1;
    int why = 0;
    while (fd < 0) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            break;
        why = errno;
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            // why holds the errno of the last failed socket or connect call.
            error = "a copy is running but does not listen: " + SystemError(path_, why);
            return Claim::kNoAnswer;
        }
        ::poll(nullptr, 0, 20);
    }
    // The token goes only to a process running as this user.
    if (!PeerIsThisUser(fd)) {
        ::close(fd);
        error = path_ + ": the socket is not this user's";
        return Claim::kNoAnswer;
    }
    // Sending and receiving each time out after one second, so a copy that accepts but never
    // answers cannot hold this start for long.
    const timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const std::string message =
        std::string(kActivate) + (PlainToken(token) ? " " + token : "") + "\n";
    // One byte stays zero so the string_view ends where the data does; the reply must be exactly
    // "ok\n" in one recv.
    char reply[8] = {};
    const bool answered = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
                              static_cast<ssize_t>(message.size()) &&
                          ::recv(fd, reply, sizeof reply - 1, 0) > 0 &&
                          std::string_view(reply) == "ok\n";
    ::close(fd);
    if (!answered) {
        error = "a copy is running but did not answer";
        return Claim::kNoAnswer;
    }
    return Claim::kHandedOver;
}

void SingleInstance::Accept() {
    for (;;) {
        // Accepted descriptors are non-blocking, and the loop drains every pending connection on
        // one notification.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none waiting, or out of descriptors: the rest wait in the backlog
        }
        // Another user's connection, or more than a handful held at once, is closed at once.
        if (!PeerIsThisUser(fd) || clients_.size() >= kMaxPending) {
            ::close(fd);
            continue;
        }
        // Entries are keyed by descriptor; operator[] creates the entry.
        Client& client = clients_[fd];
        client.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(client.notifier.get(), &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
        client.idle = std::make_unique<QTimer>();
        client.idle->setSingleShot(true);
        connect(client.idle.get(), &QTimer::timeout, this, [this, fd] { Drop(fd); });
        // A client that sends no complete line within idleMs_ is dropped by this timer.
        client.idle->start(idleMs_);
    }
}

void SingleInstance::Read(int fd) {
    const auto found = clients_.find(fd);
    if (found == clients_.end()) return;
    std::string& received = found->second.received;
    char buffer[kMaxMessage];
    // The read asks for no more than the room left below kMaxMessage, so received never grows past
    // it.
    const ssize_t n = ::read(fd, buffer, kMaxMessage - received.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // A read of 0 (peer closed) or a hard error ends the client.
    if (n <= 0) return Drop(fd);
    received.append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = received.find('\n');
    if (end == std::string::npos) {
        // A full buffer with no newline is dropped without an answer.
        if (received.size() >= kMaxMessage) Drop(fd);
        return;
    }
    const std::string line = received.substr(0, end);
    std::string token;
    // Only "activate" alone or followed by a space counts: "activate abc" gives the token "abc",
    // while "activated" is dropped with no reply.
    const bool activate = line == kActivate || line.starts_with(std::string(kActivate) + " ");
    if (activate && line.size() > kActivate.size()) token = line.substr(kActivate.size() + 1);
    // A token that fails PlainToken is cleared, but the activation still goes ahead with an empty
    // token.
    if (!PlainToken(token)) token.clear();
    if (activate) [[maybe_unused]]
        const auto sent = ::send(fd, "ok\n", 3, MSG_NOSIGNAL);
    // The client is removed before the callback runs, so the callback finds the connection already
    // closed and its entry gone.
    Drop(fd);
    if (activate && activate_) activate_(token);
}

void SingleInstance::Drop(int fd) {
    const auto found = clients_.find(fd);
    if (found == clients_.end()) return;
    // Called from the notifier's or the timer's own signal: they go when it has returned.
    found->second.notifier->setEnabled(false);
    // release() hands each object to deleteLater, so erasing the entry does not delete it while
    // its signal may still be running.
    found->second.notifier.release()->deleteLater();
    found->second.idle->stop();
    found->second.idle.release()->deleteLater();
    clients_.erase(found);
    ::close(fd);
}

std::string StartToken() {
    const char* wayland = std::getenv("XDG_ACTIVATION_TOKEN");
    const char* x11 = std::getenv("DESKTOP_STARTUP_ID");
    const std::string token = wayland && *wayland ? wayland : x11 ? x11 : "";
    // The Wayland token wins over the X11 startup ID; a token that fails PlainToken yields "".
    return PlainToken(token) ? token : "";
}

namespace {

// The X11 side of a start handed over: the activation request carries the launcher's time stamp
// ("..._TIME<ms>" in the startup ID), so that focus-stealing prevention lets it through, and
// the launcher is told the start is complete ("remove", the startup-notification message).
void ActivateOnX11(QWidget& window, const std::string& token) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return;
    unsigned long time = CurrentTime;
    // A token ending "..._TIME12345" gives the time 12345; without "_TIME", CurrentTime is sent.
    if (const std::size_t at = token.rfind("_TIME"); at != std::string::npos)
        time = std::strtoul(token.c_str() + at + 5, nullptr, 10);
    const Window root = DefaultRootWindow(display);
    const auto id = static_cast<Window>(window.winId());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // from an application
    event.xclient.data.l[1] = static_cast<long>(time);
    // The request goes to the root window with the redirect and notify masks, where the window
    // manager receives it.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);

    // The message goes in pieces of 20 bytes, its final NUL included.
    const std::string message = "remove: ID=" + token;
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    // The loop runs while sent <= size so that the NUL is sent as well: a 40-character message
    // goes as pieces at 0, 20 and 40, the last holding only the NUL.
    for (std::size_t sent = 0; sent <= message.size(); sent += 20) {
        XEvent piece{};
        piece.xclient.type = ClientMessage;
        piece.xclient.window = id;
        piece.xclient.message_type = sent == 0 ? begin : more;
        piece.xclient.format = 8;
        const std::size_t length = std::min<std::size_t>(20, message.size() + 1 - sent);
        std::memcpy(piece.xclient.data.b, message.c_str() + sent, length);
        XSendEvent(display, root, False, PropertyChangeMask, &piece);
    }
    // XFlush pushes the queued events out now instead of at the next Xlib call.
    XFlush(display);
}

}  // namespace

void RaiseWithToken(QWidget& window, const std::string& token) {
    const QString platform = QGuiApplication::platformName();
    // On Wayland the token is put into XDG_ACTIVATION_TOKEN before activateWindow() runs.
    if (!token.empty() && platform.startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
    // showNormal brings back a minimised window before it is raised and activated.
    window.showNormal();
    window.raise();
    window.activateWindow();
    // On X11 the Qt calls are followed by the explicit activation request and the startup-complete
    // message.
    if (!token.empty() && platform == QLatin1String("xcb")) ActivateOnX11(window, token);
}

}  // namespace kelv::app
