// Colours as people type them on a command line, and as kelvctl prints them so that the printed
// form can be typed back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/sections.h"

namespace kelv::cli {

// "#RRGGBB", "RRGGBB", "#RGB", "0xRRGGBB" or one of the sixteen basic colour names of HTML and
// CSS (black, silver, gray, white, maroon, red, purple, fuchsia, green, lime, olive, yellow,
// navy, blue, teal, aqua) with grey, magenta and cyan, case-insensitive. A screen colour.
std::optional<config::Rgb> ParseColour(std::string_view text);

// The forms ParseColour takes, for help texts and errors.
inline constexpr std::string_view kColourForms =
    "#RRGGBB, RRGGBB, #RGB, 0xRRGGBB or a basic colour name (red, lime, blue, ...)";
// The value name of a colour wherever one is taken.
inline constexpr std::string_view kColourValue = "COLOUR";

// A colour as the mouse stores it (an intensity 0..15 a channel) in the form the set commands
// take, "#RRGGBB": the screen colour whose intensities those are, so that setting it stores the
// same intensities again. Stored bytes above 15 light fully and show as FF.
std::string StoredColourText(config::Rgb intensities);

// The basic names as the words completion offers: "black|silver|...".
std::string ColourNames();

}  // namespace kelv::cli
