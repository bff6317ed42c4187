// kelvctl's shared pieces: global options, the session (which HID port, which virtual mouse)
// and the table of subcommands.
//
// Every subcommand lives in its own cmd_*.cpp and registers itself with a static
// CommandRegistrar, so adding one touches nothing else. Its path is the words after "kelvctl";
// a path of several words nests it under the command of the shorter path ("macro export" under
// "macro"). A group is a command without Define: it only holds subcommands, is left out of the
// tree while it holds none, and a missing parent is made an empty group. A command with Define
// may hold subcommands too ("pointer" and "pointer set"): without one on the line, it runs
// itself. Options and arguments are CLI11's; Define allocates what they fill, because the
// tree is built anew on every Run(). JSON goes out through WriteJson (json_writer.h), so that
// every command's JSON looks like dump's.
//
// Example, cli/cmd_set_dpi.cpp for `kelvctl set dpi LEVEL VALUE` (the group "set" is
// registered in cmd_set.cpp):
//
//   Action DefineSetDpi(CLI::App& app) {
//       auto level = std::make_shared<int>(0);
//       auto value = std::make_shared<int>(0);
//       app.add_option("LEVEL", *level, "DPI level, 1..8")->required()->check(CLI::Range(1, 8));
//       app.add_option("VALUE", *value, "DPI value, as dump shows it")->required();
//       return [level, value](Session& session, std::ostream& out, std::ostream& err) {
//           auto mouse = Connect(session, true, err);  // cmd_support.h
//           if (!mouse) return 1;
//           ...                                        // change and write one piece
//           if (!WriteSucceeded(session, err)) return 1;
//           out << "DPI level " << *level << " is " << *value << "\n";
//           return 0;
//       };
//   }
//   const CommandRegistrar kSetDpi({"set dpi", "change the DPI value of a level", DefineSetDpi});
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "device/device_link.h"
#include "device/hid_port.h"
#include "device/hidraw_port.h"
#include "device/host.h"
#include "device/memory_map.h"
#include "device/virtual_mouse.h"
#include "device/virtual_session.h"
#include "settings/desktop_pointer.h"
#include "settings/pointer_backend_name.h"

namespace kelv::cli {

struct GlobalOptions {
    std::string sysfsRoot = "/sys";
    std::string devRoot = "/dev";
    device::VirtualMouseRequest virtualMouse;
    // --pointer-backend; absent: the desktop of the session kelvctl runs in.
    std::optional<settings::PointerBackendKind> pointerBackend;
    // The machine's clock unless a test runs the commands in its own time.
    device::Clock* clock = nullptr;
    // --device: a node of the mouse (as list shows it) or its number there; empty: the first.
    std::string device;
    // The kernel's hidraw calls unless a test stands in for them.
    device::HidrawSyscalls* hidrawCalls = nullptr;
    // -v: what kelvctl does, on `verboseErr`; -vv: every report too, as --virtual-log writes it.
    int verbosity = 0;
    std::ostream* verboseErr = nullptr;
    // --log: every report appended to this file.
    std::string logFile;
};

// What a subcommand works with. The virtual mouse, when asked for, is saved back to its file
// by Finish().
class Session {
  public:
    // nullptr with `error` set when the virtual mouse file cannot be used.
    static std::unique_ptr<Session> Create(const GlobalOptions& options, std::string& error);
    ~Session();

