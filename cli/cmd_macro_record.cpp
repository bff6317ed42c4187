// kelvctl macro record SLOT [--delays recorded|fixed=MS|none] [--timeout SECONDS]: the Macro
// page's Record from the command line. Keys and mouse buttons come from the X display wherever
// they are typed, until Escape (not recorded) or until the macro's room runs out; the script
// lines are printed and the macro goes to the mouse as Save Macro sends it, buttons kept on their
// macros. A recording of the whole display must not outlive its user: it ends, storing nothing,
// after the timeout without input, when the program that started it ends, or when its terminal
// closes.
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/macro_session.h"
#include "cli/mouse_pages.h"
#include "macros/macro_recording.h"
#include "macros/recording_keys.h"
#include "macros/x11_input_source.h"

namespace kelv::cli {
namespace {

constexpr int kEscape = 0x1B;

struct RecordArgs {
    std::string slot;
    std::string delays = "recorded";
    int timeoutSeconds = 60;
};

struct Delays {
    macros::DelayChoice choice = macros::DelayChoice::kRecorded;
    std::string fixedMs;
    std::string modeLine;  // what a recording's script begins with
};

std::optional<Delays> ParseDelays(const std::string& text, std::ostream& err) {
    using Kind = macros::DelayMode::Kind;
    if (text == "recorded")
        return Delays{macros::DelayChoice::kRecorded, {}, macros::ModeLine({Kind::kRecorded})};
    if (text == "none")
        return Delays{macros::DelayChoice::kNone, {}, macros::ModeLine({Kind::kNone})};
    const std::string prefix = "fixed=";
    if (text.starts_with(prefix)) {
        const std::string ms = text.substr(prefix.size());
        int value = 0;
        const auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), value);
        if (ec == std::errc() && end == ms.data() + ms.size() && value >= 1 && value <= 65535)
            return Delays{macros::DelayChoice::kFixed, std::to_string(value),
                          macros::ModeLine({Kind::kFixed, value})};
        Fail(err, "--delays fixed=MS takes 1 to 65535 milliseconds, not " + Quoted(ms));
        return std::nullopt;
    }
    Fail(err, "--delays is recorded, fixed=MS or none, not " + Quoted(text));
    return std::nullopt;
}

// The X display's input, or why there is none.
std::unique_ptr<macros::X11InputSource> OpenDisplay(std::ostream& err) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) {
        Fail(err,
             "a Wayland session shows no program the keys typed into other windows: record "
             "in the window (kelv731x) or in an X11 session");
        return nullptr;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        Fail(err, "macro record needs an X11 display, and DISPLAY is not set");
        return nullptr;
    }
    auto source = std::make_unique<macros::X11InputSource>(display);
    if (!source->Usable()) {
        Fail(err, "macro record needs an X11 display with XInput 2.2: " + source->Problem());
        return nullptr;
    }
    return source;
}

// The signals that end a recording arrive here, to wake the wait.
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int signal) {
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &number, 1);
}

// While it lives: SIGHUP (the terminal closed, or the parent died: PR_SET_PDEATHSIG), SIGINT
// and SIGTERM end the recording instead of the process, which then stores nothing.
class EndSignals {
  public:
    EndSignals() {
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &saved_[i]);
        ::prctl(PR_SET_PDEATHSIG, SIGHUP);
    }
    ~EndSignals() {
        ::prctl(PR_SET_PDEATHSIG, 0);
        for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &saved_[i], nullptr);
        for (int& fd : g_signalPipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;
    int Fd() const { return g_signalPipe[0]; }
    // The signal that came, 0 for none.
    int Received() const {
        char number = 0;
        return g_signalPipe[0] >= 0 && ::read(g_signalPipe[0], &number, 1) == 1 ? number : 0;
    }

  private:
    static constexpr int kSignals[3] = {SIGHUP, SIGINT, SIGTERM};
    struct sigaction saved_[3]{};
};

enum class End { kStopped, kTimeout, kParentGone, kSignal };

// Delivers the display's input until the recording has stopped, or until it must end without
// its user: no input for `timeoutSeconds`, the parent gone (also checked at every wake-up, as
// the death signal follows the parent thread), or an ending signal. Each wait follows a drain:
// events Xlib read while waiting for a reply sit in its queue, not in the socket. The source
// reports a closed connection itself; a descriptor gone without that report ends the recording
// as Stop would.
End RecordUntilStopped(macros::X11InputSource& source, macros::MacroRecording& recording,
                       device::Clock& clock, int timeoutSeconds, pid_t parent,
                       const EndSignals& signals, int& signal) {
    const std::uint64_t timeout = static_cast<std::uint64_t>(timeoutSeconds) * 1000000;
    std::uint64_t lastInput = clock.NowMicros();
    recording.OnRecorded([&] { lastInput = clock.NowMicros(); });
    for (;;) {
        source.Drain();
        if (recording.Running() == macros::RecordingKind::kNone) return End::kStopped;
        if (::getppid() != parent) return End::kParentGone;
        if ((signal = signals.Received()) != 0) return End::kSignal;
        const std::uint64_t idle = clock.NowMicros() - lastInput;
        if (idle >= timeout) return End::kTimeout;
        const int fd = source.Fd();
        pollfd p[2] = {{fd, POLLIN, 0}, {signals.Fd(), POLLIN, 0}};
        const int waitMs =
            static_cast<int>(std::min<std::uint64_t>(500, (timeout - idle) / 1000 + 1));
        if (fd < 0 || (poll(p, 2, waitMs) < 0 && errno != EINTR)) {
            recording.StartClick();
            return End::kStopped;
        }
    }
}

