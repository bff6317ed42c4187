/*
 * Turns the colours people type into an Rgb and prints stored colours back in a form they can type
 * again. ParseColour tries the name table first, ignoring case, then the hex forms. ColourNames
 * lists that same table, so the completion words and the names accepted stay alike.
 */
#include "cli/colour_text.h"

#include <array>

#include "settings/advanced_page.h"
#include "settings/setting_text.h"

namespace kelv::cli {

namespace {

struct NamedColour {
    std::string_view name;
    std::uint32_t rgb;
};
// 19 entries: the sixteen basic names plus grey, magenta and cyan, which repeat the values of
// gray, fuchsia and aqua.
constexpr std::array<NamedColour, 19> kNames{{
    {"black", 0x000000},   {"silver", 0xC0C0C0},  {"gray", 0x808080},  {"grey", 0x808080},
    {"white", 0xFFFFFF},   {"maroon", 0x800000},  {"red", 0xFF0000},   {"purple", 0x800080},
    {"fuchsia", 0xFF00FF}, {"magenta", 0xFF00FF}, {"green", 0x008000}, {"lime", 0x00FF00},
    {"olive", 0x808000},   {"yellow", 0xFFFF00},  {"navy", 0x000080},  {"blue", 0x0000FF},
    {"teal", 0x008080},    {"aqua", 0x00FFFF},    {"cyan", 0x00FFFF},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ASCII only; other bytes compare as they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Bits above the low 24 are dropped.
config::Rgb FromValue(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

}  // namespace

std::optional<config::Rgb> ParseColour(std::string_view text) {
    for (const NamedColour& named : kNames)
        if (SameName(text, named.name)) return FromValue(named.rgb);
    std::string_view digits = text;
    if (digits.starts_with("#")) {
        digits.remove_prefix(1);
    } else if (digits.size() == 8 && digits[0] == '0' && Lower(digits[1]) == 'x') {
        digits.remove_prefix(2);
    } else if (digits.size() != 6) {
        return std::nullopt;  // "RGB" alone is too easily a number meant as something else
    }
    if (digits.size() != 6 && digits.size() != 3) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        // #RGB doubles each digit: #F80 is #FF8800.
        value = digits.size() == 3 ? value << 8 | static_cast<std::uint32_t>(d * 17)
                                   : value << 4 | static_cast<std::uint32_t>(d);
    }
    // The short form shifts 8 bits per digit and the long form 4, so both reach 24 bits.
    return FromValue(value);
}

std::string StoredColourText(config::Rgb intensities) {
    // Converts the stored intensities to their screen colour first, then formats that as
    // "#RRGGBB".
    return settings::HexColour(settings::ScreenColour(intensities));
}

std::string ColourNames() {
    std::string names;
    for (const NamedColour& named : kNames)
        names += (names.empty() ? "" : "|") + std::string(named.name);
    return names;
}

}  // namespace kelv::cli
