// The Macro page's recordings over the fake input source: the main recording into the selected
// macro (its room, its refusal, the three ways it ends), the insert recording in front of or
// after an event with the panel's OK and Cancel, and the page waiting while either runs.
#include "macros/macro_recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/button_editor.h"
#include "keys/codes.h"
#include "keys/macro_assignments.h"
#include "tests/macros/test_support.h"

namespace kelv::macros {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;
using Result = MacroRecording::Result;

using namespace testing;

// n bytes of 0xA1 closed by 0x00, so Filler(3) holds two events and its terminator. n must be at
// least 1.
Bytes Filler(std::size_t n) {
    Bytes events(n, 0xA1);
    events.back() = 0x00;
    return events;
}

const res::MapStringTable kTexts{{"Str104", "EEPROM space shortage"}};

class MacroRecordingTest : public ::testing::Test {
  protected:
    // Every button of the three profiles starts at 01010000. Each stop the recording reports to
    // the page is collected in stops.
    MacroRecordingTest() : context(image, store, kTexts, pieces, prompt) {
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 12; ++k) image.SetKeySlotText(p, k, "01010000");
        recording.OnStopped([this](StopReason reason) { stops.push_back(reason); });
    }

    void Packed(const std::vector<std::pair<std::string, Bytes>>& macros) {
        store = MacroStore(MacroLayout::kPacked);
        for (std::size_t i = 0; i < macros.size(); ++i) {
            // Any room limit: the area itself is the bound here.
            ASSERT_EQ(store.AddMacro(macros[i].first, 1000), StoreResult::kOk);
            ASSERT_EQ(store.StoreEvents(static_cast<int>(i), macros[i].second), StoreResult::kOk);
        }
        page.Reload();
    }
    // Key down and up, 100 ms apart from `t`.
    void Tap(int vk, std::uint32_t t) {
        // Press at t and release at t + 100, so two events.
        source.Key(vk, true, t);
        source.Key(vk, false, t + 100);
    }
    Lines ScriptLines() { return page.Script().Lines(); }

    config::ConfigImage image;
    MacroStore store{MacroLayout::kPacked};
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::BasicPageContext context;
    keys::HeldFireAimSettings fireAim;
    keys::ButtonEditor editor{context, fireAim};
    keys::MacroAssignments assignments{context, editor};
    MacroPage page{context, assignments};
    FakeInputSource source;
    // Declared last, so the page, the source and the context all exist when it is built.
    MacroRecording recording{context, page, source, Keys()};
    std::vector<StopReason> stops;
};