int RunRecord(Session& session, const RecordArgs& args, std::ostream& out, std::ostream& err) {
    const auto delays = ParseDelays(args.delays, err);
    if (!delays) return kUsageError;
    int slot = -1;
    const std::string& text = args.slot;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), slot);
    if (ec != std::errc() || end != text.data() + text.size() || slot < 0)
        return Usage(err, "SLOT must be a macro slot number (0, 1, ...) as macro list shows it");
    // The display first: without it the mouse is not even read.
    auto source = OpenDisplay(err);
    if (!source) return 1;
    // Taken before the mouse is read, so that a parent gone meanwhile is noticed.
    const pid_t parent = ::getppid();
    const EndSignals signals;

    auto mouse = Connect(session, true, err);
    if (!mouse) return 1;
    macros::MacroStore& store = mouse->store;
    if (store.Layout() == macros::MacroLayout::kNone)
        return Fail(err, "the mouse has no macro storage");
    if (slot >= store.MacroCount()) {
        const int count = store.MacroCount();
        return Fail(err, "no macro in slot " + text + " (the mouse has " + std::to_string(count) +
                             (count == 1 ? " macro)" : " macros)"));
    }
    MacroSession macro(*mouse);
    macros::MacroPage& page = macro.Page();
    page.SelectMacro(slot);
    page.ChooseRecordDelay(delays->choice);
    if (delays->choice == macros::DelayChoice::kFixed) page.SetRecordDelayField(delays->fixedMs);

    macros::MacroRecording recording(macro.Context(), page, *source, macros::RecordingKeyTables());
    recording.SetStopKey(kEscape);
    recording.SkipKeysHeldAtStart();
    switch (recording.StartClick()) {
        case macros::MacroRecording::Result::kStarted:
            break;
        case macros::MacroRecording::Result::kRefused:
            return Fail(err, "no room to record into macro " + text + ": the other macros use " +
                                 std::to_string(store.RecordingBase(slot) -
                                                static_cast<int>(macros::kNameFieldSize)) +
                                 " of " + std::to_string(macros::kPackedAreaSize) + " bytes");
        default:
            return Fail(err, "the X display delivers no input: " + source->Problem());
    }
    const std::string name = store.Name(slot);
    err << "recording macro " << text << " " << Quoted(name)
        << ": the keys and clicks of the whole display, in every window, until Escape stops it ("
        << args.timeoutSeconds << " s without input end it)" << std::endl;
    int signal = 0;
    const End ending = RecordUntilStopped(*source, recording, session.Clock(), args.timeoutSeconds,
                                          parent, signals, signal);
    if (ending != End::kStopped) {
        recording.Abort();
        const std::string why = ending == End::kTimeout
                                    ? "no input for " + std::to_string(args.timeoutSeconds) + " s"
                                : ending == End::kParentGone ? "the program that started it ended"
                                : signal == SIGHUP           ? "its terminal closed"
                                                             : "it was interrupted";
        return Fail(err, "macro record: " + why + "; the recording ended and nothing was stored");
    }

    // Nothing recorded: the script would have begun with the mode line.
    const macros::MacroScript& script = page.Script();
    if (script.Empty()) out << delays->modeLine << "\n";
    for (const std::string& line : script.Lines()) out << line << "\n";

    macro.Save();
    if (!WriteSucceeded(session, err)) return 1;
    const auto bytes = store.Events(slot).size();
    out << "macro " << text << " " << Quoted(name) << ": " << script.EventCount() << " events, "
        << bytes << " bytes\n";
    for (const std::string& line : macro.ChangedButtons()) out << line << "\n";
    switch (recording.LastStop().value_or(macros::StopReason::kUser)) {
        case macros::StopReason::kSourceLost:
            return Fail(err,
                        "the X display closed during the recording; what came before "
                        "was stored");
        case macros::StopReason::kRoomOut:
            err << "the macro is full: the recording stopped there\n";
            break;
        case macros::StopReason::kUser:
            break;
    }
    return 0;
}

Action DefineRecord(CLI::App& app) {
    auto args = std::make_shared<RecordArgs>();
    app.add_option("SLOT", args->slot, "macro slot, 0-based as macro list shows it")
        ->required()
        ->type_name(SlotWords());
    app.add_option("--delays", args->delays,
                   "delays between events: as recorded (the default), fixed=MS, or none")
        ->type_name("recorded|fixed=MS|none");
    app.add_option("--timeout", args->timeoutSeconds,
                   "end without storing anything after SECONDS without input (default 60)")
        ->type_name("SECONDS")
        ->check(CLI::Range(1, 86400).description(""));
    return [args](Session& session, std::ostream& out, std::ostream& err) {
        return RunRecord(session, *args, out, err);
    };
}

const CommandRegistrar kRecord({"macro record",
                                "record keys and mouse buttons from the X display into a macro",
                                DefineRecord});

}  // namespace
}  // namespace kelv::cli
