// Buttons that run macros kept on their macros when the library changes: by name on the shown
// profile, by address on every other macro button, the fallback functions when a macro is gone.
#include "keys/macro_assignments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "english_strings.h"

namespace kelv::keys {
namespace {

using Piece = config::RecordingPieceWriter::Piece;
using macros::MacroLayout;
using macros::MacroStore;
using macros::StoreResult;

constexpr const char* kLeft = "01010000";
constexpr const char* kRight = "01020000";

// Events of `n` bytes, terminator included.
std::vector<std::uint8_t> Events(std::size_t n) {
    std::vector<std::uint8_t> events(n, 0xA1);
    events.back() = 0x00;
    return events;
}

std::string MacroCode(std::uint16_t address) {
    return FormatCodeText(macros::MacroCodeForAddress(address));
}

class MacroAssignmentsTest : public ::testing::Test {
  protected:
    MacroAssignmentsTest() : context(image, store, test::EnglishStrings(), pieces, prompt) {
        for (int p = 1; p <= 3; ++p)
            for (int k = 1; k <= 12; ++k) SetCode(p, k, k == 1 ? kLeft : kRight);
    }

    // Packed macros of these names; macro i has 10 * (i + 1) event bytes, so every delete or
    // clear moves the later ones.
    void Library(const std::vector<std::string>& names) {
        store = MacroStore(MacroLayout::kPacked);
        for (std::size_t i = 0; i < names.size(); ++i) {
            ASSERT_EQ(store.AddMacro(names[i], 500), StoreResult::kOk);
            ASSERT_EQ(store.StoreEvents(static_cast<int>(i), Events(10 * (i + 1))),
                      StoreResult::kOk);
        }
    }
    void SetCode(int p, int k, const std::string& code) {
        ASSERT_TRUE(image.SetKeySlotText(p - 1, k - 1, code));
    }
    void RunsMacro(int p, int k, int slot) { SetCode(p, k, MacroCode(store.MacroAddress(slot))); }
    const std::string& Code(int p, int k) { return image.ProfileCode(p - 1, k - 1); }
    // The page switch to profile p, then the Macro page.
    void Show(int p) {
        editor.ShowProfile(p);
        editor.LeaveProfiles();
    }
    void DeleteMacro(int slot) {
        assignments.BeforeChange(true);
        ASSERT_EQ(store.DeleteMacro(slot), StoreResult::kOk);
        assignments.AfterChange(
            [slot](int s) -> std::optional<int> {
                if (s == slot) return std::nullopt;
                return s > slot ? s - 1 : s;
            },
            true);
    }
    Piece Sent(int p, int k, const std::string& code) {
        return {1, static_cast<std::uint8_t>(config::profile::KeySlotOffset(p - 1, k - 1)),
                *ParseCodeText(code)};
    }

    config::ConfigImage image;
    MacroStore store{MacroLayout::kPacked};
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::BasicPageContext context;
    HeldFireAimSettings fireAim;
    ButtonEditor editor{context, fireAim};
    MacroAssignments assignments{context, editor};
};

TEST(FallbackFunctions, AreTheMenuFunctionsOfTheirButtons) {
    const FallbackFunction expected[] = {
        {"Left Key", "01010000"}, {"Backward", "01080000"},   {"CPI +", "09010000"},
        {"WWW Home", "03022300"}, {"Right Key", "01020000"},  {"Forward", "01100000"},
        {"CPI -", "09020000"},    {"Win+D", "02080700"},      {"Middle Key", "01040000"},
        {"CPI", "09000000"},      {"LED Switch", "08000000"}, {"LED Switch", "08000000"},
    };
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(FallbackOf(k, test::EnglishStrings()), expected[k - 1]) << "button " << k;
}

TEST_F(MacroAssignmentsTest, DeletingAMacroRepointsTheShownProfileByName) {
    Library({"A", "B", "C"});
    RunsMacro(1, 4, 0);
    RunsMacro(1, 8, 0);
    RunsMacro(1, 5, 2);
    Show(1);
    DeleteMacro(0);
    // Buttons of the deleted macro get their fallback (button 8 the fixed caption "Win+D"); the
    // button of the last macro follows it to its lower address. Nothing else is sent.
    EXPECT_EQ(editor.Caption(4), "WWW Home");
    EXPECT_EQ(editor.Caption(8), "Win+D");
    EXPECT_EQ(editor.Caption(5), "C");
    EXPECT_EQ(Code(1, 5), MacroCode(store.MacroAddress(1)));
    EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Sent(1, 4, "03022300"), Sent(1, 5, Code(1, 5)),
                                                 Sent(1, 8, "02080700")}));
    EXPECT_EQ(Code(2, 4), kRight);
}

