// The soak: a seeded random sequence of edits of every page, kelvctl commands, profile files and
// replugs, applied both to a program (through its controllers or its window) and to the model;
// after every step the virtual mouse must hold what the model says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/host.h"
#include "device/memory_map.h"
#include "device/virtual_mouse.h"
#include "tests/soak/model.h"

namespace kelv::soak {

enum class OpKind {
    kPage,         // a: ModelPage
    kAssign,       // a: button, b: menu Tag
    kCombination,  // a: button, text, code
    kAssignMacro,  // a: button, b: row
    kDpiLevel,     // a: level
    kDpiCurrent,   // a: level
    kDpiValue,     // a: level, b: step
    kDpiColour,    // a: level, colour (none: cancelled)
    kRate,         // a: choice 1..4
    kAim,          // a: step
    kRepeat,       // a: fire key, text typed, then the box is left
    kDelay,        // a: fire key, text
    kContinue,     // a: fire key
    kLedMode,      // a: mode 0..5
    kFall,         // a: step
    kLedColour,    // a: colour 1..7, colour
    kSelectMacro,  // a: row
    kNewMacro,     // text: name
    kRename,       // a: row, text: name
    kDeleteMacro,  // a: row
    kClearMacro,   // a: row, flag: answered Yes
    kDeleteEvent,  // a: row, b: item
    kInsertDelay,  // a: row, b: item, flag: after, text: field
    kImportOne,    // a: row, file
    kExportOne,    // a: row
    kSaveMacros,   //
    kSaveProfile,  //
    kLoadProfile,  // file
    kReset,        //
    kReplug,       //
    kKelvctl,      // args; flag: the model runs it as `command`
};

// One kelvctl command as the model runs it.
struct Command {
    std::string verb;  // "set dpi", "macro new", ...
    int a = 0, b = 0, profile = 1;
    std::optional<int> repeat, delay;
    std::optional<bool> continueFlag;
    std::optional<Colour> colour;
    std::string text;
};

struct Op {
    OpKind kind = OpKind::kReplug;
    int a = 0, b = 0;
    bool flag = false;
    std::string text, code;
    std::optional<Colour> colour;
    Bytes file;
    std::vector<std::string> args;
    Command command;
};

std::string Describe(const Op& op);

// What a step left behind that the model also predicts.
struct StepOutput {
    std::optional<Bytes> savedProfile;  // the file Save Profile wrote
    std::optional<Bytes> exported;      // the file Export One wrote
};

// A program the soak drives: the page controllers wired as the window wires them, or the window.
class SoakTarget {
  public:
    virtual ~SoakTarget() = default;
    // Starts up and finds and reads the mouse.
    virtual void Start() = 0;
    virtual StepOutput Apply(const Op& op) = 0;
    virtual device::VirtualMouse& Mouse() = 0;
    // Whether the caption of button 1..12 is there to be clicked.
    virtual bool ButtonShown(int /*k*/) { return true; }
    // Calls `wait` on every wait on the target's clock, kelvctl's runs included.
    virtual void WatchWaits(std::function<void()> wait) = 0;
};

// How often one step may wait on the clock. The longest steps (a replug, a profile loaded,
// a macro saved) wait a few hundred times: a step past this is a loop that does not end.
// Waits are counted rather than time taken so that the bound is the same on every machine.
inline constexpr long kMaxWaitsPerStep = 20000;

struct SoakSetup {
    device::Layout layout = device::Layout::A;
    int language = 1;
    int ledType = 1;  // bits 7-6 of LedMode the mouse starts with: 0 RGB, 1 Sync, 2 NT
};
SoakSetup SetupForSeed(std::uint64_t seed);
// The mouse's bytes at the start of a run with `setup`.
MouseMemory InitialMouse(const SoakSetup& setup);
// Puts `memory` into the virtual mouse (sections and packed area).
void LoadIntoMouse(device::VirtualMouse& mouse, device::Layout layout, const MouseMemory& memory);
MouseMemory MemoryOf(const device::VirtualMouse& mouse, device::Layout layout);
std::uint16_t PackedBase(device::Layout layout);

// Runs kelvctl in this process on `mouse`, through a state file in `dir`, in `clock`'s time.
// Returns the exit status.
int RunKelvctl(device::VirtualMouse& mouse, device::Clock& clock, const std::filesystem::path& dir,
               const std::vector<std::string>& args, std::string* output = nullptr);

// How often each kind of step ran, and how often it changed what the mouse holds.
struct SoakStats {
    std::map<std::string, std::pair<int, int>> steps;  // kind -> (run, changed the mouse)
    void Add(const SoakStats& other);
    std::string Summary() const;
};

struct SoakFailure {
    int step = 0;
    std::string what;
};

// Runs `steps` random steps of `seed` on `target` and on the model. The first step whose mouse
// or files differ from the model's ends the run; `log` receives one line per step. A step that
// waits more than kMaxWaitsPerStep times ends the process with the seed, the step and the last
// steps on stderr: it cannot be returned from, and would otherwise run on for good.
std::optional<SoakFailure> RunSoak(SoakTarget& target, std::uint64_t seed, int steps,
                                   std::vector<std::string>* log = nullptr,
                                   SoakStats* stats = nullptr);

}  // namespace kelv::soak
