/*
 * Drives ButtonEditor over a ConfigImage whose three profiles of twelve buttons the fixture fills,
 * then checks the code each edit leaves in the image, the caption it shows and the slot pieces
 * sent through the RecordingPieceWriter. Edits follow one order: ShowProfile picks the page,
 * Select picks a button, then AssignFunction, AssignCode, AssignMacro or ApplyCombination returns
 * an EditResult. The macro store, fire and AIM settings and page context are fixture members
 * shared with the editor, so tests change them directly to steer a case. Two free functions that
 * place the key menus are checked by their coordinates.
 */
#include "keys/button_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "english_strings.h"
#include "keys/catalogue.h"

namespace kelv::keys {
namespace {

using Piece = config::RecordingPieceWriter::Piece;

// Codes are eight hex digits, four bytes: ParseCodeText turns one into the bytes a Piece carries,
// and SetKeySlotText stores it as text.
constexpr const char* kLeft = "01010000";
constexpr const char* kRight = "01020000";
constexpr const char* kSwitch = "07000000";
constexpr const char* kReset = "07010000";
// Menu tags for AssignFunction: the tests tie kMiddleTag to 01040000 and the caption Middle Key,
// kRightTag to kRight, kSwitchTag to kSwitch and kResetTag to kReset.
constexpr int kMiddleTag = 902;
constexpr int kRightTag = 901;
constexpr int kSwitchTag = 1002;
constexpr int kResetTag = 1005;

// Builds the piece expected for button k of profile p, both counted from 1; the offset comes from
// KeySlotOffset with 0-based indices, so profile 1 button 3 is offset 8.
Piece Slot(int p, int k, const char* code) {
    const auto bytes = *ParseCodeText(code);
    return {1, static_cast<std::uint8_t>(config::profile::KeySlotOffset(p - 1, k - 1)), bytes};
}

class ButtonEditorTest : public ::testing::Test {
  protected:
    ButtonEditorTest() : context(image, store, test::EnglishStrings(), pieces, prompt) {
        // Profile 1: left on button 1 only, right elsewhere; profiles 2 and 3 alike.
        for (int p = 1; p <= 3; ++p) {
            for (int k = 1; k <= 12; ++k) SetCode(p, k, k == 1 ? kLeft : kRight);
        }
    }

    // An ASSERT inside a void helper ends only this helper on failure, not the calling test.
    void SetCode(int p, int k, const char* code) {
        ASSERT_TRUE(image.SetKeySlotText(p - 1, k - 1, code));
    }
    // Returns the stored text of a slot, so comparisons see exactly what an edit wrote into the
    // image.
    const std::string& Code(int p, int k) { return image.ProfileCode(p - 1, k - 1); }
    // Shows profile p as its page does and selects button k.
    void Edit(int p, int k) {
        editor.ShowProfile(p);
        editor.SetProfileKeyAllowed(p == 1);
        ASSERT_TRUE(editor.Select(k));
    }

    config::ConfigImage image;
    macros::MacroStore store{macros::MacroLayout::kPacked};
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    // context is built from image, store, pieces and prompt, and editor from context and fireAim,
    // so these members must stay declared in this order.
    config::BasicPageContext context;
    HeldFireAimSettings fireAim;
    ButtonEditor editor{context, fireAim};
};

// One piece is sent and the image changes: 01040000 lands at offset (3-1)*4 = 8 of profile 1,
// which is why PageProfile bytes 8 and 9 read 0x01 and 0x04.
TEST_F(ButtonEditorTest, TheTypicalEvent) {
    Edit(1, 3);
    EXPECT_EQ(editor.AssignFunction(kMiddleTag), EditResult::Stored);
    EXPECT_EQ(editor.Caption(3), "Middle Key");
    EXPECT_EQ(Code(1, 3), "01040000");
    EXPECT_EQ(image.PageProfile()[8], 0x01);
    EXPECT_EQ(image.PageProfile()[9], 0x04);
    EXPECT_EQ(pieces.pieces, (std::vector<Piece>{{1, 8, {0x01, 0x04, 0x00, 0x00}}}));
}

TEST_F(ButtonEditorTest, OneButtonAlwaysKeepsTheLeftButtonFunction) {
    // The only left button: a function puts the caption back; a combination or a macro is
    // refused before anything changes.
    Edit(1, 1);
    EXPECT_EQ(editor.AssignFunction(kRightTag), EditResult::LeftKeyKept);
    EXPECT_EQ(editor.Caption(1), "Left Key");
    EXPECT_FALSE(editor.MayTakeCombination());
    EXPECT_EQ(editor.ApplyCombination({true, "A", "02000400"}), EditResult::LeftKeyKept);
    ASSERT_EQ(store.AddMacro("m", 500), macros::StoreResult::kOk);
    EXPECT_EQ(editor.AssignMacro(0), EditResult::LeftKeyKept);
    // AssignCode is refused as well, so none of the four edit paths can take away the last left
    // button.
    EXPECT_EQ(editor.AssignCode("02000400"), EditResult::LeftKeyKept);
    EXPECT_EQ(Code(1, 1), kLeft);
    EXPECT_TRUE(pieces.pieces.empty());

    // With two left buttons either may change, after which the other may not.
    SetCode(1, 2, kLeft);
    Edit(1, 2);
    EXPECT_EQ(editor.AssignFunction(kRightTag), EditResult::Stored);
    ASSERT_TRUE(editor.Select(1));
    EXPECT_EQ(editor.AssignFunction(kMiddleTag), EditResult::LeftKeyKept);
    // Exactly one piece shows that the refused edit on button 1 sent nothing.
    EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Slot(1, 2, kRight)}));
}