TEST_F(MacroAssignmentsTest, NameRuleCases) {
    struct Case {
        const char* what;
        std::vector<std::string> library;
        int shown;
        int profile, button, slot;  // the button that runs the macro in `slot`
        int deleted;
        std::string expected;  // its code afterwards; "slot:N" for the macro now in slot N
    };
    const Case cases[] = {
        {"another macro bears the name", {"A", "B", "A"}, 1, 1, 4, 0, 0, "slot:1"},
        {"Switch page, button 2 of profile 2", {"A", "B"}, 2, 2, 2, 0, 0, "01080000"},
        {"a later macro moves down", {"A", "B", "C"}, 2, 2, 7, 2, 1, "slot:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Library(c.library);
        for (int p = 1; p <= 3; ++p)
            for (int k = 1; k <= 12; ++k) SetCode(p, k, k == 1 ? kLeft : kRight);
        RunsMacro(c.profile, c.button, c.slot);
        Show(c.shown);
        pieces.pieces.clear();
        DeleteMacro(c.deleted);
        const std::string expected =
            c.expected.starts_with("slot:")
                ? MacroCode(store.MacroAddress(std::stoi(c.expected.substr(5))))
                : c.expected;
        EXPECT_EQ(Code(c.profile, c.button), expected);
        EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Sent(c.profile, c.button, expected)}));
    }
}

TEST_F(MacroAssignmentsTest, OtherProfilesFollowTheirMacrosByAddress) {
    // Profile 1 is shown; the buttons of profiles 2 and 3 that run macros are not named on it.
    Library({"A", "B", "C"});
    RunsMacro(2, 3, 1);
    RunsMacro(2, 6, 2);
    RunsMacro(3, 7, 0);
    SetCode(3, 9, "10ABCD00");  // runs no macro: left alone
    Show(1);
    DeleteMacro(0);
    EXPECT_EQ(Code(2, 3), MacroCode(store.MacroAddress(0)));
    EXPECT_EQ(Code(2, 6), MacroCode(store.MacroAddress(1)));
    EXPECT_EQ(Code(3, 7), "09020000");
    EXPECT_EQ(Code(3, 9), "10ABCD00");
    EXPECT_EQ(pieces.pieces.size(), 3u);
}

TEST_F(MacroAssignmentsTest, ClearingAPackedMacroKeepsItsButtonsOnItAndMovesTheLaterOnes) {
    Library({"A", "B"});
    RunsMacro(1, 4, 0);
    RunsMacro(1, 5, 1);
    Show(1);
    const std::uint16_t before = store.MacroAddress(1);
    assignments.BeforeChange(true);
    ASSERT_EQ(store.ClearMacro(0), StoreResult::kOk);
    assignments.AfterChange(MacroAssignments::SameSlot, true);
    EXPECT_LT(store.MacroAddress(1), before);
    EXPECT_EQ(Code(1, 4), MacroCode(store.MacroAddress(0)));
    EXPECT_EQ(Code(1, 5), MacroCode(store.MacroAddress(1)));
    EXPECT_EQ(editor.Caption(4), "A");
    EXPECT_EQ(editor.Caption(5), "B");
    // Every button marked by name is written, also the one whose address stayed.
    EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Sent(1, 4, Code(1, 4)), Sent(1, 5, Code(1, 5))}));
}

TEST_F(MacroAssignmentsTest, OnlyMacroButtonsAreMatchedByName) {
    // A macro named as a function, and a button without a name, beside a macro button.
    Library({"Middle Key", "B"});
    SetCode(1, 9, "01040000");
    SetCode(1, 10, "00000000");
    RunsMacro(1, 5, 1);
    Show(1);
    ASSERT_EQ(editor.Caption(9), "Middle Key");
    ASSERT_EQ(editor.Caption(10), "");
    assignments.InitKeysParameters();
    EXPECT_FALSE(assignments.Marked(1, 9));
    EXPECT_FALSE(assignments.Marked(1, 10));
    EXPECT_TRUE(assignments.Marked(1, 5));
    assignments.RefreshKeysParameters();
    assignments.RefreshMacroAddr();
    EXPECT_EQ(Code(1, 9), "01040000");
    EXPECT_EQ(Code(1, 10), "00000000");

    // Paged slots without names do not make nameless buttons run them.
    store = MacroStore(MacroLayout::kPaged);
    Show(1);
    assignments.RefreshMacroAddr();
    EXPECT_EQ(Code(1, 10), "00000000");
}

TEST_F(MacroAssignmentsTest, RefreshMacroAddrPointsTheShownProfileByNameInThePageCopyOnly) {
    Library({"A", "B"});
    for (int shown = 1; shown <= 3; ++shown) {
        SCOPED_TRACE(shown);
        for (int p = 1; p <= 3; ++p) RunsMacro(p, 6, 1);
        Show(shown);
        // The library changed behind the captions: B is now in slot 0 only by its address.
        ASSERT_EQ(store.ClearMacro(0), StoreResult::kOk);
        assignments.RefreshMacroAddr();
        for (int p = 1; p <= 3; ++p) {
            const bool named = p == shown && shown != 3;
            EXPECT_EQ(Code(p, 6) == MacroCode(store.MacroAddress(1)), named) << "profile " << p;
        }
        Library({"A", "B"});
    }
    EXPECT_TRUE(pieces.pieces.empty());
}

TEST_F(MacroAssignmentsTest, WithoutAMacroLayoutNothingChanges) {
    store = MacroStore(MacroLayout::kNone);
    SetCode(1, 4, "10022000");
    Show(1);
    assignments.BeforeChange(true);
    assignments.AfterChange([](int) { return std::nullopt; }, true);
    assignments.RefreshMacroAddr();
    EXPECT_EQ(Code(1, 4), "10022000");
    EXPECT_TRUE(pieces.pieces.empty());
}

}  // namespace
}  // namespace kelv::keys
