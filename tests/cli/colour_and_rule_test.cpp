// Colours as typed and printed, and what kelvctl says about a mouse this user may not open.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "cli/colour_text.h"
#include "cli/connection.h"

namespace kelv::cli {
namespace {

// Six hex digits are accepted after '#', '0x', '0X' or no prefix, in any case. Three digits are
// accepted only after '#', each doubled, so #F80 gives FF8800. Colour names are accepted in any
// case. Anything else, including a decimal number, gives no value.
TEST(Colour, TheFormsPeopleType) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> rgb;  // none: refused
    } cases[] = {
        {"#FF8000", 0xFF8000},
        {"#ff8000", 0xFF8000},
        {"FF8000", 0xFF8000},
        {"0xFF8000", 0xFF8000},
        {"0XfF8000", 0xFF8000},
        {"#F80", 0xFF8800},
        {"#000", 0x000000},
        {"red", 0xFF0000},
        {"RED", 0xFF0000},
        {"Navy", 0x000080},
        {"grey", 0x808080},
        {"gray", 0x808080},
        {"cyan", 0x00FFFF},
        {"aqua", 0x00FFFF},
        {"fuchsia", 0xFF00FF},
        {"lime", 0x00FF00},
        {"silver", 0xC0C0C0},
        // Neither a colour nor a number that could be one.
        {"", std::nullopt},
        {"#", std::nullopt},
        {"F80", std::nullopt},
        {"#FF800", std::nullopt},
        {"#FF80000", std::nullopt},
        {"0xF80", std::nullopt},
        {"0x", std::nullopt},
        {"#GG0000", std::nullopt},
        {"FF 800", std::nullopt},
        {"redd", std::nullopt},
        {"re", std::nullopt},
        {"#-F8000", std::nullopt},
        {"0x+F8000", std::nullopt},
        {"##F8000", std::nullopt},
        {"16777215", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto colour = ParseColour(c.text);
        // Presence is asserted first, so *c.rgb is only read for accepted cases. The expected
        // 0xRRGGBB is split into bytes, for example 0xFF8000 gives {255, 128, 0}.
        ASSERT_EQ(colour.has_value(), c.rgb.has_value()) << c.text;
        if (!colour) continue;
        EXPECT_EQ(*colour, (config::Rgb{static_cast<std::uint8_t>(*c.rgb >> 16),
                                        static_cast<std::uint8_t>(*c.rgb >> 8),
                                        static_cast<std::uint8_t>(*c.rgb)}))
            << c.text;
    }
}

// What is printed, typed back, stores the intensities it was printed from.
TEST(Colour, PrintedFormStoresTheSameIntensities) {
    // Stored intensities run from 0 to 15. Printing and parsing them back gives n * 17, so stored
    // 7 prints as 77 and parses to 119.
    for (int n = 0; n <= 15; ++n) {
        const auto v = static_cast<std::uint8_t>(n);
        const config::Rgb stored{v, static_cast<std::uint8_t>(15 - n), 0};
        const auto typed = ParseColour(StoredColourText(stored));
        ASSERT_TRUE(typed) << StoredColourText(stored);
        EXPECT_EQ(*typed, (config::Rgb{static_cast<std::uint8_t>(n * 17),
                                       static_cast<std::uint8_t>((15 - n) * 17), 0}));
    }
    // Each intensity prints as one hex digit, doubled.
    EXPECT_EQ(StoredColourText({15, 7, 0}), "#FF7700");
    // The default image's 100 lights fully.
    EXPECT_EQ(StoredColourText({100, 100, 100}), "#FFFFFF");
}

// InstalledUdevRule returns the path of the first folder in list order that holds a file of the
// rule's name, or an empty string. A folder of that name does not count, and the packaged folder
// wins over the admin one.
TEST(DeniedMouse, TheRuleWhereItIsInstalledOrHowToInstallIt) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kelv-rules-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern string becomes
    // its path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const std::string packaged = (root / "usr").string(), admin = (root / "etc").string();
    fs::create_directories(packaged);
    fs::create_directories(admin);
    const std::string_view folders[] = {packaged, admin};
    const std::string name(kUdevRuleName);

    EXPECT_EQ(InstalledUdevRule(folders), "");
    // A folder where the rule should be is no rule.
    fs::create_directory(packaged + "/" + name);
    EXPECT_EQ(InstalledUdevRule(folders), "");
    std::ofstream(admin + "/" + name) << "rule\n";
    EXPECT_EQ(InstalledUdevRule(folders), admin + "/" + name);
    fs::remove(packaged + "/" + name);
    std::ofstream(packaged + "/" + name) << "rule\n";
    EXPECT_EQ(InstalledUdevRule(folders), packaged + "/" + name);
    // The whole temporary tree is removed before the text checks.
    fs::remove_all(root);

    // DeniedMouseText gives a single line: the device path, the reload command, and either where
    // the rule is installed or how to install the package.
    const std::string installed = DeniedMouseText("/dev/hidraw3", "/usr/lib/udev/rules.d/" + name);
    const std::string missing = DeniedMouseText("/dev/hidraw3", "");
    for (const std::string& text : {installed, missing}) {
        EXPECT_TRUE(text.starts_with("/dev/hidraw3 is the mouse, but this user may not open it"));
        EXPECT_NE(text.find("sudo udevadm control --reload && sudo udevadm trigger"),
                  std::string::npos);
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
    EXPECT_NE(installed.find("/usr/lib/udev/rules.d/70-kelv731x.rules is installed"),
              std::string::npos);
    EXPECT_EQ(installed.find("cmake --install"), std::string::npos);
    EXPECT_NE(missing.find("install the kelv731x package"), std::string::npos);
}

}  // namespace
}  // namespace kelv::cli
