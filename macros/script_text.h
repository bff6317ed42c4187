// A macro script as text, one line each, as `kelvctl macro show` prints it and `macro set`
// takes it back: the mode line, then one event a line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "macros/script.h"

namespace kelv::macros {

// The script of `text`, every line checked: the mode line ("00", "10" or "01" and a delay),
// then delay lines ("0 " and 0..65535 ms) and press or release lines whose code is exactly one
// record of that kind ("1 A CODE:8204"; the key name is free). Line ends may be "\n" or
// "\r\n"; one empty last line is the end of the text. nullopt with `error` naming the first
// line that is not one event, by its number from 1.
std::optional<MacroScript> ParseScriptText(std::string_view text, std::string& error);

}  // namespace kelv::macros