TEST_F(MacroRecordingTest, MainRecordingReplacesTheMacroAndStoresItAtStop) {
    Packed({{"copy", Filler(10)}, {"next", Filler(5)}});
    image.SetKeySlotText(0, 4, keys::FormatCodeText(store.MacroCode(1)));  // button 5 runs "next"
    ASSERT_TRUE(page.SelectMacro(0));
    page.ChooseRecordDelay(DelayChoice::kFixed);
    page.SetRecordDelayField("40");
    // Without an open insert panel, the insert button does nothing.
    EXPECT_EQ(recording.InsertStartClick(), Result::kIgnored) << "no insert panel";
    recording.SetPointerOnRecordButton(true);  // the click that started it comes up here
    ASSERT_EQ(recording.StartClick(), Result::kStarted);
    EXPECT_EQ(recording.Running(), RecordingKind::kMain);
    // Starting clears the list at once, but the store keeps the old events until the recording
    // stops.
    EXPECT_EQ(page.ItemCount(), 0u) << "the old events are gone from the list";
    EXPECT_EQ(store.Events(0), Filler(10)) << "and stay stored until the stop";
    // The 10 bytes of the macro being replaced no longer count toward the running total.
    EXPECT_EQ(recording.TotalLength(), store.TotalLength() - 10);

    // The page waits: nothing that would change the script, the macro or its options.
    EXPECT_EQ(recording.Enables(), (MacroPageEnables{false, false, true, false, true, true}));
    EXPECT_FALSE(page.SelectMacro(1));
    EXPECT_FALSE(page.OpenInsertPanel(0));
    page.ChooseRecordDelay(DelayChoice::kNone);
    // The choice stays fixed while recording.
    EXPECT_EQ(page.RecordDelay().choice, DelayChoice::kFixed);

    // The release of the click that started the recording is not recorded; the first line is Ctrl.
    source.Button(MouseButton::kLeft, false, 50);
    recording.SetPointerOnRecordButton(false);
    source.Key(kCtrl, true, 1000);
    Tap(kKeyC, 1100);
    source.Key(kCtrl, false, 1300);
    source.Button(MouseButton::kRight, true, 1400);
    source.Button(MouseButton::kRight, false, 1500);
    // With fixed delays, every event except the last is followed by "0 40".
    const Lines lines = {"0140", "1 Ctrl CODE:8101",     "0 40", "1 C CODE:8206",
                         "0 40", "2 C CODE:0206",        "0 40", "2 Ctrl CODE:0101",
                         "0 40", "1 RightKey CODE:00A2", "0 40", "2 RightKey CODE:0022"};
    EXPECT_EQ(ScriptLines(), lines);
    // Twelve lines minus the header make 11 items, and the last one (10) is selected.
    EXPECT_EQ(page.SelectedItem(), lines.size() - 2);
    EXPECT_EQ(store.Events(0), Filler(10));

    recording.SetPointerOnRecordButton(true);
    // This press comes while the pointer is on the button, so it does not become an event.
    source.Button(MouseButton::kLeft, true, 1600);  // Stop's own click
    ASSERT_EQ(recording.StartClick(), Result::kStopped);
    EXPECT_FALSE(source.Started());
    EXPECT_EQ(recording.Running(), RecordingKind::kNone);
    EXPECT_EQ(recording.LastStop(), StopReason::kUser);
    EXPECT_TRUE(stops.empty()) << "the user's stop is no news to the page";
    EXPECT_EQ(recording.Enables(), MacroPageEnables{});
    // The stop writes the script's encoding into the store. That moves "next", and its button is
    // repointed below.
    EXPECT_EQ(store.Events(0), MacroListToBin(page.Script()));
    EXPECT_EQ(ScriptLines(), lines);
    // The next macro moved; its button went with it.
    EXPECT_EQ(image.ProfileCode(0, 4), keys::FormatCodeText(store.MacroCode(1)));
    EXPECT_TRUE(page.SelectMacro(1));
}

TEST_F(MacroRecordingTest, APackedStartNeedsRoomBelowTheLimit) {
    struct Case {
        // Filler(256) plus its 32-byte name.
        const char* what;
        std::size_t midEvents;  // besides "big", 288 bytes
        Bytes recorded;         // the macro recorded into
        DelayChoice delays;
        bool starts;
    };
    // TotalLength at the start is the other macros and the recorded macro's 32-byte name.
    const Case cases[] = {
        {"479 used by others, the area full", 159, {0x00}, DelayChoice::kRecorded, false},
        {"468 + 32 = 500, delays on", 148, Filler(8), DelayChoice::kRecorded, false},
        {"468 + 32 = 500, no delays", 148, Filler(8), DelayChoice::kNone, true},
        {"440 + 32 = 472", 120, Filler(8), DelayChoice::kRecorded, true},
    };
    for (const Case& c : cases) {
        Packed({{"big", Filler(256)}, {"mid", Filler(c.midEvents)}, {"rec", c.recorded}});
        ASSERT_TRUE(page.SelectMacro(2));
        page.ChooseRecordDelay(c.delays);
        prompt.keys.clear();
        const Result result = recording.StartClick();
        EXPECT_EQ(result, c.starts ? Result::kStarted : Result::kRefused) << c.what;
        EXPECT_EQ(prompt.keys.size(), c.starts ? 0u : 1u) << c.what;
        // A refusal shows Str104, keeps the stored events and the list (Filler(8) shows 7 items),
        // and leaves the page idle.
        if (!c.starts) {
            EXPECT_EQ(prompt.keys[0], "Str104");
            EXPECT_EQ(store.Events(2), c.recorded) << c.what << ": a refusal keeps the macro";
            EXPECT_EQ(page.ItemCount(), c.recorded.size() - 1) << c.what;
            EXPECT_FALSE(page.Recording()) << c.what;
        }
        // Stops a started recording so the next case begins idle. After a refusal it is refused
        // again, and prompt.keys is cleared at the top of the next case.
        recording.StartClick();
    }
}

