// A recording session over the fake input source: key states derived from plain key-downs and
// key-ups, the record button's own click, and the three ways a recording ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "macros/input_source.h"
#include "macros/recording_session.h"
#include "macros/script.h"
#include "tests/macros/test_support.h"

namespace kelv::macros {
namespace {

using Lines = std::vector<std::string>;
using K = DelayMode::Kind;
using B = MouseButton;

using namespace testing;

// Plain key-downs and key-ups carry no repeat state. The session works out press, repeat or
// release itself.
InputEvent Down(int vk, std::uint32_t t) {
    return InputEvent::Key(vk, true, t);
}
InputEvent Up(int vk, std::uint32_t t) {
    return InputEvent::Key(vk, false, t);
}
// Mouse buttons carry a pressed flag and a tick, like keys.
InputEvent Press(B b, std::uint32_t t) {
    return InputEvent::Button(b, true, t);
}
InputEvent Release(B b, std::uint32_t t) {
    return InputEvent::Button(b, false, t);
}

TEST(RecordingSession, KeyDownsAndUpsBecomeLines) {
    struct Case {
        const char* what;
        RecordingOptions options;
        std::vector<InputEvent> events;
        Lines lines;
    };
    // A repeated Down of a held key adds nothing. An Up with no Down since the start still records
    // a release. With fixed delays, every gap is 20 no matter what the ticks are.
    const Case cases[] = {
        {"Ctrl+C with recorded delays, the first event without one",
         {K::kRecorded},
         {Down(kCtrl, 1000), Down(kKeyC, 1030), Up(kKeyC, 1070), Up(kCtrl, 1120)},
         {"10", "1 Ctrl CODE:8101", "0 30", "1 C CODE:8206", "0 40", "2 C CODE:0206", "0 50",
          "2 Ctrl CODE:0101"}},
        {"a held key's auto-repeat adds nothing",
         {K::kNone},
         {Down(kKeyA, 0), Down(kKeyA, 500), Down(kKeyA, 530), Down(kKeyA, 560), Up(kKeyA, 600)},
         {"00", "1 A CODE:8204", "2 A CODE:0204"}},
        {"C twice while Ctrl is held",
         {K::kNone},
         {Down(kCtrl, 0), Down(kKeyC, 1), Up(kKeyC, 2), Down(kKeyC, 3), Up(kKeyC, 4), Up(kCtrl, 5)},
         {"00", "1 Ctrl CODE:8101", "1 C CODE:8206", "2 C CODE:0206", "1 C CODE:8206",
          "2 C CODE:0206", "2 Ctrl CODE:0101"}},
        {"keys and buttons in the order they came, fixed delays",
         {K::kFixed, 20},
         {Down(kKeyA, 0), Press(B::kRight, 5), Up(kKeyA, 9), Release(B::kRight, 12)},
         {"0120", "1 A CODE:8204", "0 20", "1 RightKey CODE:00A2", "0 20", "2 A CODE:0204", "0 20",
          "2 RightKey CODE:0022"}},
        {"a key held since before the start is released",
         {K::kNone},
         {Up(kCtrl, 0), Down(kKeyA, 1), Up(kKeyA, 2)},
         {"00", "2 Ctrl CODE:0101", "1 A CODE:8204", "2 A CODE:0204"}},
    };
    // Send delivers events directly, so the lines can be checked right after it. None of the cases
    // stops the session, so it is still running at the end.
    for (const Case& c : cases) {
        FakeInputSource source;
        MacroScript script;
        RecordingSession session(source, script, Keys(), c.options);
        ASSERT_TRUE(session.Start());
        source.Send(c.events);
        EXPECT_EQ(script.Lines(), c.lines) << c.what;
        EXPECT_TRUE(session.Running()) << c.what;
    }
}

// Only the left click is dropped while the pointer is on the record button. The first left click,
// made before the flag was set, is recorded. Right clicks and keys are recorded while the flag is
// on.
TEST(RecordingSession, TheClickOnTheRecordButtonIsNotRecorded) {
    FakeInputSource source;
    MacroScript script;
    RecordingSession session(source, script, Keys(), {K::kNone});
    ASSERT_TRUE(session.Start());
    source.Send({Press(B::kLeft, 0), Release(B::kLeft, 1)});
    session.SetPointerOnRecordButton(true);
    source.Send({Press(B::kRight, 2), Release(B::kRight, 3), Down(kKeyA, 4), Up(kKeyA, 5),
                 Press(B::kLeft, 6), Release(B::kLeft, 7)});
    session.Stop();
    // Nothing arrives after Stop; this press adds no line.
    source.Send({Press(B::kMiddle, 8)});  // after the stop
    EXPECT_EQ(script.Lines(),
              (Lines{"00", "1 LeftKey CODE:00A1", "2 LeftKey CODE:0021", "1 RightKey CODE:00A2",
                     "2 RightKey CODE:0022", "1 A CODE:8204", "2 A CODE:0204"}));
    EXPECT_EQ(session.Reason(), StopReason::kUser);
    // Stop ends the source's run as well.
    EXPECT_FALSE(source.Started());
}

// Collects every reason the stop callback receives, so the tests can check that it fires exactly
// once.
struct Ending {
    std::vector<StopReason> reported;
};

TEST(RecordingSession, EndsByTheUserTheRoomOrTheLostSource) {
    // Room: packed limit 500 with 490 bytes in use. A fits, Ctrl's press does not and stops it;
    // the keys still held get no release lines.
    {
        FakeInputSource source;
        MacroScript script;
        Ending ending;
        // 490 + 2 for A's press + 12 for the delay and release = 497. Ctrl's press at 497 is not
        // below 495, so it stops the recording, and C and the releases after it are dropped.
        RecordingSession session(source, script, Keys(), {K::kRecorded, 1, 500, 490});
        session.OnStopped([&](StopReason r) { ending.reported.push_back(r); });
        ASSERT_TRUE(session.Start());
        source.Send({Down(kKeyA, 10), Up(kKeyA, 20), Down(kCtrl, 25), Down(kKeyC, 30),
                     Up(kKeyC, 40), Up(kCtrl, 50)});
        EXPECT_EQ(script.Lines(), (Lines{"10", "1 A CODE:8204", "0 10", "2 A CODE:0204"}));
        EXPECT_EQ(ending.reported, std::vector<StopReason>{StopReason::kRoomOut});
        EXPECT_FALSE(session.Running());
        EXPECT_FALSE(source.Started());
        // A stop that has already happened keeps its reason; a later Stop does not report again.
        session.Stop();  // the caller's own Stop afterwards changes nothing
        EXPECT_EQ(session.Reason(), StopReason::kRoomOut);
    }
    // Lost: what was recorded stays, nothing comes after.
    {
        FakeInputSource source;
        MacroScript script;
        Ending ending;
        RecordingSession session(source, script, Keys(), {K::kNone});
        session.OnStopped([&](StopReason r) { ending.reported.push_back(r); });
        ASSERT_TRUE(session.Start());
        source.Send({Down(kKeyA, 1), Up(kKeyA, 2)});
        // Losing the source ends the session with kSourceLost. The Down that follows is not
        // recorded.
        source.Lose();
        source.Send({Down(kKeyC, 3)});
        EXPECT_EQ(script.Lines(), (Lines{"00", "1 A CODE:8204", "2 A CODE:0204"}));
        EXPECT_EQ(ending.reported, std::vector<StopReason>{StopReason::kSourceLost});
        EXPECT_EQ(session.Reason(), StopReason::kSourceLost);
    }
    // The user: Stop, or the stop key, whose press and release are not recorded.
    {
        FakeInputSource source;
        MacroScript script;
        Ending ending;
        RecordingSession session(source, script, Keys(), {K::kNone});
        session.OnStopped([&](StopReason r) { ending.reported.push_back(r); });
        // The stop key must be set before Start. Its press ends the recording as the user's stop,
        // and neither its press nor its release becomes a line.
        session.SetStopKey(kEscape);
        ASSERT_TRUE(session.Start());
        source.Send({Down(kKeyA, 1), Up(kKeyA, 2), Down(kEscape, 3), Up(kEscape, 4)});
        EXPECT_EQ(script.Lines(), (Lines{"00", "1 A CODE:8204", "2 A CODE:0204"}));
        EXPECT_EQ(ending.reported, std::vector<StopReason>{StopReason::kUser});
        EXPECT_FALSE(source.Started());
    }
}

TEST(RecordingSession, StartsOnceAndOnlyWithASource) {
    FakeInputSource source;
    MacroScript script;
    // The failed start leaves the session stopped with kSourceLost, and events sent afterwards
    // reach no script.
    source.FailStart();
    RecordingSession refused(source, script, Keys(), {K::kNone});
    EXPECT_FALSE(refused.Start());
    EXPECT_EQ(refused.Reason(), StopReason::kSourceLost);
    source.Send({Down(kKeyA, 1)});
    EXPECT_TRUE(script.Empty());

    // The same source starts this time, so the failure did not outlast the first attempt. A
    // session does not start again after Stop.
    RecordingSession once(source, script, Keys(), {K::kNone});
    ASSERT_TRUE(once.Start());
    once.Stop();
    EXPECT_FALSE(once.Start());
    EXPECT_FALSE(source.Started());
}

TEST(RecordingSession, MayBeDestroyedWhenItStopsItself) {
    FakeInputSource source;
    MacroScript script;
    auto session = std::make_unique<RecordingSession>(source, script, Keys(),
                                                      RecordingOptions{K::kNone, 1, 248, 245});
    int recorded = 0;
    session->OnRecorded([&] { ++recorded; });
    // The callback destroys the session while the session is stopping itself; Send keeps
    // delivering the remaining Up afterwards.
    session->OnStopped([&](StopReason) { session.reset(); });
    ASSERT_TRUE(session->Start());
    // 245 + 2 fits a release (< 248) but no press: the press stops and the session is gone.
    source.Send({Up(kKeyA, 1), Down(kKeyC, 2), Up(kKeyC, 3)});
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(recorded, 1);
    // Only A's release was recorded, and OnRecorded fired once, for that release.
    EXPECT_EQ(script.Lines(), (Lines{"00", "2 A CODE:0204"}));
}

}  // namespace
}  // namespace kelv::macros