    // The chosen mouse's interfaces (--device, or the first of several mice).
    device::HidPort& Port();
    // Every HID interface, whichever mouse was chosen.
    device::HidPort& AllInterfaces() { return *all_; }
    // Said before the mouse is used when kelvctl took the first of several mice on its own.
    const std::string& MouseNote() const { return mouseNote_; }
    // Reports to the mouse that failed since the last ForgetFailedReports(), as its link tells
    // them (NoteFailure): the link carries on past a refusal, as the window does.
    int FailedReports() const { return failedReports_; }
    void ForgetFailedReports();
    void NoteFailure(const device::ReportFailure& failure);
    // What became of them, for an error line: "the mouse answered noise while reading the
    // macro area", or "3 reports were refused or not answered while writing the profile
    // section". A mouse lost on the way is named rather than the refusals before it.
    // `activity` ("when asked what it is") replaces what the reports were about.
    std::string FailureText(std::optional<std::string_view> activity = {}) const;
    device::Clock& Clock() { return *clock_; }
    // The embedded default image.
    std::span<const std::uint8_t> Image() const { return image_; }
    device::VirtualMouse* VirtualMouse() { return virtual_ ? &virtual_->Mouse() : nullptr; }
    // The desktop's pointer settings, through the backend --pointer-backend named or the
    // session's own; opened at the first use.
    settings::DesktopPointerSettings& DesktopPointer();
    bool Finish(std::string& error);

  private:
    Session() = default;
    device::SystemClock systemClock_;
    device::Clock* clock_ = &systemClock_;
    std::span<const std::uint8_t> image_;
    std::unique_ptr<device::VirtualSession> virtual_;
    std::unique_ptr<device::HidPort> hidraw_;
    device::HidPort* port_ = nullptr;
    device::HidPort* all_ = nullptr;
    std::unique_ptr<device::HidPort> chosen_;
    std::unique_ptr<device::HidPort> logging_;
    std::FILE* log_ = nullptr;
    std::string mouseNote_;
    int failedReports_ = 0;
    std::optional<device::ReportFailure> firstFailure_;
    std::optional<device::ReportFailure> lostAt_;  // the report that found the mouse gone
    std::optional<settings::PointerBackendKind> pointerBackend_;
    std::unique_ptr<settings::DesktopPointerSettings> pointer_;
};

// Runs a parsed command: the exit status, with errors written to `err` as one line (use Fail).
using Action = std::function<int(Session& session, std::ostream& out, std::ostream& err)>;

struct Command {
    std::string_view path;     // "dump", "macro export"
    std::string_view summary;  // one line for --help
    // Adds the command's options and arguments to `app` and returns what runs it; nullptr
    // for a group.
    Action (*define)(CLI::App& app) = nullptr;
};

struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command);
};

// For an argument the parser takes as optional because its place depends on other words, but
// the command always needs (FILE of "macro export [--all] [SLOT] FILE"): help and listings show
// it required. `option` belongs to `app`.
void ShowRequired(CLI::App& app, const CLI::Option& option);

// "1|2|...|n": the words completion offers for an argument 1..n, as its type name. An argument
// whose type name holds '|' completes to those words (kelvctl --list-values).
std::string NumberWords(int first, int last);

// Registered commands and groups, sorted by path.
std::vector<Command> Commands();

// Four lower-case hex digits, as IDs are written in listings and udev rules.
std::string Hex4(unsigned value);

// "1 report was refused or not answered", or "<n> reports were ...".
std::string FailedReportsText(int failed);
// "the mouse was unplugged", "the mouse stopped answering", "the mouse answered noise", ...
std::string_view FaultText(device::HidFault fault);
// What the link was doing when `failure` happened: "while reading the macro area", "when asked
// what it is".
std::string FailureActivity(const device::ReportFailure& failure);

// Writes "kelvctl: <message>" as one line (control characters shown as '?', io::Printable) and
// returns the failure status 1. Texts from the mouse or a file that go to standard output pass
// through io::Printable too.
int Fail(std::ostream& err, std::string_view message);
// The exit status of a command line that is wrong: an unknown command or option, a missing
// argument, a value out of range or of the wrong form.
inline constexpr int kUsageError = 2;
// As Fail for a command line that is wrong; returns kUsageError. The message ends with where
// to look ("(see kelvctl set --help)"), as every usage error does.
int Usage(std::ostream& err, std::string_view message);

// The whole program, for tests and main().
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same on `clock`, so that a test's commands wait in its time, not the machine's.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        device::Clock& clock);
// The same with the options a test sets beforehand (its clock, its kernel).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const GlobalOptions& options);

}  // namespace kelv::cli
