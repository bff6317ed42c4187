// Times a program from its start to its first window on the X display: when the window is
// mapped, and when something is first drawn into it (the window is visible with content).
// Any program is timed the same way, so two programs can be compared run for run.
//
//   first_window [--timeout-ms N] RESULT_FILE -- PROGRAM [ARGUMENTS...]
//
// Writes "map_ms drawn_ms" to RESULT_FILE (the program keeps standard output and error) and
// ends the program (its whole process group). The first top-level window the program maps
// counts (its _NET_WM_PID names the program's process, as Qt and GTK set it).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Windows come and go while they are watched: a request about one that is gone fails harmlessly.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The process that says it owns the window (_NET_WM_PID); 0 when it says nothing.
long OwnerOf(Display* display, Window w, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == 1 && data) {
        pid = *reinterpret_cast<long*>(data);
    }
    if (data) XFree(data);
    return pid;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: first_window [--timeout-ms N] RESULT_FILE -- PROGRAM [ARGUMENTS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int timeoutMs = 20000;
    std::string result;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--timeout-ms" && i + 1 < argc) {
            timeoutMs = std::atoi(argv[++i]);
        } else if (result.empty()) {
            result = a;
        } else {
            return Usage();
        }
    }
    if (i >= argc || timeoutMs <= 0 || result.empty()) return Usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_window: no X display\n");
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "first_window: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("first_window: fork");
        return 1;
    }
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[i], argv + i);
        std::fprintf(stderr, "first_window: cannot start %s: %s\n", argv[i], std::strerror(errno));
        _exit(127);
    }
    setpgid(child, child);

    // Damage is watched from a window's creation on, so that nothing drawn right after its map
    // is missed; what is drawn before the map does not count.
    std::map<Window, Damage> watched;
    Window shown = 0;
    double mapMs = -1;
    double drawnMs = -1;
    const int fd = ConnectionNumber(display);
    while (drawnMs < 0) {
        const double left = timeoutMs - Ms(start, Clock::now());
        if (left <= 0) break;
        if (XPending(display) == 0) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left) + 1);
            if (XPending(display) == 0) {
                int status = 0;
                if (waitpid(child, &status, WNOHANG) == child) break;  // ended without a window
                continue;
            }
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect &&
            event.xcreatewindow.parent == root) {
            const Window w = event.xcreatewindow.window;
            watched[w] = XDamageCreate(display, w, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && !event.xmap.override_redirect && shown == 0 &&
                   watched.count(event.xmap.window) &&
                   OwnerOf(display, event.xmap.window, pidAtom) == child) {
            shown = event.xmap.window;
            mapMs = Ms(start, Clock::now());
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto* d = reinterpret_cast<const XDamageNotifyEvent*>(&event);
            XDamageSubtract(display, d->damage, None, None);
            if (shown != 0 && d->drawable == shown) drawnMs = Ms(start, Clock::now());
        }
    }
    kill(-child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    if (drawnMs < 0) {
        std::fprintf(stderr, "first_window: %s showed no window within %d ms\n", argv[i],
                     timeoutMs);
        return 1;
    }
    FILE* out = std::fopen(result.c_str(), "w");
    if (!out || std::fprintf(out, "%.1f %.1f\n", mapMs, drawnMs) < 0 || std::fclose(out) != 0) {
        std::fprintf(stderr, "first_window: cannot write %s\n", result.c_str());
        return 1;
    }
    return 0;
}
