/*
 * Checks how free text becomes a button function. ParseFunction turns a text into one of four
 * kinds (a catalogue entry, a key combination, a raw code or a macro name), or refuses it with a
 * reason. ApplyFunction stores a macro choice through a ButtonEditor by looking its name up in a
 * MacroStore. The remaining tests check the lists of offered names, and how LoadFireAim reads fire
 * and AIM settings back from the slot codes of a ConfigImage.
 */
#include "keys/function_text.h"

#include <gtest/gtest.h>

#include "english_strings.h"

namespace kelv::keys {
namespace {

// Each case gives a text and what ParseFunction should make of it, and a refused case must still
// leave a reason in error. Combination cases compare the whole CombinationResult, so both the
// normalised text and its eight-digit code must match, whatever order or letter case the input
// used: a+shift+ctrl comes back as Ctrl+Shift+A with the same code as the typed Ctrl+Shift+A.
TEST(FunctionText, FormsOfAFunction) {
    using Kind = FunctionChoice::Kind;
    // Fields a case leaves out keep their defaults: tag 0, which every kind but Catalogue is
    // expected to carry, and empty texts.
    struct Case {
        const char* text;
        std::optional<Kind> kind;  // nullopt: refused
        int tag = 0;
        const char* combinationText = "";
        const char* code = "";
    };
    const Case cases[] = {
        {"middle key", Kind::Catalogue, 902},
        {" KB SWITCH KEY ", Kind::Catalogue, 1002},
        {"Fire Key2", Kind::Catalogue, 1501},
        {"Ctrl+Shift+A", Kind::Combination, 0, "Ctrl+Shift+A", "02030400"},
        {"a+shift+ctrl", Kind::Combination, 0, "Ctrl+Shift+A", "02030400"},  // dialog's order
        {"A + B", Kind::Combination, 0, "A+B", "02000405"},
        {"Win+D", Kind::Combination, 0, "Win+D", "02080700"},
        {"0 (numeric pad)", Kind::Combination, 0, "0 (numeric pad)", "02006200"},
        {"ctrl", Kind::Combination, 0, "Ctrl", "02010000"},
        {"code:0c000000", Kind::Code, 0, "", "0C000000"},
        {"macro:Fire", Kind::Macro},
        {"A+B+C", std::nullopt},
        {"Ctrl++A", std::nullopt},
        {"Ctrl+Left Windows", std::nullopt},  // the dialog swallows the Windows keys
        {"Left Shift", std::nullopt},
        {"OEM_8", std::nullopt},  // no usage: it would add nothing
        {"no such thing", std::nullopt},
        {"code:0104", std::nullopt},
        {"macro:", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto choice = ParseFunction(c.text, test::EnglishStrings(), error);
        // ASSERT stops the whole test at the first case whose acceptance differs, printing the
        // text and whatever reason was given.
        ASSERT_EQ(choice.has_value(), c.kind.has_value()) << c.text << ": " << error;
        if (!choice) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(choice->kind, *c.kind) << c.text;
        EXPECT_EQ(choice->tag, c.tag) << c.text;
        // Only the field that belongs to the chosen kind is compared, so a Catalogue or Macro
        // choice is checked by kind and tag alone.
        if (choice->kind == Kind::Combination) {
            EXPECT_EQ(choice->combination, (CombinationResult{true, c.combinationText, c.code}))
                << c.text;
        }
        // A code choice comes back upper-cased: code:0c000000 is expected as 0C000000.
        if (choice->kind == Kind::Code) {
            EXPECT_EQ(choice->code, c.code) << c.text;
        }
    }
}

// A macro name is matched exactly first, and only then without regard to case. RUN matches both
// Run and run without regard to case, so it is not offered, and neither is a name with no match at
// all.
TEST(FunctionText, MacrosByNameExactlyElseIgnoringCase) {
    config::ConfigImage image;
    // SetKeySlotText takes zero-based profile and button indexes, while ShowProfile and Select
    // below take one-based numbers.
    for (int k = 0; k < 12; ++k) image.SetKeySlotText(0, k, k == 0 ? "01010000" : "01020000");
    macros::MacroStore store(macros::MacroLayout::kPacked);
    for (const char* name : {"Run", "run", "Jump"})
        ASSERT_EQ(store.AddMacro(name, 500), macros::StoreResult::kOk);
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::BasicPageContext context(image, store, test::EnglishStrings(), pieces, prompt);
    HeldFireAimSettings fireAim;
    ButtonEditor editor(context, fireAim);
    editor.ShowProfile(1);
    ASSERT_TRUE(editor.Select(2));
    struct Case {
        const char* name;
        EditResult result;
        const char* caption;
    };
    const Case cases[] = {
        {"run", EditResult::Stored, "run"},
        {"JUMP", EditResult::Stored, "Jump"},
        {"RUN", EditResult::NotOffered, ""},  // two macros differ only in case
        {"Walk", EditResult::NotOffered, ""},
    };
    for (const Case& c : cases) {
        FunctionChoice choice;
        choice.kind = FunctionChoice::Kind::Macro;
        choice.macroName = c.name;
        std::string error;
        EXPECT_EQ(ApplyFunction(editor, choice, store, error), c.result) << c.name;
        if (c.result == EditResult::Stored) {
            // The caption is the stored macro's own name, not the text typed: JUMP shows as Jump.
            EXPECT_EQ(editor.Caption(2), c.caption) << c.name;
        } else {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

// FunctionNames gives the translated catalogue, 35 entries with Left Key first.
// CombinationKeyNames lists only keys a combination can take, so modifiers, the Windows keys,
// None, a bare number and OEM_8 must be absent from it.
TEST(FunctionText, NamesToList) {
    const std::vector<std::string> functions = FunctionNames(test::EnglishStrings());
    EXPECT_EQ(functions.size(), 35u);
    EXPECT_EQ(functions.front(), "Left Key");
    const std::vector<std::string> keys = CombinationKeyNames();
    for (const char* listed : {"A", "0 (numeric pad)", "Enter", "Media_Play_Pause"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), listed), keys.end()) << listed;
    for (const char* absent : {"Shift", "Left Windows", "None", "255", "OEM_8"})
        EXPECT_EQ(std::find(keys.begin(), keys.end(), absent), keys.end()) << absent;
}

TEST(FunctionText, FireAndAimSettingsLoadedFromTheCodes) {
    config::ConfigImage image;
    // The fire key parameter, 0x31 here, takes part in deciding which fire key a 06 code belongs
    // to, and so which entry of settings.fire it fills.
    image.PageParameter()[config::param::kFireKeyIds] = 0x31;
    image.SetKeySlotText(1, 3, "06030014");  // fire key 2: repeat 4, delay 20
    image.SetKeySlotText(0, 4, "05060000");  // profile 1: AIM level 7
    image.SetKeySlotText(1, 4, "05FF0000");  // profile 2: no level it could show
    HeldFireAimSettings settings;
    // Loading profile 1 fills fire[1] with repeat 4 and delay 20, and takes AIM level 7 from
    // 05060000.
    LoadFireAim(image, 1, settings);
    EXPECT_EQ(settings.fire[1], (FireSettings{4, 20, false}));
    EXPECT_EQ(settings.aimLevel, 7);
    // Loading profile 2 into the same settings replaces the AIM level; 05FF0000 holds no level it
    // could show, so the test expects 1.
    LoadFireAim(image, 2, settings);
    EXPECT_EQ(settings.aimLevel, 1);
}

}  // namespace
}  // namespace kelv::keys
