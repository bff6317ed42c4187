// Recording rules: which transitions become lines, the delays between them, room and stopping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/recorder.h"
#include "macros/script.h"
#include "tests/macros/test_support.h"

namespace kelv::macros {
namespace {

using Lines = std::vector<std::string>;
using K = DelayMode::Kind;

using namespace testing;
// In the case below this key records as "1 ? CODE:8200" and "2 ? CODE:0200", with 00 as the last
// two digits of its code.
constexpr int kUnknown = 0xE8;  // a key without a name or usage

// One call to OnKey: the key, its state and a tick; the differences between ticks become the
// recorded delay lines.
struct Key {
    int vk;
    KeyState state;
    std::uint32_t tick;
};

// Builds the script from `start`, feeds each key to a recorder using the shared key table, and
// returns the resulting lines. OnKey's stop result is ignored, so the remaining keys are still fed
// after a stop.
Lines Record(RecordingOptions options, const std::vector<Key>& keys, Lines start = {}) {
    MacroScript script(start);
    MacroRecorder recorder(script, Keys(), options);
    for (const Key& k : keys) recorder.OnKey(k.vk, k.state, k.tick);
    return script.Lines();
}

// Worked delays for Ctrl+C: 1030-1000 gives "0 30", 1070-1030 gives "0 40", and 1120-1070 gives "0
// 50". No delay comes before the first event. A kRepeat for a key that is not held counts as its
// press.
TEST(MacroRecorder, KeysBecomeLinesWithTheirDelays) {
    const std::vector<Key> ctrlC = {{kCtrl, KeyState::kOn, 1000},
                                    {kKeyC, KeyState::kRepeat, 1030},
                                    {kKeyC, KeyState::kOff, 1070},
                                    {kCtrl, KeyState::kOff, 1120}};
    struct Case {
        const char* what;
        RecordingOptions options;
        std::vector<Key> keys;
        Lines lines;
        // Lines the script holds before recording. When these are not empty, their mode line stays
        // even if the options would write a different one.
        Lines start = {};
    };
    // In the wrap case, 0x10 minus 0xFFFFFFF0 wraps to 0x20, which gives "0 32". The next gap of
    // 70000 is capped at "0 65535".
    const Case cases[] = {
        {"recorded delays",
         {K::kRecorded},
         ctrlC,
         {"10", "1 Ctrl CODE:8101", "0 30", "1 C CODE:8206", "0 40", "2 C CODE:0206", "0 50",
          "2 Ctrl CODE:0101"}},
        {"fixed delay",
         {K::kFixed, 25},
         ctrlC,
         {"0125", "1 Ctrl CODE:8101", "0 25", "1 C CODE:8206", "0 25", "2 C CODE:0206", "0 25",
          "2 Ctrl CODE:0101"}},
        {"no delays",
         {K::kNone},
         ctrlC,
         {"00", "1 Ctrl CODE:8101", "1 C CODE:8206", "2 C CODE:0206", "2 Ctrl CODE:0101"}},
        {"holding a key repeats nothing",
         {K::kNone},
         {{kKeyA, KeyState::kOn, 0},
          {kKeyA, KeyState::kRepeat, 1},
          {kKeyA, KeyState::kRepeat, 2},
          {kKeyA, KeyState::kOff, 3}},
         {"00", "1 A CODE:8204", "2 A CODE:0204"}},
        {"a key pressed again while another is held",
         {K::kNone},
         {{kCtrl, KeyState::kOn, 0},
          {kKeyC, KeyState::kRepeat, 1},
          {kKeyC, KeyState::kOff, 2},
          {kKeyC, KeyState::kOn, 3},
          {kKeyC, KeyState::kOff, 4},
          {kCtrl, KeyState::kOff, 5}},
         {"00", "1 Ctrl CODE:8101", "1 C CODE:8206", "2 C CODE:0206", "1 C CODE:8206",
          "2 C CODE:0206", "2 Ctrl CODE:0101"}},
        {"a held key repeating after another key's release",
         {K::kNone},
         {{kKeyA, KeyState::kOn, 0},
          {kKeyC, KeyState::kRepeat, 1},
          {kKeyC, KeyState::kOff, 2},
          {kKeyA, KeyState::kOn, 3},
          {kKeyA, KeyState::kOff, 4}},
         {"00", "1 A CODE:8204", "1 C CODE:8206", "2 C CODE:0206", "2 A CODE:0204"}},
        {"a key named 255 is not recorded",
         {K::kNone},
         {{kIgnored, KeyState::kOn, 0}, {kIgnored, KeyState::kOff, 1}},
         {}},
        {"release of a key held before the start",
         {K::kNone},
         {{kShift, KeyState::kOff, 0}, {kKeyA, KeyState::kOn, 1}},
         {"00", "2 Shift CODE:0102", "1 A CODE:8204"}},
        {"key without a usage",
         {K::kNone},
         {{kUnknown, KeyState::kOn, 0}, {kUnknown, KeyState::kOff, 1}},
         {"00", "1 ? CODE:8200", "2 ? CODE:0200"}},
        {"delay beyond 16 bits, tick counter wrapping",
         {K::kRecorded},
         {{kKeyA, KeyState::kOn, 0xFFFFFFF0u},
          {kKeyA, KeyState::kOff, 0x10},
          {kKeyA, KeyState::kOn, 0x10 + 70000}},
         {"10", "1 A CODE:8204", "0 32", "2 A CODE:0204", "0 65535", "1 A CODE:8204"}},
        {"script already started keeps its mode line",
         {K::kNone},
         {{kKeyA, KeyState::kOn, 0}},
         {"10", "1 A CODE:8204"},
         {"10"}},
    };
    // Each case gets a fresh script and recorder, so no state carries over from one case to the
    // next.
    for (const Case& c : cases) EXPECT_EQ(Record(c.options, c.keys, c.start), c.lines) << c.what;
}

TEST(MacroRecorder, StopsWhenTheRoomRunsOut) {
    // Packed limit 500 with 490 bytes in use: the first press fits (490 < 495), the second not.
    MacroScript script;
    // Positional options: recorded delays, a fixed delay of 1, a limit of 500, and 490 bytes
    // already in use.
    MacroRecorder recorder(script, Keys(), {K::kRecorded, 1, 500, 490});
    EXPECT_FALSE(recorder.OnKey(kKeyA, KeyState::kOn, 10));
    EXPECT_FALSE(recorder.OnKey(kKeyA, KeyState::kOff, 20));  // 492 + 3 + 2
    // Worked total: 490 + 2 for the press + 3 for the delay + 2 for the release = 497.
    EXPECT_EQ(recorder.TotalLength(), 497);
    // 497 is not below 495, so this press returns true to stop the recording and adds no line.
    EXPECT_TRUE(recorder.OnKey(kKeyC, KeyState::kOn, 30));
    EXPECT_EQ(script.Lines(), (Lines{"10", "1 A CODE:8204", "0 10", "2 A CODE:0204"}));

    // The per-recording bound of 246 bytes stops it as well.
    MacroScript longer;
    // The limit of 100000 is far away, so only kMaxRecordedLength can end this recording.
    MacroRecorder capped(longer, Keys(), {K::kNone, 1, 100000, 0});
    bool stopped = false;
    int presses = 0;
    // The release is sent only if the press did not already stop the recording. Each press and
    // release takes a tick of its own. A thousand ticks is far more than the bound needs.
    for (std::uint32_t t = 0; !stopped && t < 1000; t += 2, ++presses) {
        stopped =
            capped.OnKey(kKeyA, KeyState::kOn, t) || capped.OnKey(kKeyA, KeyState::kOff, t + 1);
    }
    EXPECT_TRUE(stopped);
    EXPECT_LE(capped.RecordedLength(), MacroRecorder::kMaxRecordedLength);
    // The recorded script must also pack into the event byte maximum.
    EXPECT_LE(MacroListToBin(longer).size(), kMaxEventBytes);
}

TEST(MacroRecorder, MouseButtonsObeyTheSameRoom) {
    // Paged limit 248 without delays: a press needs TotalLength < 246, a release < 248.
    MacroScript script;
    // Starting at 241, the six events below each add one byte: 241 becomes 247.
    MacroRecorder recorder(script, Keys(), {K::kNone, 1, 248, 241});
    const std::pair<MouseButton, bool> clicks[] = {
        {MouseButton::kLeft, true},     {MouseButton::kLeft, false},
        {MouseButton::kRight, true},    {MouseButton::kRight, false},
        {MouseButton::kBackward, true}, {MouseButton::kBackward, false}};
    std::uint32_t tick = 0;
    for (const auto& [button, press] : clicks)
        EXPECT_FALSE(recorder.OnMouse(button, press, ++tick));
    EXPECT_EQ(recorder.TotalLength(), 247);
    // 247 is not below 246, so the middle press stops the recording and writes nothing.
    EXPECT_TRUE(recorder.OnMouse(MouseButton::kMiddle, true, ++tick));
    EXPECT_EQ(script.Lines(),
              (Lines{"00", "1 LeftKey CODE:00A1", "2 LeftKey CODE:0021", "1 RightKey CODE:00A2",
                     "2 RightKey CODE:0022", "1 Backward CODE:00B0", "2 Backward CODE:0030"}));
}

TEST(MacroRecorder, InsertedLinesKeepTheirOrder) {
    const Lines base = {"10", "1 Q CODE:8214", "2 Q CODE:0214"};
    struct Case {
        bool after;
        std::size_t position;
        Lines lines;
    };
    // Inserting before event 1 and inserting after event 0 put the run between Q's press and
    // release. Inserting after event 1 appends it.
    const Case cases[] = {
        {false,
         1,
         {"10", "1 Q CODE:8214", "1 A CODE:8204", "0 5", "2 A CODE:0204", "2 Q CODE:0214"}},
        {true,
         0,
         {"10", "1 Q CODE:8214", "1 A CODE:8204", "0 5", "2 A CODE:0204", "2 Q CODE:0214"}},
        {true,
         1,
         {"10", "1 Q CODE:8214", "2 Q CODE:0214", "1 A CODE:8204", "0 5", "2 A CODE:0204"}},
    };
    for (const Case& c : cases) {
        MacroScript script(base);
        RecordingOptions options{K::kRecorded, 1, 500, 100};
        options.insert = true;
        options.insertPosition = c.position;
        options.insertAfter = c.after;
        MacroRecorder recorder(script, Keys(), options);
        recorder.OnKey(kKeyA, KeyState::kOn, 100);
        recorder.OnKey(kKeyA, KeyState::kOff, 105);
        EXPECT_EQ(script.Lines(), c.lines) << c.after << " " << c.position;
        // Worked total: 100 + 2 + 3 (the 5-tick delay) + 2 = 107, the same for each position.
        EXPECT_EQ(recorder.TotalLength(), 107);
    }
}

}  // namespace
}  // namespace kelv::macros
