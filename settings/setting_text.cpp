/*
 * Turns the Advanced and Breathing Light pages' values to and from text. DPI codes are matched
 * against their captions in the string table, colours are parsed and printed as #RRGGBB, and
 * lighting modes are parsed from "off" or a single digit.
 */
#include "settings/setting_text.h"

#include <cstdio>

#include "settings/advanced_page.h"
#include "settings/breathing_page.h"

namespace kelv::settings {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string ValueText(int code, const res::StringTable& texts) {
    // Code 3 looks up key Str303.
    return texts.Text("Str" + std::to_string(300 + code));
}

}  // namespace

std::optional<int> DpiCodeOfValue(std::string_view text, const res::StringTable& texts) {
    for (int code = 0; code < kDpiStepCount; ++code)
        if (!text.empty() && ValueText(code, texts) == text) return code;
    return std::nullopt;
}

std::string DpiValueList(const res::StringTable& texts) {
    std::string list;
    for (int code = 0; code < kDpiStepCount; ++code)
        list += (code == 0 ? "" : ", ") + ValueText(code, texts);
    return list;
}

std::optional<config::Rgb> ParseHexColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = HexDigit(text[1 + 2 * i]);
        const int lo = HexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "#1A2b3C", the first pair gives 1 * 16 + 10 = 26.
        channel[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return config::Rgb{channel[0], channel[1], channel[2]};
}

std::string HexColour(config::Rgb colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.r, colour.g, colour.b);
    return text;
}

std::optional<int> ParseLightingMode(std::string_view text) {
    // OR-ing with 0x20 folds ASCII upper-case letters to lower case, so "OFF" and "Off" both
    // match.
    if (text.size() == 3 && (text[0] | 0x20) == 'o' && (text[1] | 0x20) == 'f' &&
        (text[2] | 0x20) == 'f') {
        return 0;
    }
    // This accepts '1' up to the digit of kLedModeMax; '0' is not a mode.
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '0' + kLedModeMax) return text[0] - '0';
    return std::nullopt;
}

}  // namespace kelv::settings