// Each case sets button 5's earlier code, edits it and lists the pieces expected: giving or
// removing the switch on profile 1 writes all three profiles, while a combination or macro over a
// switch, or a reset on profile 2, writes only the profile shown.
TEST_F(ButtonEditorTest, TheSwitchFunctionIsMirroredIntoAllThreeProfilesOnMainOnly) {
    struct Case {
        const char* what;
        int profile;
        const char* before;  // code of button 5 in profile `profile` beforehand
        std::function<EditResult(ButtonEditor&)> edit;
        std::vector<Piece> sent;
    };
    const Case cases[] = {
        {"switch given on Main",
         1,
         kRight,
         [](ButtonEditor& e) { return e.AssignFunction(kSwitchTag); },
         {Slot(1, 5, kSwitch), Slot(2, 5, kSwitch), Slot(3, 5, kSwitch)}},
        {"switch taken away on Main",
         1,
         kSwitch,
         [](ButtonEditor& e) { return e.AssignFunction(kRightTag); },
         {Slot(1, 5, kRight), Slot(2, 5, kRight), Slot(3, 5, kRight)}},
        {"switch as an exact code",
         1,
         kRight,
         [](ButtonEditor& e) { return e.AssignCode("07000000"); },
         {Slot(1, 5, kSwitch), Slot(2, 5, kSwitch), Slot(3, 5, kSwitch)}},
        {"combination over a switch",
         1,
         kSwitch,
         [](ButtonEditor& e) {
             return e.ApplyCombination({true, "A", "02000400"});
         },
         {Slot(1, 5, "02000400")}},
        {"macro over a switch",
         1,
         kSwitch,
         [](ButtonEditor& e) { return e.AssignMacro(0); },
         {Slot(1, 5, "10022000")}},
        {"reset on Switch",
         2,
         kRight,
         [](ButtonEditor& e) { return e.AssignFunction(kResetTag); },
         {Slot(2, 5, kReset)}},
    };
    // Added once, before the loop, so every case sees the same macro 0.
    ASSERT_EQ(store.AddMacro("m", 500), macros::StoreResult::kOk);  // at 0x0220
    for (const Case& c : cases) {
        // Clearing per case keeps each case's expected pieces independent of the ones before it.
        pieces.pieces.clear();
        SetCode(c.profile, 5, c.before);
        Edit(c.profile, 5);
        EXPECT_EQ(c.edit(editor), EditResult::Stored) << c.what;
        EXPECT_EQ(pieces.pieces, c.sent) << c.what;
        for (const Piece& piece : c.sent) {
            // Inverts the slot offset with 48 bytes per profile and 4 per button: offset 112 gives
            // profile 112/48+1 = 3 and button 112%48/4+1 = 5.
            const int p = piece.offset / 48 + 1, k = piece.offset % 48 / 4 + 1;
            // Every sent piece must also be in the image, so profiles 2 and 3 are changed, not
            // only written.
            EXPECT_EQ(*ParseCodeText(Code(p, k)), piece.bytes) << c.what;
        }
    }
}

