// The lighting mode, fall time and lighting colours of the Breathing Light page, with the piece
// writes they send recorded.
#include "settings/breathing_page.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelv::settings {
namespace {

using Piece = config::RecordingPieceWriter::Piece;

// Builds the piece the recorder should hold: the first field is 0, then the offset, then three
// data bytes and the count of data bytes used. For example, Param(52, 20, 20, 0, 2) is the two
// fall-time bytes sent as one piece.
Piece Param(std::uint8_t offset, std::uint8_t d0, std::uint8_t d1 = 0, std::uint8_t d2 = 0,
            std::uint8_t count = 1) {
    return {0, offset, {d0, d1, d2, count}};
}

// Members are built in declaration order, so context must come after everything it wraps, and page
// must come after context.
class BreathingPageTest : public ::testing::Test {
  protected:
    BreathingPageTest() : context(image, store, texts, pieces, prompt) {
        context.SetColours(colours);
        // Every test starts from LED byte 0x03 (mode 3 in the low nibble) and a fall time of 15 in
        // both fall bytes.
        Show(0x03, 15);
    }
    // Puts the LED byte and the same fall value in bytes 52 and 53 into the page copy, refreshes,
    // then clears the recorder so each case sees only its own writes.
    void Show(std::uint8_t ledMode, std::uint8_t fall) {
        image.PageParameter()[37] = ledMode;
        image.PageParameter()[52] = image.PageParameter()[53] = fall;
        page.Refresh();
        pieces.pieces.clear();
    }

    config::ConfigImage image;
    macros::MacroStore store{macros::MacroLayout::kPacked};
    res::MapStringTable texts;
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::ScriptedColourChooser colours;
    config::BasicPageContext context;
    BreathingPage page{context};
};

TEST_F(BreathingPageTest, TheLedTypeDecidesTheModesAndTheByteWritten) {
    struct Case {
        std::uint8_t ledMode;  // as read
        int click;
        std::optional<std::uint8_t> sent;  // byte 37; none: refused
    };
    // The high bits of the byte are kept and the clicked mode replaces the low nibble (0x41 with
    // click 2 sends 0x42). A type that does not offer the mode refuses it: 3 under 0x4x, and 4 and
    // 6 under 0x8x.
    const Case cases[] = {
        {0x03, 5, 0x05}, {0x03, 0, 0x00}, {0x41, 2, 0x42}, {0x42, 0, 0x40}, {0x41, 3, {}},
        {0x83, 1, 0x81}, {0xC5, 0, 0xC0}, {0x83, 4, {}},   {0x83, 6, {}},
    };
    for (const Case& c : cases) {
        Show(c.ledMode, 15);
        EXPECT_EQ(page.RGBMode_OnClick(c.click), c.sent.has_value()) << int(c.ledMode);
        const std::vector<Piece> sent =
            c.sent ? std::vector<Piece>{Param(37, *c.sent)} : std::vector<Piece>{};
        EXPECT_EQ(pieces.pieces, sent) << int(c.ledMode) << " mode " << c.click;
        // A refused click leaves the mode that was read as the one selected.
        const int selected = c.sent ? c.click : c.ledMode & 0x0F;
        EXPECT_EQ(page.SelectedMode(), selected) << int(c.ledMode);
        EXPECT_EQ(page.FallStepsEnabled(), selected != 0) << int(c.ledMode);
        // The click sends a piece but leaves the page copy's byte 37 alone; only the write-back
        // puts the mode there.
        EXPECT_EQ(image.PageParameter()[37], c.ledMode) << "written back with the pages";
    }
}

TEST_F(BreathingPageTest, RefreshShowsWhatTheTypeOffers) {
    struct Case {
        std::uint8_t ledMode;
        std::uint8_t fall;
        std::optional<int> selected;
        bool colours;
        int fallStep;
    };
    // A fall byte f shows as step f/5 rounded up, at least 1: 46 gives 10, 45 gives 9 and 0 gives
    // 1. A mode the type does not offer shows no selection, and 0x4x types hide the colours.
    const Case cases[] = {
        {0x03, 0, 3, true, 1},    {0x06, 50, {}, true, 10}, {0x42, 46, 2, false, 10},
        {0x43, 45, {}, false, 9}, {0x84, 6, {}, true, 2},   {0xC0, 5, 0, true, 1},
    };
    for (const Case& c : cases) {
        Show(c.ledMode, c.fall);
        EXPECT_EQ(page.SelectedMode(), c.selected) << int(c.ledMode);
        EXPECT_EQ(page.ColoursShown(), c.colours) << int(c.ledMode);
        EXPECT_EQ(page.FallStep(), c.fallStep) << int(c.fall);
        EXPECT_EQ(page.FallStepsEnabled(), (c.ledMode & 0x0F) != 0) << int(c.ledMode);
    }
    EXPECT_EQ(LedModesOffered(config::LedType::NT), (std::vector<int>{0, 1, 2, 3, 5}));
}

TEST_F(BreathingPageTest, FallTimeStepsAnswerWhileTheLightingIsOn) {
    // Step 4 becomes 20 in both fall bytes, sent as one piece and also written to the page copy.
    EXPECT_TRUE(page.FallTime_OnClick(4));
    EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Param(52, 20, 20, 0, 2)}));
    EXPECT_EQ(image.PageParameter()[53], 20);
    EXPECT_EQ(page.FallStep(), 4);
    // Step 11 is beyond the ten steps and is refused.
    EXPECT_FALSE(page.FallTime_OnClick(11));
    ASSERT_TRUE(page.RGBMode_OnClick(0));
    pieces.pieces.clear();
    // With mode 0 the lighting is off, so fall steps are refused and the step stays at 4.
    EXPECT_FALSE(page.FallTime_OnClick(2));
    EXPECT_TRUE(pieces.pieces.empty());
    EXPECT_EQ(page.FallStep(), 4);
}

