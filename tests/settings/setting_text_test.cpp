// The settings as kelvctl writes them.
#include "settings/setting_text.h"

#include <gtest/gtest.h>

namespace kelv::settings {
namespace {

TEST(SettingText, ColoursDpiValuesAndModes) {
    const struct {
        const char* text;
        std::optional<config::Rgb> colour;
    } colours[] = {
        {"#FF8000", config::Rgb{255, 128, 0}},
        {"#0a0B0c", config::Rgb{10, 11, 12}},
        {"FF8000", {}},
        {"#FF800", {}},
        {"#FF80000", {}},
        {"#GG8000", {}},
        {"", {}},
    };
    // Only "#" followed by exactly six hex digits, in either case, parses; no "#", five or seven
    // digits, a non-hex digit or an empty string give nullopt.
    for (const auto& c : colours) EXPECT_EQ(ParseHexColour(c.text), c.colour) << c.text;
    EXPECT_EQ(HexColour({255, 8, 171}), "#FF08AB");

    // Lookups go through this table of texts: "2000" is expected to give code 7 and "6000" code
    // 11.
    const res::MapStringTable texts{{"Str300", "200"}, {"Str307", "2000"}, {"Str311", "6000"}};
    EXPECT_EQ(DpiCodeOfValue("2000", texts), 7);
    EXPECT_EQ(DpiCodeOfValue("6000", texts), 11);
    // Only an exact match counts: a leading zero, a trailing space, an unlisted value or an empty
    // string give nullopt.
    for (const char* text : {"20", "02000", "", "2000 "})
        EXPECT_EQ(DpiCodeOfValue(text, texts), std::nullopt) << text;

    const struct {
        const char* text;
        std::optional<int> mode;
    } modes[] = {{"off", 0}, {"OFF", 0}, {"1", 1}, {"5", 5}, {"0", {}}, {"6", {}}, {"of", {}}};
    // "off" in any case gives 0 and digits 1 to 5 pass; "0", "6" and the prefix "of" fail.
    for (const auto& m : modes) EXPECT_EQ(ParseLightingMode(m.text), m.mode) << m.text;
}

}  // namespace
}  // namespace kelv::settings
