// Any text as the script file of `kelvctl macro set`: refused with the number of the line at
// fault, or a script whose events encode to whole records and print back to a text that is
// taken again as the same events.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macros/events.h"
#include "macros/script.h"
#include "macros/script_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelv::macros;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = ParseScriptText(text, error);
    if (!script) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::vector<std::uint8_t> bytes = MacroListToBin(*script);
    const EventWalk walk = WalkEvents(bytes, bytes.size());
    if (!walk.terminated || walk.eventBytes + 1 != bytes.size()) __builtin_trap();

    // What `macro show` would print of those events, taken back.
    const auto shown = RefreshMacroList(bytes, [](std::uint8_t) { return std::string("K"); });
    std::string printed;
    for (const std::string& line : shown.script.Lines()) printed += line + "\n";
    const auto again = ParseScriptText(printed, error);
    if (!again || MacroListToBin(*again) != bytes) __builtin_trap();
    return 0;
}
