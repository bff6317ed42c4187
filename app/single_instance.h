// One running copy per user and display: the first start listens on a socket in a folder only
// its user can reach; a later start hands it its activation token, asks it to come to the front
// and ends. Both ends take only a peer of their own user.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;
class QWidget;

namespace kelv::app {

class SingleInstance : public QObject {
  public:
    // The socket's path from the environment: `$XDG_RUNTIME_DIR/kelv731x-<display>.socket`, or
    // without it a folder of our own in the temporary folder, made 0700 and refused when it is
    // anyone else's or others may enter it. Empty with `error` set when there is no such place.
    static std::string DefaultPath(std::string& error);

    // `socketPath` as DefaultPath gives it (a test's own); `idleMs`: how long a connection may
    // say nothing before it is closed.
    explicit SingleInstance(std::string socketPath, int idleMs = 1000);
    ~SingleInstance() override;

    enum class Claim {
        kFirst,        // this is the running copy now
        kHandedOver,   // the running copy took the token and raises itself
        kNoAnswer,     // a copy holds the name but did not take the request
        kUnavailable,  // no socket could be made here: run without the check
    };
    // `token`: the activation token of this start ("" for none), passed on to a running copy.
    Claim Start(const std::string& token, std::string& error);
    // After kFirst: runs whenever a later start asks, with the token it passed ("" for none).
    // Needs the application object (Start does not).
    void OnActivate(std::function<void(const std::string& token)> activate);
    // Connections accepted and not yet closed; at most kMaxPending.
    int Pending() const { return static_cast<int>(clients_.size()); }
    static constexpr int kMaxPending = 4;

  private:
    Claim AskRunningCopy(const std::string& token, std::string& error);
    bool Listen(std::string& error);
    void Accept();
    void Read(int fd);
    void Drop(int fd);

    struct Client {
        std::unique_ptr<QSocketNotifier> notifier;
        std::unique_ptr<QTimer> idle;
        std::string received;
    };
    std::string path_;
    int idleMs_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> listening_;
    std::map<int, Client> clients_;
    std::function<void(const std::string&)> activate_;
};

// The activation token this start was given: XDG_ACTIVATION_TOKEN on Wayland,
// DESKTOP_STARTUP_ID on X11; "" for none or one that is not plain printable text.
std::string StartToken();

// Brings `window` to the front with a later start's token where the platform takes one (the
// Wayland plugin reads XDG_ACTIVATION_TOKEN on activation; on X11 the token's time stamp goes
// with the activation request and the launcher is told the start is complete).
void RaiseWithToken(QWidget& window, const std::string& token);

}  // namespace kelv::app