// Reset on button 4 and switch on button 6 of profiles 1 and 2 decide the locks checked below; a
// locked button is neither Enabled nor selectable.
TEST_F(ButtonEditorTest, LocksFollowTheProfileShown) {
    SetCode(1, 4, kReset);
    SetCode(1, 6, kSwitch);
    SetCode(2, 4, kReset);
    SetCode(2, 6, kSwitch);
    struct Case {
        int profile;
        std::vector<int> locked;
    };
    const Case cases[] = {{1, {4}}, {2, {4, 6}}, {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}};
    for (const Case& c : cases) {
        editor.ShowProfile(c.profile);
        for (int k = 1; k <= 12; ++k) {
            // A button listed as locked must answer false to both Enabled and Select, any other
            // true.
            const bool locked = std::count(c.locked.begin(), c.locked.end(), k) != 0;
            EXPECT_EQ(editor.Enabled(k), !locked) << c.profile << "/" << k;
            EXPECT_EQ(editor.Select(k), !locked) << c.profile << "/" << k;
        }
    }
    // The lock of a freshly assigned reset key comes with the next showing of the profile.
    Edit(1, 7);
    EXPECT_EQ(editor.AssignFunction(kResetTag), EditResult::Stored);
    EXPECT_TRUE(editor.Enabled(7));
    editor.ShowProfile(1);
    EXPECT_FALSE(editor.Enabled(7));
}

TEST_F(ButtonEditorTest, RefusalsChangeNothing) {
    // Profile 1 now holds a switch on button 6, so on profile 2 the switch function is greyed and
    // refused as NotOffered, even given as its exact code.
    SetCode(1, 6, kSwitch);
    struct Case {
        const char* what;
        std::function<EditResult(ButtonEditor&)> edit;
        EditResult result;
    };
    const Case cases[] = {
        {"switch key greyed on Switch",
         [](ButtonEditor& e) {
             e.ShowProfile(2);
             e.Select(3);
             return e.AssignFunction(kSwitchTag);
         },
         EditResult::NotOffered},
        {"exact switch code on Switch",
         [](ButtonEditor& e) {
             e.ShowProfile(2);
             e.Select(3);
             return e.AssignCode("07000000");
         },
         EditResult::NotOffered},
        {"profile 3",
         [](ButtonEditor& e) {
             e.ShowProfile(3);
             return e.AssignFunction(kMiddleTag);
         },
         EditResult::ReadOnly},
        {"no profile page",
         [](ButtonEditor& e) {
             e.ShowProfile(1);
             e.Select(3);
             // Leaving the profile pages after a selection still makes the edit ReadOnly.
             e.LeaveProfiles();
             return e.AssignFunction(kMiddleTag);
         },
         EditResult::ReadOnly},
        {"unknown Tag",
         [](ButtonEditor& e) {
             e.ShowProfile(1);
             e.Select(3);
             return e.AssignFunction(999);
         },
         EditResult::NotOffered},
        {"malformed code",
         [](ButtonEditor& e) {
             e.ShowProfile(1);
             e.Select(3);
             // Seven hex digits, one short of a code, gives NoCode.
             return e.AssignCode("0104000");
         },
         EditResult::NoCode},
        {"fire settings without a number",
         [this](ButtonEditor& e) {
             // With Fire Key1's settings cleared no fire code can be formed; fireAim stays changed
             // for the cases after this one.
             fireAim.fire[0].reset();
             e.ShowProfile(1);
             e.Select(3);
             return e.AssignFunction(tag::kFire1);
         },
         EditResult::NoCode},
        {"no AIM level yet",
         [](ButtonEditor& e) {
             e.ShowProfile(1);
             e.Select(3);
             // The fixture never sets an AIM level, so kAim has no level to encode.
             return e.AssignFunction(tag::kAim);
         },
         EditResult::NoCode},
        {"macro row beyond the list",
         [](ButtonEditor& e) {
             e.ShowProfile(1);
             e.Select(3);
             // The store is still empty in this test, so row 0 is beyond the list.
             return e.AssignMacro(0);
         },
         EditResult::NotOffered},
        {"combination not confirmed",
         [](ButtonEditor& e) {
             e.ShowProfile(1);
             e.Select(3);
             // An empty CombinationResult stands for a dialog that was not confirmed.
             return e.ApplyCombination({});
         },
         EditResult::NotOffered},
    };
    // Snapshot taken before any case so the whole list is checked against one starting image.
    const config::ProfileSection before = image.PageProfile();
    for (const Case& c : cases) {
        editor.ShowProfile(1);
        const auto captions = editor.Captions();
        EXPECT_EQ(c.edit(editor), c.result) << c.what;
        editor.ShowProfile(1);
        EXPECT_EQ(editor.Captions(), captions) << c.what;
    }
    EXPECT_EQ(image.PageProfile(), before);
    EXPECT_TRUE(pieces.pieces.empty());
}

