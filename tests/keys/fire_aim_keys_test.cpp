// The fire settings and AIM level of the Advanced page going into and out of the codes of the
// buttons that carry those keys, with the slot writes recorded.
#include "keys/fire_aim_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "english_strings.h"
#include "keys/button_editor.h"
#include "keys/catalogue.h"
#include "macros/store.h"

namespace kelv::keys {
namespace {

using Piece = config::RecordingPieceWriter::Piece;

// Under `FireKeyIds` 0x31 a repeat nibble of 1 is fire key 1, 3 is fire key 2, others key 3.
constexpr const char* kFire1 = "06110010";       // repeat 2, delay 16
constexpr const char* kFire2 = "06130064";       // repeat 4, delay 100
constexpr const char* kFire2Short = "06130010";  // repeat 4, delay 16
constexpr const char* kFire3Held = "06940020";   // repeat 5, continue, delay 32

Piece Slot(int p, int k, const char* code) {
    return {1, static_cast<std::uint8_t>(config::profile::KeySlotOffset(p - 1, k - 1)),
            *ParseCodeText(code)};
}

const res::MapStringTable& Texts() {
    static const res::MapStringTable table = [] {
        res::MapStringTable t = test::EnglishStrings();
        const char* dpi[] = {"200",  "400",  "600",  "800",  "1000", "1200",
                             "1600", "2000", "2400", "3200", "4800", "6000"};
        for (int i = 0; i < 12; ++i) t.Set("Str" + std::to_string(300 + i), dpi[i]);
        return t;
    }();
    return table;
}

class FireAimKeysTest : public ::testing::Test {
  protected:
    FireAimKeysTest() : context(image, store, Texts(), pieces, prompt) {
        image.PageParameter()[config::param::kFireKeyIds] = 0x31;
        for (int p = 1; p <= 3; ++p)
            for (int k = 1; k <= 12; ++k) SetCode(p, k, k == 1 ? "01010000" : "01020000");
    }
    void SetCode(int p, int k, const char* code) {
        ASSERT_TRUE(image.SetKeySlotText(p - 1, k - 1, code));
    }
    const std::string& Code(int p, int k) { return image.ProfileCode(p - 1, k - 1); }
    // The page of profile p was the last of Main, Switch and Fixed shown.
    void Edit(int p) { image.PageParameter()[config::param::kActiveProfile] = p - 1; }
    FireSettings Shown(int n) {
        return {std::stoi(keys.RepeatText(n)), std::stoi(keys.DelayText(n)), keys.Continue(n)};
    }

    config::ConfigImage image;
    macros::MacroStore store{macros::MacroLayout::kPacked};
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::BasicPageContext context;
    FireAimKeys keys{context};
    ButtonEditor editor{context, keys};
};

TEST_F(FireAimKeysTest, AFireKeyFromTheMenuIsNamedByItsRepeatCount) {
    for (const auto& [repeat, code, named] :
         {std::tuple{"5", "06140010", "Fire Key3"}, std::tuple{"2", "06110010", "Fire Key1"}}) {
        keys.RepeatChanged(1, repeat);
        pieces.pieces.clear();
        editor.ShowProfile(1);
        ASSERT_TRUE(editor.Select(4));
        EXPECT_EQ(editor.AssignFunction(tag::kFire1), EditResult::Stored);
        EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Slot(1, 4, code)})) << repeat;
        editor.ShowProfile(1);
        EXPECT_EQ(editor.Caption(4), named) << repeat;
    }
    // Boxes that hold no number form no code.
    keys.RepeatChanged(1, "");
    EXPECT_EQ(keys.Fire(1), std::nullopt);
    EXPECT_EQ(editor.AssignFunction(tag::kFire1), EditResult::NoCode);
}

TEST_F(FireAimKeysTest, RefreshShowsTheEditedProfilesLastCarrier) {
    SetCode(1, 3, kFire2);
    SetCode(1, 8, kFire2Short);
    SetCode(2, 2, kFire1);
    SetCode(3, 9, kFire3Held);
    SetCode(2, 6, "06130030");  // fire key 2 in profile 2
    keys.LoadFire(1, {9, 9, true});
    Edit(1);
    keys.RefreshFireKey();
    EXPECT_EQ(Shown(2), (FireSettings{4, 16, false})) << "profile 1's higher-numbered button";
    EXPECT_EQ(Shown(1), (FireSettings{2, 16, false})) << "not in profile 1: the last anywhere";
    EXPECT_EQ(Shown(3), (FireSettings{5, 32, true}));
    Edit(2);
    keys.RefreshFireKey();
    EXPECT_EQ(Shown(2), (FireSettings{4, 48, false}));
    // A fire key no code carries keeps what it showed.
    SetCode(3, 9, "01020000");
    keys.LoadFire(3, {7, 70, false});
    keys.RefreshFireKey();
    EXPECT_EQ(Shown(3), (FireSettings{7, 70, false}));
    EXPECT_TRUE(pieces.pieces.empty());
}

