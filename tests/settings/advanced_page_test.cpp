// The DPI levels, values and colours and the report rate of the Advanced page, with the piece
// writes they send recorded.
#include "settings/advanced_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/transfer.h"
#include "tests/device/test_support.h"

namespace kelv::settings {
namespace {

using Piece = config::RecordingPieceWriter::Piece;

Piece Param(std::uint8_t offset, std::uint8_t d0, std::uint8_t d1 = 0, std::uint8_t d2 = 0,
            std::uint8_t count = 1) {
    return {0, offset, {d0, d1, d2, count}};
}

const res::MapStringTable& Texts() {
    static const res::MapStringTable table{
        {"Str300", "200"},  {"Str301", "400"},  {"Str302", "600"},  {"Str303", "800"},
        {"Str304", "1000"}, {"Str305", "1200"}, {"Str306", "1600"}, {"Str307", "2000"},
        {"Str308", "2400"}, {"Str309", "3200"}, {"Str310", "4800"}, {"Str311", "6000"},
    };
    return table;
}

class CountingRestart : public config::MouseRestart {
  public:
    bool RestartMouse() override {
        ++restarts;
        return back;
    }
    int restarts = 0;
    bool back = true;
};

class AdvancedPageTest : public ::testing::Test {
  protected:
    AdvancedPageTest() : context(image, store, Texts(), pieces, prompt) {
        context.SetColours(colours);
        // Four levels, level 2 current; codes 3, 5, 6, 8, 7, 8, 9, 10; RGB lighting.
        Set({{38, 0x31}, {39, 0x53}, {40, 0x86}, {41, 0x87}, {42, 0xA9}, {37, 0x01}, {6, 0xBF}});
    }
    // Bytes of the page copy, then the page shows it.
    void Set(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
        for (const auto& [offset, value] : bytes) image.PageParameter()[offset] = value;
        page.Refresh();
        pieces.pieces.clear();
    }