TEST_F(BreathingPageTest, AColourIsSentAsIntensities) {
    image.PageParameter()[57] = 100;  // colour 2 as the default image holds it
    page.Refresh();
    colours.answers = {config::Rgb{255, 128, 16}, std::nullopt};
    EXPECT_TRUE(page.LedColour_OnClick(2));
    // Byte 57 holds 100, which is over the 0–15 range, so the dialog starts at full red.
    EXPECT_EQ(colours.initials.back(), (config::Rgb{255, 0, 0})) << "above 15 shows as full";
    EXPECT_FALSE(page.LedColour_OnClick(2)) << "cancelled";
    // Only the first answer sends: 255, 128, 16 become intensities 15, 7, 0 as one three-byte
    // piece. The cancelled second answer sends nothing.
    EXPECT_EQ(pieces.pieces, (std::vector<Piece>{Param(57, 15, 7, 0, 3)}));
    EXPECT_EQ(page.Colour(2), (config::Rgb{15, 7, 0}));
    EXPECT_EQ(page.Swatch(2), (config::Rgb{255, 128, 16}));
    Show(0x42, 15);
    colours.answers = {config::Rgb{1, 2, 3}};
    // The answer list still holding one entry proves no dialog was opened.
    EXPECT_FALSE(page.LedColour_OnClick(1)) << "hidden for Sync";
    EXPECT_EQ(colours.answers.size(), 1u);
    EXPECT_TRUE(pieces.pieces.empty());
}

TEST_F(BreathingPageTest, AReadInProgressChangesThePageAndSendsNothing) {
    colours.answers = {config::Rgb{255, 255, 255}};
    context.readingDevice = true;
    EXPECT_FALSE(page.RGBMode_OnClick(2));
    EXPECT_FALSE(page.FallTime_OnClick(9));
    EXPECT_FALSE(page.LedColour_OnClick(7));
    EXPECT_TRUE(pieces.pieces.empty());
    EXPECT_EQ(page.SelectedMode(), 2);
    EXPECT_EQ(page.FallStep(), 9);
    // While reading, a fall click changes the step shown but not byte 53.
    EXPECT_EQ(image.PageParameter()[53], 15);
    EXPECT_EQ(page.Colour(7), (config::Rgb{15, 15, 15}));
    // A lost mouse leaves no type to choose a mode by.
    context.readingDevice = false;
    page.ForgetMouse();
    EXPECT_FALSE(page.RGBMode_OnClick(1));
    EXPECT_TRUE(pieces.pieces.empty());
}

// Writing the page back: the mode byte by the LED type, both fall-time bytes, the colours.
TEST_F(BreathingPageTest, WritingBackPutsWhatThePageHoldsIntoThePageCopy) {
    struct Case {
        std::uint8_t ledMode;  // as shown
        // The result depends on what the page holds, not on what the copy held.
        int click;             // mode clicked; -1: none, -2: the mouse left
        std::uint8_t written;  // byte 37 after the write-back
    };
    const Case cases[] = {
        {0x03, 0, 0x00}, {0x03, 5, 0x05},  {0x41, 0, 0x40},  {0x42, 1, 0x41},  {0xB5, 0, 0xB0},
        {0x82, 3, 0x83}, {0x83, -2, 0x8F}, {0x84, -1, 0x8F}, {0x43, -1, 0x4F}, {0x41, 3, 0x41},
    };
    for (const Case& c : cases) {
        Show(c.ledMode, 15);
        if (c.click >= 0) page.RGBMode_OnClick(c.click);
        if (c.click == -2) page.ForgetMouse();
        config::ParameterSection p = image.PageParameter();
        // Setting the low nibble to 0xF shows whether the write-back wrote the mode. That is why
        // 0x84 and 0x43, with no mode offered, and a forgotten mouse all come back with 0xF.
        p[37] = static_cast<std::uint8_t>(c.ledMode | 0x0F);  // left as it is unless written
        page.WriteBack(p);
        EXPECT_EQ(p[37], c.written) << int(c.ledMode) << " mode " << c.click;
    }
    Show(0x03, 15);
    colours.answers = {config::Rgb{255, 128, 16}};
    page.LedColour_OnClick(7);
    page.FallTime_OnClick(7);
    // Starting from all zeros shows exactly what the write-back fills in. Fall step 7 gives 35.
    // Colour click 7 lands at colour index 6, and an untouched colour goes back as shown.
    config::ParameterSection p{};
    page.WriteBack(p);
    EXPECT_EQ(p[52], 35);
    EXPECT_EQ(p[53], 35);
    EXPECT_EQ(config::LedColour(p, 6), (config::Rgb{15, 7, 0}));
    EXPECT_EQ(config::LedColour(p, 0), config::LedColour(image.PageParameter(), 0));
}

}  // namespace
}  // namespace kelv::settings