TEST_F(MacroRecordingTest, TheRoomRunningOutStopsItAsStopWould) {
    struct Case {
        const char* what;
        MacroLayout layout;
        DelayChoice delays;
    };
    const Case cases[] = {
        {"packed, delays", MacroLayout::kPacked, DelayChoice::kRecorded},
        {"packed, no delays", MacroLayout::kPacked, DelayChoice::kNone},
        {"paged, delays", MacroLayout::kPaged, DelayChoice::kRecorded},
    };
    for (const Case& c : cases) {
        if (c.layout == MacroLayout::kPacked) {
            Packed({{"big", Filler(256)}, {"rec", Filler(3)}});
        } else {
            store = MacroStore(MacroLayout::kPaged);
            page.Reload();
        }
        ASSERT_TRUE(page.SelectMacro(1));
        page.ChooseRecordDelay(c.delays);
        stops.clear();
        ASSERT_EQ(recording.StartClick(), Result::kStarted);
        std::uint32_t t = 0;
        // Each round adds an A press, a middle click and an A release. There are at most 200
        // rounds, and the loop ends as soon as the recording stops.
        for (int i = 0; i < 200 && recording.Running() != RecordingKind::kNone; ++i, t += 200) {
            source.Key(kKeyA, true, t);
            source.Button(MouseButton::kMiddle, true, t + 50);
            source.Button(MouseButton::kMiddle, false, t + 60);
            source.Key(kKeyA, false, t + 100);
        }
        // Running out of room is reported once, with the same result as a Stop click, including
        // storing.
        EXPECT_EQ(stops, std::vector<StopReason>{StopReason::kRoomOut}) << c.what;
        EXPECT_EQ(recording.LastStop(), StopReason::kRoomOut) << c.what;
        EXPECT_FALSE(source.Started()) << c.what;
        EXPECT_FALSE(page.Recording()) << c.what;
        const Bytes stored = store.Events(1);
        EXPECT_EQ(stored, MacroListToBin(page.Script())) << c.what << ": stored at the stop";
        EXPECT_GT(stored.size(), 100u) << c.what;
        // The running total may pass the page's room limit by at most 4 bytes.
        EXPECT_LE(recording.TotalLength(), page.RoomLimitNow() + 4) << c.what;
        if (c.layout == MacroLayout::kPacked) {
            EXPECT_LE(store.TotalLength(), static_cast<int>(kPackedAreaSize)) << c.what;
        }
    }
}