// ApplyCombination writes to the button selected when Confirm is clicked: button 7 gets the code
// and button 3 keeps Right Key.
TEST_F(ButtonEditorTest, ConfirmStoresIntoWhatIsSelectedWhenItIsClicked) {
    Edit(1, 3);
    ASSERT_TRUE(editor.MayTakeCombination());
    ASSERT_TRUE(editor.Select(7));  // the dialog is not modal: another caption is clicked
    EXPECT_EQ(editor.ApplyCombination({true, "Ctrl+Shift+A", "02030400"}), EditResult::Stored);
    EXPECT_EQ(editor.Caption(7), "Ctrl+Shift+A");
    EXPECT_EQ(editor.Caption(3), "Right Key");
    EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Slot(1, 7, "02030400")}));

    // Meanwhile the Fixed page was opened: its profile is shown read-only.
    editor.ShowProfile(3);
    EXPECT_EQ(editor.ApplyCombination({true, "B", "02000500"}), EditResult::ReadOnly);
    // Or the only left button was selected, on another profile.
    editor.ShowProfile(2);
    ASSERT_TRUE(editor.Select(1));
    // Button 1 is profile 2's only left button, so the combination is kept out; the count of one
    // shows neither later attempt sent a piece.
    EXPECT_EQ(editor.ApplyCombination({true, "B", "02000500"}), EditResult::LeftKeyKept);
    EXPECT_EQ(pieces.pieces.size(), 1u);
}

TEST_F(ButtonEditorTest, MacroCodesPointAtTheStoredAddress) {
    struct Case {
        const char* what;
        macros::MacroStore store;
        device::Layout layout;
        int row;
        EditResult result;
        const char* code;
    };
    macros::MacroStore packed(macros::MacroLayout::kPacked, macros::kPackedBaseFlash);
    ASSERT_EQ(packed.AddMacro("one", 500), macros::StoreResult::kOk);
    ASSERT_EQ(packed.AddMacro("two", 500), macros::StoreResult::kOk);
    macros::MacroStore paged(macros::MacroLayout::kPaged);
    paged.UIToMacroName({"p0", "p1"});
    const Case cases[] = {
        {"packed, second macro", packed, device::Layout::B, 1, EditResult::Stored, "10404100"},
        {"paged, row 1", paged, device::Layout::C, 1, EditResult::Stored, "10410000"},
        {"paged, an unnamed page", paged, device::Layout::C, 31, EditResult::Stored, "105F0000"},
        {"no mouse identified", paged, device::Layout::None, 1, EditResult::NoCode, kRight},
    };
    for (const Case& c : cases) {
        SetCode(1, 4, kRight);
        // Assigning into the member, rather than making a new store, lets the context go on
        // referring to the same object while its content changes.
        store = c.store;
        // Layout None stands for no mouse identified: that case gives NoCode and button 4 keeps
        // kRight.
        context.layout = c.layout;
        Edit(1, 4);
        EXPECT_EQ(editor.AssignMacro(c.row), c.result) << c.what;
        EXPECT_EQ(Code(1, 4), c.code) << c.what;
        // Only a stored macro renames the button after the macro's name.
        if (c.result == EditResult::Stored) {
            EXPECT_EQ(editor.Caption(4), store.Names()[static_cast<std::size_t>(c.row)]) << c.what;
        }
    }
}

// Fire Key1 {5, 16, false} becomes 06140010 on button 2, with 0x0010 = 16 in its last two bytes,
// and AIM level 7 becomes 05060000 on button 3.
TEST_F(ButtonEditorTest, FireAndAimItemsTakeThePageSettings) {
    fireAim.fire[0] = FireSettings{5, 16, false};
    fireAim.aimLevel = 7;
    Edit(1, 2);
    EXPECT_EQ(editor.AssignFunction(tag::kFire1), EditResult::Stored);
    EXPECT_EQ(editor.Caption(2), "Fire Key1");
    EXPECT_EQ(Code(1, 2), "06140010");
    ASSERT_TRUE(editor.Select(3));
    EXPECT_EQ(editor.AssignFunction(tag::kAim), EditResult::Stored);
    EXPECT_EQ(Code(1, 3), "05060000");
    // Shown again, the fire code names as the key its repeat nibble identifies, and loads it.
    image.PageParameter()[config::param::kFireKeyIds] = 0x31;
    editor.ShowProfile(1);
    EXPECT_EQ(editor.Caption(2), "Fire Key3");
    // fire[2] is Fire Key3's settings, counted from 0.
    EXPECT_EQ(fireAim.fire[2], (FireSettings{5, 16, false}));
}

TEST_F(ButtonEditorTest, WhileReadingOnlyThePagesChange) {
    // With readingDevice set, the image and caption change but no piece is sent.
    context.readingDevice = true;
    Edit(1, 3);
    EXPECT_EQ(editor.AssignFunction(kMiddleTag), EditResult::Stored);
    EXPECT_EQ(Code(1, 3), "01040000");
    EXPECT_TRUE(pieces.pieces.empty());
}

