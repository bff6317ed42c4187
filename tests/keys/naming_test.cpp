/*
 * Checks NameOfCode, which turns a code text into its shown name using a string table, the fire
 * key parameter and an optional macro directory, and also reports any fire settings a fire key
 * code carries. One form returns both in a CodeName; the other also writes the reported settings
 * into an array of three FireSettings. Names taken from the string table come back empty when the
 * string is missing, while combination names are built without the table.
 */
#include "keys/naming.h"

#include <gtest/gtest.h>

#include "english_strings.h"

namespace kelv::keys {
namespace {

// Each case checks both the name and the fire update. Only fire key codes carry an update, and a
// text that is malformed or names nothing yields an empty name rather than failing.
TEST(NameOfCode, NamesAndFireSideEffects) {
    struct Case {
        const char* text;
        std::uint8_t fireKeyIds;
        const char* name;
        std::optional<FireSettingsUpdate> fire;
    };
    // Across the fire cases, the repeat is one more than the low nibble of the second byte (03
    // gives 4, 0F gives 16). The delay is the last two bytes read as a number (0014 gives 20, 0FFE
    // gives 4094), and 0x80 in the second byte sets the flag, as 06110010 against 06910010 shows.
    // The fire key named depends on fireKeyIds as well as on that byte.
    const Case cases[] = {
        {"01040000", 0x31, "Middle Key", std::nullopt},
        {"01030000", 0x31, "", std::nullopt},  // two button bits: no such function
        {"06030014", 0x31, "Fire Key2", FireSettingsUpdate{2, {4, 20, false}}},
        {"06110010", 0x31, "Fire Key1", FireSettingsUpdate{1, {2, 16, false}}},
        {"06910010", 0x31, "Fire Key1", FireSettingsUpdate{1, {2, 16, true}}},
        {"06140010", 0x31, "Fire Key3", FireSettingsUpdate{3, {5, 16, false}}},
        {"060F0000", 0x31, "Fire Key3", FireSettingsUpdate{3, {16, 0, false}}},
        {"06330010", 0x33, "Fire Key1", FireSettingsUpdate{1, {4, 16, false}}},  // both nibbles
        {"06FF0FFE", 0xF0, "Fire Key2", FireSettingsUpdate{2, {16, 4094, true}}},
        {"05000000", 0x31, "AIM Key", std::nullopt},
        {"05FF1234", 0x31, "AIM Key", std::nullopt},
        {"08000000", 0x31, "LED Switch", std::nullopt},
        {"0C000000", 0x31, "Report Rate", std::nullopt},
        {"09020000", 0x31, "CPI -", std::nullopt},
        {"0300E200", 0x31, "Mute", std::nullopt},
        {"03022A00", 0x31, "WWW Favorites", std::nullopt},
        {"03018A00", 0x31, "E-Mail", std::nullopt},
        {"02080700", 0x31, "Desktop", std::nullopt},
        {"02080600", 0x31, "Win+C", std::nullopt},
        {"02030400", 0x31, "Ctrl+Shift+A", std::nullopt},
        {"02000400", 0x31, "A", std::nullopt},
        {"02000405", 0x31, "A+B", std::nullopt},
        {"02000004", 0x31, "A", std::nullopt},
        {"02010000", 0x31, "Ctrl+", std::nullopt},
        {"020F0000", 0x31, "Ctrl+Shift+Alt+Win+", std::nullopt},
        {"02000000", 0x31, "", std::nullopt},
        {"0200C300", 0x31, "Media_Play_Pause", std::nullopt},
        {"0200E300", 0x31, "Win", std::nullopt},
        {"0204E0E1", 0x31, "Alt+Left Ctrl+Left Shift", std::nullopt},
        {"02006400", 0x31, "", std::nullopt},  // a usage no key produces
        // Exact texts only: lower-case digits fall through to the combination naming.
        {"0c000000", 0x31, "", std::nullopt},
        {"0e000000", 0x31, "", std::nullopt},
        {"00000000", 0x31, "", std::nullopt},
        {"FFFFFFFF", 0x31, "", std::nullopt},
        {"0A000000", 0x31, "", std::nullopt},
        {"10022000", 0x31, "", std::nullopt},  // no macro directory
        {"06", 0x31, "", std::nullopt},        // malformed: no fire key to load
        {"", 0x31, "", std::nullopt},
        {"0601001G", 0x31, "", std::nullopt},
    };
    for (const Case& c : cases) {
        // No macro directory is given, so a macro code such as 10022000 gets no name.
        const CodeName named = NameOfCode(c.text, {test::EnglishStrings(), c.fireKeyIds, nullptr});
        EXPECT_EQ(named.name, c.name) << c.text;
        EXPECT_EQ(named.fire, c.fire) << c.text;
    }
}

// The array form stores an update at the fire key number minus one (Fire Key2 goes to fire[1]) and
// leaves the other entries alone. A code with no update, such as the Left Key code, changes
// nothing already stored.
TEST(NameOfCode, AppliesTheFireSettingsItFinds) {
    std::array<FireSettings, 3> fire{};
    const NamingContext context{test::EnglishStrings(), 0x31, nullptr};
    EXPECT_EQ(NameOfCode("06030014", context, fire), "Fire Key2");
    EXPECT_EQ(fire[1], (FireSettings{4, 20, false}));
    EXPECT_EQ(fire[0], FireSettings{});
    EXPECT_EQ(fire[2], FireSettings{});
    EXPECT_EQ(NameOfCode("01010000", context, fire), "Left Key");
    EXPECT_EQ(fire[1], (FireSettings{4, 20, false}));
}

// With a table holding only Str210, the Left Key code is named Left and the Right Key code is
// named empty. A fire key code still reports its settings even though its name is empty.
TEST(NameOfCode, AMissingStringNamesAsEmpty) {
    const res::MapStringTable partial{{"Str210", "Left"}};
    const NamingContext context{partial, 0x31, nullptr};
    EXPECT_EQ(NameOfCode("01010000", context).name, "Left");
    EXPECT_EQ(NameOfCode("01020000", context).name, "");
    const CodeName fire = NameOfCode("06110010", context);
    EXPECT_EQ(fire.name, "");
    EXPECT_TRUE(fire.fire);
    // Combination names do not come from the language table.
    EXPECT_EQ(NameOfCode("02030400", context).name, "Ctrl+Shift+A");
}

}  // namespace
}  // namespace kelv::keys
