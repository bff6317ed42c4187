// kelvctl macro record SLOT [--delays recorded|fixed=MS|none]: the Macro page's Record from the
// command line. Keys and mouse buttons come from the X display wherever they are typed, until
// Escape (not recorded) or until the macro's room runs out; the script lines are printed and the
// macro goes to the mouse as Save Macro sends it, buttons kept on their macros.
#include <poll.h>

#include <cerrno>
#include <charconv>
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
    auto source = std::make_unique<macros::X11InputSource>();
    if (!source->Usable()) {
        Fail(err, "macro record needs an X11 display with XInput 2.2: " + source->Problem() +
                      " at DISPLAY=" + display);
        return nullptr;
    }
    return source;
}

// Delivers the display's input until the recording has stopped. Each wait follows a drain:
// events Xlib read while waiting for a reply sit in its queue, not in the socket. The source
// reports a closed connection itself; a descriptor gone without that report ends the
// recording as Stop would.
void RecordUntilStopped(macros::X11InputSource& source, macros::MacroRecording& recording) {
    for (;;) {
        source.Drain();
        if (recording.Running() == macros::RecordingKind::kNone) return;
        const int fd = source.Fd();
        pollfd p{fd, POLLIN, 0};
        if (fd < 0 || (poll(&p, 1, -1) < 0 && errno != EINTR)) {
            recording.StartClick();
            return;
        }
    }
}

int RunRecord(Session& session, const RecordArgs& args, std::ostream& out, std::ostream& err) {
    const auto delays = ParseDelays(args.delays, err);
    if (!delays) return 1;
    int slot = -1;
    const std::string& text = args.slot;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), slot);
    if (ec != std::errc() || end != text.data() + text.size() || slot < 0)
        return Fail(err, "SLOT must be a macro slot number (0, 1, ...) as macro list shows it");
    // The display first: without it the mouse is not even read.
    auto source = OpenDisplay(err);
    if (!source) return 1;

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
            return Fail(err, "the X display delivers no input");
    }
    const std::string name = store.Name(slot);
    err << "recording macro " << text << " " << Quoted(name)
        << ": keys and mouse buttons anywhere on the display; Escape stops" << std::endl;
    RecordUntilStopped(*source, recording);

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
    app.add_option("SLOT", args->slot, "macro slot, 0-based as macro list shows it")->required();
    app.add_option("--delays", args->delays,
                   "delays between events: as recorded (the default), fixed=MS, or none")
        ->type_name("recorded|fixed=MS|none");
    return [args](Session& session, std::ostream& out, std::ostream& err) {
        return RunRecord(session, *args, out, err);
    };
}

const CommandRegistrar kRecord({"macro record",
                                "record keys and mouse buttons from the X display into a macro",
                                DefineRecord});

}  // namespace
}  // namespace kelv::cli
