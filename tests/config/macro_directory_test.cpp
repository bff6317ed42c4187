// The macro directory's matching rule, as the key naming uses it.
#include "config/macro_directory.h"

#include <gtest/gtest.h>

#include "../keys/english_strings.h"

namespace kelv::config {
namespace {

using keys::CombinationText;
using keys::MacroDirectory;
using keys::NameOfCode;

// The same four names behind three storage kinds. Flash uses no slot list. I2C uses four slots
// whose second field is an address; a first field of 0 marks a slot without a macro, as the case
// comment says. None has a slot that is never consulted.
TEST(MacroNames, MatchByStorageLayout) {
    using Slot = SlotMacroDirectory::Slot;
    const std::vector<std::string> names = {"zero", "one", "two", "three"};
    const SlotMacroDirectory flash(StorageKind::Flash, {}, names);
    const SlotMacroDirectory packed(
        StorageKind::I2C, {Slot{120, 0x0220}, Slot{0, 0x0298}, Slot{50, 0x0298}, Slot{50, 0x0220}},
        names);
    const SlotMacroDirectory unknown(StorageKind::None, {Slot{120, 0x0220}}, names);
    struct Case {
        const MacroDirectory* directory;
        const char* text;
        const char* name;
    };
    // In the flash cases, the byte after 10 picks the slot, with 40 as slot 0 and 5F as slot 31,
    // and the next byte must be zero. In the packed cases, the middle bytes are looked up as a
    // slot address.
    const Case cases[] =
        {
            {&flash, "10410000", "one"},
            {&flash, "10410100", ""},
            {&flash, "10400000", "zero"},
            {&flash, "10430000", "three"},
            {&flash, "10440000", ""},  // slot 4 exists but has no name row
            {&flash, "105F0000", ""},  // slot 31, no name row
            {&flash, "10600000", ""},  // beyond slot 31
            {&flash, "103F0000", ""},
            {&packed, "10022000", "three"},  // the last matching slot wins
            {&packed, "10029800", "two"},    // slot 1 has the address but no macro
            {&packed, "10029900", ""},
            {&unknown, "10022000", ""},
        };
    for (const Case& c : cases) {
        // CombinationText and NameOfCode must give the same name for every code, including the
        // empty name.
        EXPECT_EQ(CombinationText(c.text, c.directory), c.name) << c.text;
        EXPECT_EQ(NameOfCode(c.text, {keys::test::EnglishStrings(), 0x31, c.directory}).name,
                  c.name)
            << c.text;
    }
}

TEST(MacroNames, PackedLayoutLooksAtFifteenSlotsOnly) {
    // All sixteen slots share one address. The answer m14 rather than m15 shows that only slots 0
    // to 14 are searched, and that the last match among them wins.
    std::vector<SlotMacroDirectory::Slot> slots(16, {10, 0x0300});
    std::vector<std::string> names(16);
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = "m" + std::to_string(i);
    const SlotMacroDirectory packed(StorageKind::I2C, slots, names);
    EXPECT_EQ(packed.MacroNameAt(0x0300), "m14");
}

}  // namespace
}  // namespace kelv::config