TEST_F(FireAimKeysTest, AChangeRewritesTheFireButtonsOfTheEditedProfileOnly) {
    SetCode(1, 3, kFire2);
    SetCode(1, 8, kFire2Short);
    SetCode(1, 5, kFire1);
    SetCode(2, 3, kFire2Short);
    Edit(1);
    keys.RefreshFireKey();
    keys.DelayChanged(2, "100");
    EXPECT_EQ(pieces.pieces,
              (std::vector<Piece>{Slot(1, 5, kFire1), Slot(1, 3, kFire2), Slot(1, 8, kFire2)}));
    EXPECT_EQ(Code(2, 3), kFire2Short);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<Piece> sent;
    };
    const Case cases[] = {
        {"continue on",
         [&] { keys.ToggleContinue(1); },
         {Slot(1, 5, "06910010"), Slot(1, 3, kFire2), Slot(1, 8, kFire2)}},
        {"the same text again", [&] { keys.DelayChanged(2, "100"); }, {}},
        {"a repeat the code has no room for skips that key",
         [&] { keys.RepeatChanged(1, "16"); },
         {Slot(1, 3, kFire2), Slot(1, 8, kFire2)}},
        {"on the Fixed page nothing is written",
         [&] {
             Edit(3);
             keys.RepeatChanged(1, "3");
         },
         {}},
    };
    for (const Case& c : cases) {
        pieces.pieces.clear();
        c.change();
        EXPECT_EQ(pieces.pieces, c.sent) << c.what;
    }
    // Without a mouse, or while a read fills the page, typing changes the boxes only.
    Edit(1);
    context.connected = false;
    keys.DelayChanged(1, "5");
    context.connected = true;
    context.readingDevice = true;
    keys.DelayChanged(1, "6");
    keys.ToggleContinue(1);
    EXPECT_EQ(pieces.pieces.size(), 0u);
    EXPECT_EQ(keys.DelayText(1), "6");
}

// The buttons a change rewrites are those the key page captions with the fire key's name. A
// repeat count can make a rewritten code read as another fire key (repeat 7 reads as Fire Key3,
// repeat 2 as Fire Key1 under 0x31): the button stays with the key it shows.
TEST_F(FireAimKeysTest, EditsInARowStayOnTheButtonsCaptionedWithTheKey) {
    struct Step {
        const char* what;
        std::function<void()> edit;
        const char* button7;  // Fire Key2's button after the edit
    };
    const Step steps[] = {
        {"repeat 7", [&] { keys.RepeatChanged(2, "7"); }, "06160064"},
        {"delay 20", [&] { keys.DelayChanged(2, "20"); }, "06160014"},
        {"continue on", [&] { keys.ToggleContinue(2); }, "06960014"},
        {"repeat 2", [&] { keys.RepeatChanged(2, "2"); }, "06910014"},
        {"delay 30", [&] { keys.DelayChanged(2, "30"); }, "0691001E"},
        {"continue off", [&] { keys.ToggleContinue(2); }, "0611001E"},
    };
    keys.SetCaptions(&editor);
    for (const int p : {1, 2}) {
        SetCode(p, 2, kFire1);
        SetCode(p, 7, kFire2);
        Edit(p);
        editor.ShowProfile(p);
        keys.RefreshFireKey();
        ASSERT_EQ(editor.Caption(7), "Fire Key2");
        for (const Step& step : steps) {
            pieces.pieces.clear();
            step.edit();
            const std::string what = "profile " + std::to_string(p) + ", " + step.what;
            EXPECT_EQ(pieces.pieces,
                      (std::vector<Piece>{Slot(p, 2, kFire1), Slot(p, 7, step.button7)}))
                << what;
            // What was written is what the page shows for each key.
            EXPECT_EQ(FormatCodeText(*FireCode(Shown(2))), step.button7) << what;
            EXPECT_EQ(Shown(1), (FireSettings{2, 16, false})) << what;
            EXPECT_EQ(editor.Caption(7), "Fire Key2") << what;
        }
        // The other profile's Fire Key2 was left alone.
        EXPECT_EQ(Code(3 - p, 7), p == 1 ? std::string("01020000") : "0611001E");
    }
}

TEST_F(FireAimKeysTest, ButtonsThatShowAFireKeysNameButHoldNoFireCodeAreLeftAlone) {
    // A macro the user named as the fire key, and the captions of another profile.
    ASSERT_EQ(store.AddMacro("Fire Key2", 100), macros::StoreResult::kOk);
    const std::vector<std::uint8_t> events{0xA1, 0x00};
    ASSERT_EQ(store.StoreEvents(0, events), macros::StoreResult::kOk);
    SetCode(1, 5, FormatCodeText(macros::MacroCodeForAddress(store.MacroAddress(0))).c_str());
    SetCode(1, 7, kFire2);
    SetCode(2, 9, kFire2);
    keys.SetCaptions(&editor);
    editor.ShowProfile(1);
    ASSERT_EQ(editor.Caption(5), "Fire Key2");
    Edit(1);
    keys.DelayChanged(2, "50");
    EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Slot(1, 7, "06130032")}));
    // Profile 2 is edited while the captions still show profile 1: its codes' names decide.
    Edit(2);
    pieces.pieces.clear();
    keys.DelayChanged(2, "51");
    EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Slot(2, 9, "06130033")}));
}

