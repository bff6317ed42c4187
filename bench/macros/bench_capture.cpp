// A recording session on the X display in $DISPLAY, driven the way kelvctl drives it (poll() on
// the connection, then Drain):
//   idle:    processor time of this process over --seconds with nothing pressed;
//   latency: from a key event in the X server (its raw event's time) to the session adding its
//            line, for --keys presses and releases typed with xdotool.
// The server's millisecond clock is set against the steady clock by property-change round trips,
// so a latency is known to about a millisecond.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "macros/recording_keys.h"
#include "macros/recording_session.h"
#include "macros/x11_input_source.h"

extern char** environ;

namespace {

using namespace kelv::macros;
using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point t) {
    return std::chrono::duration<double, std::micro>(t.time_since_epoch()).count();
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Where server time 0 (mod 2^32 ms) lies on the steady clock, in microseconds: at least
// `earliestUs`, at most `latestUs`. Each property-change round trip bounds it: the server stamped
// its tick t in whole ms somewhere between sending and receiving, so time 0 lies within
// [before - (t + 1) ms, after - t ms]; round trips at many phases of the millisecond narrow it.
struct ServerClock {
    double earliestUs = -1e18;
    double latestUs = 1e18;
};

ServerClock MeasureServerClock() {
    ServerClock clock;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return clock;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, w, PropertyChangeMask);
    const Atom atom = XInternAtom(d, "KELV_BENCH_CLOCK", False);
    for (int i = 0; i < 300; ++i) {
        const auto before = Clock::now();
        XChangeProperty(d, w, atom, XA_INTEGER, 32, PropModeReplace, nullptr, 0);
        XEvent event;
        do XNextEvent(d, &event);
        while (event.type != PropertyNotify);
        const auto after = Clock::now();
        const double tickUs = static_cast<double>(event.xproperty.time) * 1e3;
        clock.earliestUs = std::max(clock.earliestUs, Micros(before) - tickUs - 1e3);
        clock.latestUs = std::min(clock.latestUs, Micros(after) - tickUs);
        while (Clock::now() - after < std::chrono::microseconds(130 + 37 * (i % 7))) {
        }
    }
    XCloseDisplay(d);
    return clock;
}

// Passes events on to the session and keeps the server time of the last one.
class Tap final : public InputSource, private InputSink {
  public:
    explicit Tap(X11InputSource& inner) : inner_(inner) {}
    std::string_view Name() const override { return inner_.Name(); }
    bool Global() const override { return true; }
    bool Start(InputSink& sink) override {
        sink_ = &sink;
        return inner_.Start(*this);
    }
    void Stop() override { inner_.Stop(); }
    std::uint32_t lastTick = 0;

  private:
    void OnInput(const InputEvent& event) override {
        lastTick = event.tickMs;
        sink_->OnInput(event);
    }
    void OnInputLost() override { sink_->OnInputLost(); }
    X11InputSource& inner_;
    InputSink* sink_ = nullptr;
};

pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

void Pump(X11InputSource& source, int timeoutMs) {
    pollfd p{source.Fd(), POLLIN, 0};
    if (poll(&p, 1, timeoutMs) > 0) source.Drain();
}

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int keys = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--keys")) keys = std::atoi(argv[i + 1]);
    }
    X11InputSource source;
    if (!source.Usable()) {
        std::fprintf(stderr, "bench_capture: %s\n", source.Problem().c_str());
        return 1;
    }

    {
        MacroScript script;
        RecordingSession session(source, script, RecordingKeyTables(),
                                 {DelayMode::Kind::kRecorded});
        session.Start();
        const auto start = Clock::now();
        const double cpuStart = CpuSeconds();
        const auto end = start + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            Pump(source, static_cast<int>(left.count()) + 1);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = CpuSeconds() - cpuStart;
        std::printf("idle: %.3f s of processor time over %.1f s = %.3f %% of one core\n", cpu, wall,
                    100 * cpu / wall);
    }

    const ServerClock server = MeasureServerClock();
    Tap tap(source);
    std::vector<double> latencies;
    std::vector<double> fromSpawn;
    Clock::time_point spawned;
    // One recording holds 246 bytes of events: a new one every 50 keys.
    constexpr int kKeysPerRecording = 50;
    for (int first = 0; first < keys; first += kKeysPerRecording) {
        MacroScript script;
        RecordingSession session(tap, script, RecordingKeyTables(), {DelayMode::Kind::kNone});
        session.OnRecorded([&] {
            const double now = Micros(Clock::now());
            // The earliest the event can have been: the latency is at most this much.
            const double event = server.earliestUs + static_cast<double>(tap.lastTick) * 1e3;
            latencies.push_back((now - event) / 1e3);
            fromSpawn.push_back((now - Micros(spawned)) / 1e3);
        });
        session.Start();
        for (int i = first; i < std::min(keys, first + kKeysPerRecording); ++i) {
            const std::size_t want = latencies.size() + 2;
            spawned = Clock::now();
            const pid_t pid = Spawn({"xdotool", "key", "a"});
            if (pid < 0) {
                std::fprintf(stderr, "bench_capture: cannot run xdotool\n");
                return 1;
            }
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (latencies.size() < want && Clock::now() < deadline) Pump(source, 100);
            waitpid(pid, nullptr, 0);
            if (latencies.size() < want) {
                std::fprintf(stderr, "bench_capture: key %d did not arrive\n", i);
                return 1;
            }
        }
    }
    // The release follows the press at once: only the press is timed from the spawn.
    std::vector<double> spawnToPress;
    for (std::size_t i = 0; i < fromSpawn.size(); i += 2) spawnToPress.push_back(fromSpawn[i]);
    std::printf(
        "latency: key event to its line, at most (%zu events): median %.2f ms, p95 %.2f ms, "
        "max %.2f ms (the server clock placed within %.2f ms)\n",
        latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.95),
        Percentile(latencies, 1.0), (server.latestUs - server.earliestUs) / 1e3);
    std::printf("        starting xdotool to the press's line (upper bound): median %.2f ms\n",
                Percentile(spawnToPress, 0.5));
    return 0;
}
