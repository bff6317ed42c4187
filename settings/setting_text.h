// The Advanced and Breathing Light pages' values written as text, the way kelvctl takes and
// prints them: DPI values as the value captions show them, colours as #RRGGBB, lighting modes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/sections.h"
#include "resources/string_table.h"

namespace kelv::settings {

// The DPI code 0..11 whose value caption (Str300..Str311 of `texts`) is exactly `text`.
std::optional<int> DpiCodeOfValue(std::string_view text, const res::StringTable& texts);
// "200, 400, ..., 6000": the twelve captions.
std::string DpiValueList(const res::StringTable& texts);

// "#RRGGBB", hex digits of either case; nullopt for any other text.
std::optional<config::Rgb> ParseHexColour(std::string_view text);
// "#RRGGBB" in upper case.
std::string HexColour(config::Rgb colour);

// "off" (any case) is 0, "1".."5" are themselves; nullopt otherwise.
std::optional<int> ParseLightingMode(std::string_view text);

}  // namespace kelv::settings