TEST_F(FireAimKeysTest, LeavingABoxBoundsItsNumber) {
    struct Case {
        bool repeat;  // else delay
        const char* typed;
        const char* left;
    };
    const Case cases[] = {
        {true, "", "1"},         {true, "16", "15"},      {true, "99999999999", "15"},
        {true, "0", "0"},        {true, "15", "15"},      {false, "", "0"},
        {false, "4095", "4094"}, {false, "4094", "4094"}, {false, "0", "0"},
    };
    SetCode(1, 2, kFire1);
    Edit(1);
    for (const Case& c : cases) {
        if (c.repeat) {
            keys.RepeatChanged(1, c.typed);
            pieces.pieces.clear();
            keys.RepeatValue_OnClick(1);
            EXPECT_EQ(keys.RepeatText(1), c.left) << c.typed;
        } else {
            keys.DelayChanged(1, c.typed);
            pieces.pieces.clear();
            keys.DelayTimeValue_OnClick(1);
            EXPECT_EQ(keys.DelayText(1), c.left) << c.typed;
        }
        // A box that changed on leaving is a change: the fire button follows.
        EXPECT_EQ(pieces.pieces.size(), std::string(c.typed) == c.left ? 0u : 1u) << c.typed;
    }
    for (const char32_t key : {U'0', U'9', U'\b'}) EXPECT_TRUE(FireAimKeys::AcceptsKey(key));
    for (const char32_t key : {U'a', U'-', U' ', U'٣'}) EXPECT_FALSE(FireAimKeys::AcceptsKey(key));
}

TEST_F(FireAimKeysTest, RefreshAimKeyTakesTheLastAimButtonOfTheEditedProfile) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> aim;  // buttons of profile 1
        int level;
        const char* text;
    };
    const Case cases[] = {
        {"level 7", {{4, "05060000"}}, 7, "1600"},
        {"the last one decides", {{2, "05000000"}, {9, "050B0000"}}, 12, "6000"},
        {"255 is found and changes nothing", {{3, "05FF0000"}}, 12, "6000"},
        {"none: level 1", {}, 1, "200"},
    };
    Edit(1);
    for (const Case& c : cases) {
        for (int k = 2; k <= 12; ++k) SetCode(1, k, "01020000");
        for (const auto& [k, code] : c.aim) SetCode(1, k, code);
        keys.RefreshAIMKey();
        EXPECT_EQ(keys.AimLevel(), c.level) << c.what;
        EXPECT_EQ(keys.AimLitSteps(), c.level) << c.what;
        EXPECT_EQ(keys.AimValueText(), c.text) << c.what;
    }
    // Profile 2's own AIM button once the Switch page is shown.
    SetCode(2, 6, "05030000");
    Edit(2);
    keys.RefreshAIMKey();
    EXPECT_EQ(keys.AimLevel(), 4);
    EXPECT_TRUE(pieces.pieces.empty());
}

TEST_F(FireAimKeysTest, ALevelGoesIntoTheAimButtonsOrTheUserIsTold) {
    struct Case {
        int profile;
        bool aimButton;
        std::vector<Piece> sent;
        std::vector<std::string> told;
        int level;  // afterwards
    };
    const Case cases[] = {
        {1, true, {Slot(1, 6, "05060000")}, {}, 7},
        {2, true, {Slot(2, 6, "05060000")}, {}, 7},
        {1, false, {}, {"Str105 Str004"}, 1},
        {2, false, {}, {"Str105 Str005"}, 1},
        {3, true, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SetCode(c.profile, 6, c.aimButton ? "05000000" : "01020000");
        Edit(c.profile);
        pieces.pieces.clear();
        prompt.keys.clear();
        EXPECT_EQ(keys.AIMDPIVlaue_OnClick(7), !c.sent.empty()) << c.profile;
        EXPECT_EQ(pieces.pieces, c.sent) << c.profile;
        EXPECT_EQ(prompt.keys, c.told) << c.profile;
        EXPECT_EQ(keys.AimLevel(), c.level) << c.profile;
        EXPECT_EQ(keys.AimValueText(), c.level == 7 ? "1600" : "200") << c.profile;
    }
    // While a read fills the page the bar moves and nothing is written or said.
    context.readingDevice = true;
    Edit(1);
    SetCode(1, 6, "01020000");
    pieces.pieces.clear();
    prompt.keys.clear();
    EXPECT_FALSE(keys.AIMDPIVlaue_OnClick(3));
    EXPECT_EQ(keys.AimLevel(), 3);
    EXPECT_TRUE(pieces.pieces.empty());
    EXPECT_TRUE(prompt.keys.empty());
}

}  // namespace
}  // namespace kelv::keys