    config::ConfigImage image;
    macros::MacroStore store{macros::MacroLayout::kPacked};
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::ScriptedColourChooser colours;
    config::BasicPageContext context;
    CountingRestart restart;
    AdvancedPage page{context, restart};
};

TEST_F(AdvancedPageTest, LevelsGoOnAndOffFromTheTopEnd) {
    struct Case {
        const char* what;
        std::uint8_t levels;  // `DpiLevels` shown before the click
        int click;
        std::vector<Piece> sent;
        int count, current;  // afterwards: levels on, current level (1-based)
    };
    const Case cases[] = {
        {"the last level stays", 0x00, 1, {}, 1, 1},
        {"level 5 with three on changes nothing but is sent", 0x21, 5, {Param(38, 0x21)}, 3, 2},
        {"the next level goes on", 0x21, 4, {Param(38, 0x31)}, 4, 2},
        {"the eighth level goes on", 0x61, 8, {Param(38, 0x71)}, 8, 2},
        {"a level in the middle changes nothing", 0x31, 2, {Param(38, 0x31)}, 4, 2},
        {"the top level goes off", 0x31, 4, {Param(38, 0x21)}, 3, 2},
        {"the current top level hands over", 0x33, 4, {Param(38, 0x22)}, 3, 3},
        // A count the levels cannot have leaves the eight of start-up.
        {"count nibble 9", 0x91, 8, {Param(38, 0x61)}, 7, 2},
    };
    for (const Case& c : cases) {
        AdvancedPage fresh(context, restart);
        image.PageParameter()[38] = c.levels;
        fresh.Refresh();
        pieces.pieces.clear();
        EXPECT_EQ(fresh.DPILevel_OnClick(c.click), !c.sent.empty()) << c.what;
        EXPECT_EQ(pieces.pieces, c.sent) << c.what;
        EXPECT_EQ(fresh.DpiLevelCount(), c.count) << c.what;
        EXPECT_EQ(fresh.SelectedLevel(), c.current) << c.what;
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(fresh.Level(n).marked, n == c.current) << c.what << " level " << n;
    }
}

TEST_F(AdvancedPageTest, AValueIsSentWithItsPairThenTheCurrentLevelMovesAwayAndBack) {
    struct Case {
        const char* what;
        std::uint8_t levels;
        int level, step;
        std::vector<Piece> sent;
        int litSteps;  // the level's bar and value text afterwards
        const char* text;
    };
    const Case cases[] = {
        {"level 6: level 5 low, level 6 high",
         0x71,
         6,
         10,
         {Param(41, 0x97), Param(38, 0x70), Param(38, 0x71)},
         10,
         "3200"},
        {"level 1 current: away to index 1",
         0x30,
         1,
         12,
         {Param(39, 0x5B), Param(38, 0x31), Param(38, 0x30)},
         12,
         "6000"},
        {"a level that is off", 0x30, 5, 2, {}, 8, "2000"},
    };
    for (const Case& c : cases) {
        Set({{38, c.levels}});
        EXPECT_EQ(page.DpiValue_OnClick(c.level, c.step), !c.sent.empty()) << c.what;
        EXPECT_EQ(pieces.pieces, c.sent) << c.what;
        EXPECT_EQ(page.Level(c.level).litSteps, c.litSteps) << c.what;
        EXPECT_EQ(page.Level(c.level).valueText, c.text) << c.what;
    }
}

TEST_F(AdvancedPageTest, RefreshShowsTheSectionAndKeepsWhatItCannotShow) {
    page.CurrentDPI_OnClick(3);
    page.DpiValue_OnClick(4, 2);  // level 4: code 1, "400"
    // Level 3 holds no value (0xF), level 4 code 13, the current index is no level.
    Set({{38, 0x3A}, {40, 0xDF}});
    EXPECT_EQ(page.Level(3).valueText, "1600") << "empty: as it was";
    EXPECT_EQ(page.Level(3).litSteps, 7);
    EXPECT_EQ(page.Level(3).code, 6);
    EXPECT_EQ(page.Level(4).valueText, "");
    EXPECT_EQ(page.Level(4).litSteps, 12);
    EXPECT_EQ(page.Level(4).code, 13);
    EXPECT_EQ(page.DpiCurrentIndex(), 10);
    EXPECT_EQ(page.SelectedLevel(), 3) << "the selection stays";
    for (int n = 1; n <= 8; ++n) EXPECT_FALSE(page.Level(n).marked) << n;
    // A change of its pair partner sends the code the empty level still shows.
    Set({{40, 0x8F}});
    page.DpiValue_OnClick(4, 3);
    ASSERT_FALSE(pieces.pieces.empty());
    EXPECT_EQ(pieces.pieces[0], Param(40, 0x26));
}

TEST_F(AdvancedPageTest, ColoursBecomeIntensitiesOfTheLevelPair) {
    colours.answers = {config::Rgb{255, 128, 16}, config::Rgb{0x11, 0x22, 0x33}, std::nullopt};
    Set({{78, 0x21}, {79, 0x43}, {80, 0x65}});  // level 3: 1 3 5, level 4: 2 4 6
    EXPECT_TRUE(page.DpiColour_OnClick(3));
    EXPECT_EQ(colours.initials.back(), (config::Rgb{17, 51, 85}));
    EXPECT_EQ(page.Level(3).colour, (config::Rgb{15, 7, 0}));
    EXPECT_EQ(page.Level(3).swatch, (config::Rgb{255, 128, 16}));
    EXPECT_TRUE(page.DpiColour_OnClick(4));
    EXPECT_FALSE(page.DpiColour_OnClick(4)) << "cancelled";
    EXPECT_EQ(pieces.pieces,
              (std::vector<Piece>{Param(78, 0x2F, 0x47, 0x60, 3), Param(78, 0x1F, 0x27, 0x30, 3)}));
    // Hidden for Sync; off levels cannot be picked.
    Set({{37, 0x42}});
    EXPECT_FALSE(page.ColoursShown());
    colours.answers = {config::Rgb{1, 2, 3}, config::Rgb{1, 2, 3}};
    EXPECT_FALSE(page.DpiColour_OnClick(1));
    Set({{37, 0x83}});
    EXPECT_FALSE(page.DpiColour_OnClick(5));
    EXPECT_TRUE(pieces.pieces.empty());
    EXPECT_EQ(colours.answers.size(), 2u) << "no dialog opened";
}

TEST_F(AdvancedPageTest, AFasterRateThanTheLastReadRestartsTheMouse) {
    struct Step {
        int choice;
        RateResult result;
        std::uint8_t modeFlags;
    };
    // Read at 1000 Hz: down and back up without a restart, as the rate of the read still holds.
    const Step fromFast[] = {
        {1, RateResult::Sent, 0x8F}, {4, RateResult::Sent, 0xBF}, {3, RateResult::Sent, 0xAF}};
    for (const Step& s : fromFast) {
        EXPECT_EQ(page.ReportRate_OnClick(s.choice), s.result) << s.choice;
        EXPECT_EQ(pieces.pieces.back(), Param(6, s.modeFlags)) << s.choice;
        EXPECT_EQ(image.PageParameter()[6], s.modeFlags);
    }
    EXPECT_EQ(restart.restarts, 0);
    EXPECT_EQ(pieces.pieces.size(), 3u);

    struct Case {
        int read;  // rate choice of the last read
        int choice;
        bool restarts;
    };
    const Case cases[] = {{1, 2, true},  {1, 4, true}, {2, 2, false}, {2, 3, true},
                          {3, 3, false}, {3, 4, true}, {4, 4, false}, {3, 1, false}};
    for (const Case& c : cases) {
        Set({{6, static_cast<std::uint8_t>(0x8F | (c.read - 1) << 4)}});
        restart.restarts = 0;
        const RateResult result = page.ReportRate_OnClick(c.choice);
        EXPECT_EQ(result, c.restarts ? RateResult::RestartedBack : RateResult::Sent)
            << c.read << " -> " << c.choice;
        EXPECT_EQ(restart.restarts, c.restarts ? 1 : 0) << c.read << " -> " << c.choice;
        EXPECT_FALSE(page.RestartPending());
    }
    // Without a mouse nothing is restarted.
    Set({{6, 0x8F}});
    context.connected = false;
    EXPECT_EQ(page.ReportRate_OnClick(3), RateResult::Sent);
    EXPECT_EQ(restart.restarts, 0);
}

TEST_F(AdvancedPageTest, AReadInProgressChangesThePageAndSendsNothing) {
    colours.answers = {config::Rgb{255, 255, 255}};
    context.readingDevice = true;
    EXPECT_FALSE(page.DPILevel_OnClick(4));
    EXPECT_FALSE(page.CurrentDPI_OnClick(2));
    EXPECT_FALSE(page.DpiValue_OnClick(1, 12));
    EXPECT_FALSE(page.DpiColour_OnClick(1));
    EXPECT_EQ(page.ReportRate_OnClick(1), RateResult::Shown);
    EXPECT_TRUE(pieces.pieces.empty());
    EXPECT_EQ(restart.restarts, 0);
    EXPECT_EQ(page.DpiLevelCount(), 3);
    EXPECT_EQ(page.Level(1).litSteps, 12);
    EXPECT_EQ(page.Level(1).colour, (config::Rgb{15, 15, 15}));
    EXPECT_EQ(page.RateChoice(), 1);
}

// Writing the page back: what it shows goes into the page copy, whatever the page copy holds by
// then; clicks reach it only through the write-back (the rate's click writes it too).
TEST_F(AdvancedPageTest, WritingBackPutsWhatThePageHoldsIntoThePageCopy) {
    using Bytes = std::vector<std::pair<std::size_t, std::uint8_t>>;
    struct Case {
        const char* what;
        void (*change)(AdvancedPage&, config::ScriptedColourChooser&);
        Bytes expected;  // bytes of the write-back that differ from the section shown
    };
    const Case cases[] = {
        {"as shown", [](AdvancedPage&, config::ScriptedColourChooser&) {}, {}},
        {"a fifth level made current",
         [](AdvancedPage& a, config::ScriptedColourChooser&) {
             a.DPILevel_OnClick(5);
             a.CurrentDPI_OnClick(5);
         },
         {{38, 0x44}}},
        {"level 3 at the top step (byte 40's low nibble)",
         [](AdvancedPage& a, config::ScriptedColourChooser&) { a.DpiValue_OnClick(3, 12); },
         {{40, 0x8B}}},
        {"level 4's colour in the pair's high nibbles",
         [](AdvancedPage& a, config::ScriptedColourChooser& c) {
             c.answers = {config::Rgb{255, 0, 136}};
             a.DpiColour_OnClick(4);
         },
         {{78, 0xF0}, {79, 0x00}, {80, 0x80}}},
        {"the rate",
         [](AdvancedPage& a, config::ScriptedColourChooser&) { a.ReportRate_OnClick(1); },
         {{6, 0x8F}}},
    };
    for (const Case& c : cases) {
        Set({{38, 0x31}, {40, 0x86}, {78, 0}, {79, 0}, {80, 0}, {6, 0xBF}});
        const config::ParameterSection shown = image.PageParameter();
        c.change(page, colours);
        // Spoil every field the page holds: the write-back alone must bring them back.
        config::ParameterSection back = image.PageParameter();
        back[6] ^= 0x30;
        for (std::size_t i = 38; i <= 42; ++i) back[i] ^= 0x11;
        for (std::size_t i = 75; i <= 86; ++i) back[i] ^= 0x11;
        page.WriteBack(back);
        config::ParameterSection expected = shown;
        for (const auto& [at, value] : c.expected) expected[at] = value;
        EXPECT_EQ(back, expected) << c.what;
    }
}

TEST_F(AdvancedPageTest, WritingBackWhatThePageCouldNotShow) {
    // Codes 12 to 14 show no value and go back as no value; 0xF leaves the level as shown before.
    Set({{40, 0xFC}});
    config::ParameterSection p = image.PageParameter();
    page.WriteBack(p);
    EXPECT_EQ(p[40], 0x8F);
    // No current level was ever shown: the levels byte stays, count and all.
    AdvancedPage fresh{context, restart};
    image.PageParameter()[38] = 0x3A;
    fresh.Refresh();
    p[38] = 0x5C;
    fresh.WriteBack(p);
    EXPECT_EQ(p[38], 0x5C);
}

// A level's code goes back as the page holds it, whatever the language table's captions: one
// matched back from its caption would take another level's code from a repeated caption and hide
// the level behind an empty one.
TEST(AdvancedPageWriteBack, CodesGoBackWhateverTheCaptionsSay) {
    const res::MapStringTable texts{{"Str300", "200"}, {"Str301", "200"}, {"Str302", ""}};
    config::ConfigImage image;
    macros::MacroStore store{macros::MacroLayout::kPacked};
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::BasicPageContext context(image, store, texts, pieces, prompt);
    CountingRestart restart;
    AdvancedPage page{context, restart};
    image.PageParameter()[38] = 0x30;
    image.PageParameter()[39] = 0x21;  // level 1 code 1 ("200"), level 2 code 2 ("")
    image.PageParameter()[40] = 0x00;
    page.Refresh();
    ASSERT_TRUE(page.DpiValue_OnClick(3, 2));  // level 3 code 1
    config::ParameterSection p = image.PageParameter();
    page.WriteBack(p);
    EXPECT_EQ(p[39], 0x21);
    EXPECT_EQ(p[40], 0x01);
}

// The restart itself, on the virtual mouse: byte 6, the restart command, the no-device notice,
// 5.1 s of waiting, a new search that identifies the mouse (the window then reads it).
TEST(ReportRateRestart, RestartsTheMouseAndFindsItAgain) {
    device::testing::Rig rig;
    config::TransferService service(rig.link, rig.clock, rig.host);
    ASSERT_TRUE(rig.Open());
    config::ConfigImage image;
    macros::MacroStore store{macros::MacroLayout::kPacked};
    config::LinkPieceWriter pieces(rig.link);
    config::RecordingPrompt prompt;
    config::BasicPageContext context(image, store, Texts(), pieces, prompt);
    AdvancedPage page(context, service);
    image.PageParameter()[6] = 0x8F;  // read at 125 Hz
    page.Refresh();
    rig.mouse.ClearLog();

    EXPECT_EQ(page.ReportRate_OnClick(3), RateResult::RestartedBack);
    const auto sent = rig.Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], (device::Report{0x40, 0x05, 0x00, 0x06, 0xAF, 0, 0, 1}));
    EXPECT_EQ(sent[1], (device::Report{0x40, 0x0E, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[2][1], 0x0D) << "identified again";
    EXPECT_EQ(rig.mouse.Parameter()[6], 0xAF);
    EXPECT_EQ(rig.listener.events.front(), "lost");
    EXPECT_EQ(rig.listener.events.back(), "read");
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(std::count(rig.clock.sleeps.begin(), rig.clock.sleeps.end(), 100000u), 1 + 1 + 51)
        << "the piece's store pause, then 100 ms before the restart and 51 steps";
    EXPECT_TRUE(rig.link.DevTimerRunning());
    EXPECT_TRUE(rig.link.Connected());

    // A mouse that stays away: the notice again, the timer running for a later search.
    rig.mouse.Options().restartMicros = 60'000'000;
    page.Refresh();
    EXPECT_EQ(page.ReportRate_OnClick(4), RateResult::RestartedGone);
    EXPECT_EQ(rig.host.messages.size(), 3u);
    EXPECT_FALSE(rig.link.Connected());
    EXPECT_TRUE(rig.link.DevTimerRunning());
}

}  // namespace
}  // namespace kelv::settings
