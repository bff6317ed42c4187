/*
 * Replays user steps (key presses, modifier boxes, clearing) on a CombinationDialog and checks the
 * text and code Confirm gives, plus its counters. The code reads as 02, a modifier byte with Ctrl
 * 1, Shift 2, Alt 4 and Win 8, then the usages of up to two keys, 00 where a key is missing:
 * Ctrl+Shift+A is 02030400.
 */
#include "keys/combination.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelv::keys {
namespace {

// One step of a user at the dialog.
struct Step {
    // Key presses a key plainly, HeldKey with the held flag set, Check and Uncheck toggle a box,
    // Clear empties the dialog; vk and box matter only to the kinds that use them.
    enum Kind { Key, HeldKey, Check, Uncheck, Clear } kind;
    std::uint8_t vk = 0;
    ComboModifier box = ComboModifier::Ctrl;
};
Step K(std::uint8_t vk) {
    return {Step::Key, vk};
}
Step Held(std::uint8_t vk) {
    return {Step::HeldKey, vk};
}
Step On(ComboModifier m) {
    return {Step::Check, 0, m};
}
Step Off(ComboModifier m) {
    return {Step::Uncheck, 0, m};
}
// Only the kind is given, so vk and box keep their defaults.
const Step kClear{Step::Clear};

constexpr auto Ctrl = ComboModifier::Ctrl;
constexpr auto Shift = ComboModifier::Shift;
constexpr auto Alt = ComboModifier::Alt;
constexpr auto Win = ComboModifier::Win;

// Each case starts from a new dialog and ends in Confirm, which is ready even with nothing entered
// and then gives an empty text and 02000000. A third key starts over from that key alone but keeps
// the checked boxes; shift and Windows keys and held keys add nothing; a key with no name reads
// None and adds no usage.
TEST(CombinationDialog, TextsAndCodes) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* text;
        const char* code;
    };
    const Case cases[] = {
        {"nothing entered", {}, "", "02000000"},
        {"boxes then a key", {On(Ctrl), On(Shift), K('A')}, "Ctrl+Shift+A", "02030400"},
        {"key then a box", {K('A'), On(Alt)}, "Alt+A", "02040400"},
        {"two keys", {K('A'), K('B')}, "A+B", "02000405"},
        {"a third key starts over", {K('A'), K('B'), K('C')}, "C", "02000600"},
        {"starting over keeps the boxes", {On(Ctrl), K('A'), K('B'), K('C')}, "Ctrl+C", "02010600"},
        {"only a modifier", {On(Ctrl)}, "Ctrl", "02010000"},
        {"all four boxes in their order",
         {On(Win), On(Alt), On(Shift), On(Ctrl)},
         "Ctrl+Shift+Alt+Win",
         "020F0000"},
        {"left Shift pressed", {K(0xA0)}, "", "02000000"},
        {"Shift pressed", {K(0x10)}, "", "02000000"},
        {"a key with Ctrl held", {Held('A')}, "", "02000000"},
        {"Windows keys", {K(0x5B), K(0x5C)}, "", "02000000"},
        {"a Windows key after two keys starts over", {K('A'), K('B'), K(0x5B)}, "", "02000000"},
        {"uncheck the first", {On(Ctrl), K('A'), Off(Ctrl)}, "A", "02000400"},
        {"uncheck a middle one", {On(Ctrl), On(Alt), K('A'), Off(Alt)}, "Ctrl+A", "02010400"},
        {"uncheck the only text", {On(Ctrl), Off(Ctrl)}, "", "02000000"},
        {"clear forgets keys and boxes", {On(Ctrl), K('A'), K('B'), kClear}, "", "02000000"},
        {"keypad names", {K(0x60)}, "0 (numeric pad)", "02006200"},
        {"a key outside the tables", {K(0x07)}, "None", "02000000"},
    };
    for (const Case& c : cases) {
        CombinationDialog dialog;
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::Key:
                    dialog.KeyDown(s.vk, false);
                    break;
                case Step::HeldKey:
                    dialog.KeyDown(s.vk, true);
                    break;
                case Step::Check:
                    dialog.Toggle(s.box, true);
                    break;
                case Step::Uncheck:
                    dialog.Toggle(s.box, false);
                    break;
                case Step::Clear:
                    dialog.Clear();
                    break;
            }
        }
        const CombinationResult result = dialog.Confirm();
        EXPECT_TRUE(result.ready) << c.what;
        EXPECT_EQ(result.text, c.text) << c.what;
        EXPECT_EQ(result.code, c.code) << c.what;
    }
}

// Checking Alt after A rebuilds the text in box order; unchecking Shift, absent from the text,
// leaves it alone; unchecking Ctrl removes just Ctrl and its bit, leaving 0x04.
TEST(CombinationDialog, RemovalIsCaseSensitiveAndTakesTheFirstOccurrence) {
    CombinationDialog dialog;
    dialog.Toggle(Ctrl, true);
    dialog.KeyDown('A', false);
    dialog.Toggle(Alt, true);  // rebuilt: "Ctrl+Alt+A"
    ASSERT_EQ(dialog.Text(), "Ctrl+Alt+A");
    dialog.Toggle(Shift, false);  // nothing to remove
    EXPECT_EQ(dialog.Text(), "Ctrl+Alt+A");
    dialog.Toggle(Ctrl, false);
    EXPECT_EQ(dialog.Text(), "Alt+A");
    EXPECT_EQ(dialog.ModifierByte(), 0x04);
}

// KeyDown answers false for a swallowed key and true for one that counts; Reset empties keys, text
// and boxes.
TEST(CombinationDialog, SwallowedKeysCountNothing) {
    CombinationDialog dialog;
    EXPECT_FALSE(dialog.KeyDown(0x11, false));
    EXPECT_FALSE(dialog.KeyDown('A', true));
    EXPECT_EQ(dialog.KeyCount(), 0);
    EXPECT_TRUE(dialog.KeyDown('A', false));
    EXPECT_EQ(dialog.KeyCount(), 1);
    EXPECT_EQ(dialog.FirstKeyUsage(), 0x04);
    dialog.Reset();
    EXPECT_EQ(dialog.KeyCount(), 0);
    EXPECT_EQ(dialog.Text(), "");
    EXPECT_FALSE(dialog.Checked(Ctrl));
}

}  // namespace
}  // namespace kelv::keys