TEST_F(ButtonEditorTest, AFailedWriteKeepsTheNewCode) {
    // A writer that refuses still leaves the edit Stored, with the new code and caption kept.
    pieces.accept = false;
    Edit(1, 3);
    EXPECT_EQ(editor.AssignFunction(kMiddleTag), EditResult::Stored);
    EXPECT_EQ(Code(1, 3), "01040000");
    EXPECT_EQ(editor.Caption(3), "Middle Key");
}

// SubmenuOf gives the panel opened beside a category; the macro category has one only once a macro
// exists, and Key_Assembly has none.
TEST_F(ButtonEditorTest, SubmenusOfTheCategories) {
    EXPECT_EQ(editor.SubmenuOf("Key_Standard"), "Pnl_MseKey");
    EXPECT_EQ(editor.SubmenuOf("Key_Fire"), "Pnl_FireKey");
    EXPECT_EQ(editor.SubmenuOf("Key_Macro"), "");  // no macro yet
    ASSERT_EQ(store.AddMacro("m", 500), macros::StoreResult::kOk);
    EXPECT_EQ(editor.SubmenuOf("Key_Macro"), "LB_Name");
    EXPECT_EQ(editor.SubmenuOf("Key_Assembly"), "");
}

// TranslateCaptions hands each caption to the callback and replaces it with the table text of the
// key returned; an empty key leaves the caption as it was, and button 4's empty caption stays
// empty even though it maps to Str299.
TEST_F(ButtonEditorTest, TranslationKeepsWhatIsNoLanguageString) {
    SetCode(1, 2, "02030400");
    SetCode(1, 4, "00000000");  // no name
    editor.ShowProfile(1);
    const res::MapStringTable german{
        {"Str210", "Linke Taste"}, {"Str211", "Rechte Taste"}, {"Str299", "?"}};
    context.SetTexts(german);
    editor.TranslateCaptions([](std::string_view text) -> std::string {
        if (text == "Left Key") return "Str210";
        if (text == "Right Key") return "Str211";
        // Some table may hold an empty text under some key; an empty caption is no string.
        return text.empty() ? "Str299" : "";
    });
    EXPECT_EQ(editor.Caption(1), "Linke Taste");
    EXPECT_EQ(editor.Caption(2), "Ctrl+Shift+A");
    EXPECT_EQ(editor.Caption(3), "Rechte Taste");
    EXPECT_EQ(editor.Caption(4), "");
}

// The menu opens at half the caption's width and height, rounded down: 100+48 = 148, 100+15 = 115.
// It turns left once x+97+190 reaches 800 (513-190+48 = 371) and up once y+30+170 reaches 600
// (400+15-170 = 245); 512 and 399 still fit.
TEST(MenuPlacement, TurnsAtTheWindowEdges) {
    struct Case {
        Rect caption;
        MenuPoint at;
    };
    const Case cases[] = {
        {{100, 100, 97, 30}, {148, 115}},
        {{512, 100, 97, 30}, {560, 115}},
        {{513, 100, 97, 30}, {371, 115}},  // 513 + 97 + 190 = 800: turned left
        {{100, 399, 97, 30}, {148, 414}},
        {{100, 400, 97, 30}, {148, 245}},  // 400 + 30 + 170 = 600: turned up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceMainMenu(c.caption, 190, 170), c.at) << c.caption.x << "," << c.caption.y;
    }
}

// With last argument 870 the submenu opens left at 300-190 = 110, with 799 right at 300+1+188 =
// 489; y starts at 200+25 = 225. On the low parent, height 170 is bottom-aligned with the item,
// 400+25+24-170 = 279, while height 150 keeps 425.
TEST(MenuPlacement, SubmenusBesideTheirItem) {
    const Rect parent{300, 200, 190, 170};
    const Rect item{1, 25, 188, 24};
    // Room on the right and below.
    EXPECT_EQ(PlaceSubmenu(parent, item, 190, 122, 300 + 570), (MenuPoint{110, 225}));
    EXPECT_EQ(PlaceSubmenu(parent, item, 190, 122, 229 + 570), (MenuPoint{489, 225}));
    // Bottom-aligned with the item when it would reach 600.
    const Rect low{300, 400, 190, 170};
    EXPECT_EQ(PlaceSubmenu(low, item, 190, 170, 0), (MenuPoint{489, 279}));
    EXPECT_EQ(PlaceSubmenu(low, item, 190, 150, 0), (MenuPoint{489, 425}));
}

}  // namespace
}  // namespace kelv::keys