TEST_F(MacroRecordingTest, ALostSourceStopsItKeepingWhatWasRecorded) {
    Packed({{"rec", Filler(3)}});
    ASSERT_TRUE(page.SelectMacro(0));
    page.ChooseRecordDelay(DelayChoice::kNone);
    ASSERT_EQ(recording.StartClick(), Result::kStarted);
    Tap(kKeyA, 10);
    source.Lose();
    EXPECT_EQ(stops, std::vector<StopReason>{StopReason::kSourceLost});
    EXPECT_EQ(recording.Running(), RecordingKind::kNone);
    // A down and up with no delays, stored as they were when the source was lost.
    EXPECT_EQ(store.Events(0), (Bytes{0x82, 0x04, 0x02, 0x04, 0x00}));
    EXPECT_EQ(recording.StartClick(), Result::kStarted) << "a fake source can start again";
    // Ends the recording without storing it, so the loss's events remain for the next part.
    recording.Abort();

    // A source that cannot deliver changes nothing.
    ASSERT_TRUE(page.SelectMacro(0));
    source.FailStart();
    // The source fails to start, so the page is not recording and the store and its two items are
    // unchanged.
    EXPECT_EQ(recording.StartClick(), Result::kNoInput);
    EXPECT_FALSE(page.Recording());
    EXPECT_EQ(store.Events(0), (Bytes{0x82, 0x04, 0x02, 0x04, 0x00}));
    EXPECT_EQ(page.ItemCount(), 2u);
}

TEST_F(MacroRecordingTest, InsertRecordingInFrontOrAfterWithOkOrCancel) {
    const Bytes click = {0xA1, 0x21, 0x00};
    struct Case {
        int option;
        bool ok;
        Lines script;
        std::size_t selected;  // after the stop
    };
    const Case cases[] = {
        {kInsertKeyFront,
         true,
         {"00", "1 A CODE:8204", "2 A CODE:0204", "1 LeftKey CODE:00A1", "2 LeftKey CODE:0021"},
         2},
        {kInsertKeyBack,
         true,
         {"00", "1 LeftKey CODE:00A1", "1 A CODE:8204", "2 A CODE:0204", "2 LeftKey CODE:0021"},
         2},
        {kInsertKeyBack, false, {"00", "1 LeftKey CODE:00A1", "2 LeftKey CODE:0021"}, 0},
    };
    for (const Case& c : cases) {
        Packed({{"click", click}, {"next", Filler(4)}});
        ASSERT_TRUE(page.SelectMacro(0));
        // Item 0 is the LeftKey down.
        page.SelectItem(0);
        ASSERT_TRUE(page.OpenInsertPanel(0));
        // The panel opens on a delay option, so there is nothing to record yet.
        EXPECT_EQ(recording.InsertStartClick(), Result::kIgnored) << "a delay option";
        EXPECT_EQ(recording.StartClick(), Result::kIgnored) << "the panel holds the page";
        page.ChooseInsertOption(c.option);
        page.ChooseInsertDelay(DelayChoice::kNone);
        const int total = store.TotalLength();
        ASSERT_EQ(recording.InsertStartClick(), Result::kStarted);
        EXPECT_EQ(recording.Enables(), (MacroPageEnables{false, true, false, true, false, false}));
        // While the insert recording runs, OK is refused and the option cannot change; the check
        // below shows it still holds c.option.
        EXPECT_FALSE(page.ApplyInsert());
        page.ChooseInsertOption(kInsertDelayFront);
        EXPECT_EQ(page.InsertOption(), c.option);
        Tap(kKeyA, 10);
        // A second click on the insert button stops the recording.
        EXPECT_EQ(recording.InsertStartClick(), Result::kStopped);
        EXPECT_EQ(store.Events(0), click) << "stored only by OK";
        EXPECT_EQ(store.TotalLength(), total);
        EXPECT_EQ(recording.Enables(), (MacroPageEnables{false, true, false, true, true, true}));
        // OK stores the inserted lines. Front puts them before item 0 and back puts them after it;
        // either way item 2 ends selected. Cancel drops them and keeps item 0.
        if (c.ok) {
            ASSERT_TRUE(page.ApplyInsert());
            EXPECT_EQ(page.SelectedItem(), c.selected);
        } else {
            page.CancelInsert();
            EXPECT_EQ(page.SelectedItem(), c.selected);
            EXPECT_EQ(store.TotalLength(), total);
        }
        EXPECT_EQ(ScriptLines(), c.script) << c.option << (c.ok ? " OK" : " Cancel");
        EXPECT_EQ(store.Events(0), MacroListToBin(page.Script()));
        EXPECT_FALSE(page.InsertPanelOpen());
    }
}

