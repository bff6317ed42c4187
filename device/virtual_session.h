// The --virtual-mouse family of command-line options and the virtual mouse they ask for, shared
// by every program so that all of them accept the same words and keep the same state file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/host.h"
#include "device/memory_map.h"
#include "device/virtual_mouse.h"

namespace kelv::device {

struct VirtualMouseRequest {
    bool enabled = false;
    std::string file;  // empty: kept in memory only
    std::optional<Layout> layout;
    std::optional<std::uint8_t> chipType;
    bool split = false;   // separate command and data interfaces
    bool decoys = false;  // a keyboard and interfaces that look almost like the mouse
    std::string logFile;  // every report appended as a line; empty: none
    // Faults, counted from the start of the run; 0 = none.
    int vanishAfter = 0;    // the mouse leaves the bus after this many reports
    int refuseCommand = 0;  // the Nth command report is refused
    int garbageFetch = 0;   // the Nth fetch answers noise
    int hangAfter = 0;      // the mouse answers nothing after this many reports
    // How long an unanswered request waits before it fails; the kernel's 5 s when not given.
    std::optional<unsigned> timeoutMs;
};

// One of the options, for help texts and command listings.
struct VirtualMouseSwitch {
    std::string_view name;       // "--virtual-layout"
    std::string_view value;      // "A|B|C", "N", "FILE"; empty for a switch without a value
    bool valueOptional = false;  // the value only as "--name=VALUE" (--virtual-mouse[=FILE])
    std::string_view help;       // lines after the first start with '\n'
    bool fault = false;          // a fault to reproduce, for tests rather than users
};
std::span<const VirtualMouseSwitch> VirtualMouseSwitches();

// Help lines for the options that are faults or those that are not, aligned like the programs'
// other options.
std::string VirtualMouseHelp(bool faults);

// One option's help line: `head` ("  --name=VALUE"), then `text` in the column of the others'
// texts (a line of its own after a head too long for that column, so that the two never run
// together); the lines after the first of `text` start with '\n'.
std::string OptionHelpLine(std::string_view head, std::string_view text);

enum class OptionResult { NotMine, Taken, Error };

// Takes args[i] when it is one of the options (and, for "--opt value", the value after it,
// advancing i). On a bad value the result is Error with `error` set.
OptionResult TakeVirtualMouseOption(std::span<const std::string> args, std::size_t& i,
                                    VirtualMouseRequest& request, std::string& error);

// Checks the options together once all are taken; "" when they fit.
std::string CheckVirtualMouseRequest(const VirtualMouseRequest& request);

// A virtual mouse and the port it sits on, its state loaded from the request's file.
class VirtualSession {
  public:
    // nullptr with `error` set when the state file is damaged, foreign, or of another layout
    // than asked for. A missing file starts a fresh mouse holding the default image.
    static std::unique_ptr<VirtualSession> Open(const VirtualMouseRequest& request, Clock& clock,
                                                std::span<const std::uint8_t> image,
                                                std::string& error, bool keepLog = true);

    ~VirtualSession();
    VirtualSession(const VirtualSession&) = delete;
    VirtualSession& operator=(const VirtualSession&) = delete;

    VirtualMouse& Mouse() { return *mouse_; }
    VirtualHidPort& Port() { return *port_; }
    // Writes the state back to the file when it changed or the file is new (nothing to do
    // without one). Also false when a line of the report log could not be written.
    bool Save(std::string& error);

  private:
    VirtualSession() = default;
    void WriteLogLine(const VirtualExchange& exchange);

    std::unique_ptr<VirtualMouse> mouse_;
    std::unique_ptr<VirtualHidPort> port_;
    std::string file_;
    std::vector<std::uint8_t> saved_;  // the file's bytes as loaded or last saved; empty: none
    std::FILE* log_ = nullptr;
    std::string logFile_;
    int logErrno_ = 0;  // the first failed write
};

}  // namespace kelv::device