TEST_F(MacroRecordingTest, InsertedLinesCountAgainstTheWholeMacrosLimit) {
    // 200 event bytes already: an insert recording may add what keeps the macro within one
    // macro's 256 bytes, however many bytes earlier recordings added.
    Packed({{"long", Filler(201)}});
    ASSERT_TRUE(page.SelectMacro(0));
    // Filler(201) holds 200 events, so item 10 lies well inside the macro.
    page.SelectItem(10);
    ASSERT_TRUE(page.OpenInsertPanel(0));
    page.ChooseInsertOption(kInsertKeyFront);
    page.ChooseInsertDelay(DelayChoice::kNone);
    ASSERT_EQ(recording.InsertStartClick(), Result::kStarted);
    // Each tap adds two events, one second apart. There are at most 100 taps, until the room stops
    // the recording.
    for (std::uint32_t t = 0; t < 100 && recording.Running() != RecordingKind::kNone; ++t)
        Tap(kKeyA, t * 1000);
    EXPECT_EQ(recording.LastStop(), StopReason::kRoomOut);
    ASSERT_TRUE(page.ApplyInsert());
    const Bytes stored = store.Events(0);
    EXPECT_EQ(stored, MacroListToBin(page.Script()));
    EXPECT_GT(stored.size(), 240u);
    // The inserted lines and the earlier 200 events together stay within one macro's limit.
    EXPECT_LE(stored.size(), kMaxEventBytes);

    // Full already: the insert recording does not start.
    Packed({{"full", Filler(248)}});
    ASSERT_TRUE(page.SelectMacro(0));
    page.SelectItem(0);
    ASSERT_TRUE(page.OpenInsertPanel(0));
    page.ChooseInsertOption(kInsertKeyBack);
    EXPECT_EQ(recording.InsertStartClick(), Result::kIgnored);
}

TEST_F(MacroRecordingTest, StopKeyAndKeysHeldAtTheStartForKelvctl) {
    Packed({{"rec", Filler(3)}});
    ASSERT_TRUE(page.SelectMacro(0));
    page.ChooseRecordDelay(DelayChoice::kNone);
    recording.SetStopKey(kEscape);
    recording.SkipKeysHeldAtStart();
    ASSERT_EQ(recording.StartClick(), Result::kStarted);
    // The release of a key held when recording started is skipped.
    source.Key(kReturn, false, 5);  // the Enter that ran the command
    Tap(kReturn, 10);
    // Pressing the stop key ends the recording without being recorded. Unlike a Stop click, this
    // stop is reported to the page.
    source.Key(kEscape, true, 300);
    EXPECT_EQ(recording.Running(), RecordingKind::kNone);
    EXPECT_EQ(recording.LastStop(), StopReason::kUser);
    EXPECT_EQ(stops, std::vector<StopReason>{StopReason::kUser});
    EXPECT_EQ(ScriptLines(), (Lines{"00", "1 Enter CODE:8228", "2 Enter CODE:0228"}));
    EXPECT_EQ(store.Events(0), (Bytes{0x82, 0x28, 0x02, 0x28, 0x00}));
}

TEST_F(MacroRecordingTest, AbortEndsItWithoutStoring) {
    Packed({{"rec", Filler(3)}});
    ASSERT_TRUE(page.SelectMacro(0));
    ASSERT_EQ(recording.StartClick(), Result::kStarted);
    Tap(kKeyA, 10);
    recording.Abort();
    EXPECT_EQ(recording.Running(), RecordingKind::kNone);
    EXPECT_FALSE(source.Started());
    // The tap is dropped: the store keeps Filler(3), and an abort is not reported as a stop.
    EXPECT_EQ(store.Events(0), Filler(3));
    EXPECT_TRUE(stops.empty());
}

}  // namespace
}  // namespace kelv::macros
