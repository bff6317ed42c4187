// Recording from an X server of the test's own (Xvfb), with xdotool as the user: nothing of ours
// has a window, let alone the focus. Skipped where Xvfb or xdotool is missing, except in CI.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "macros/recording_keys.h"
#include "macros/recording_session.h"
#include "macros/x11_input_source.h"
#include "tests/macros/private_x_server.h"

namespace kelv::macros {
namespace {

using Lines = std::vector<std::string>;

// Drains the source as the window's notifier would until `done` holds, for at most five seconds.
template <typename Done>
bool DrainUntil(X11InputSource& source, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline || source.Fd() < 0) return done();
        pollfd p{source.Fd(), POLLIN, 0};
        poll(&p, 1, 50);
        source.Drain();
    }
    return true;
}

// Delays vary from run to run: "0 <ms>" becomes "0 *".
Lines WithoutDelayValues(const Lines& lines) {
    Lines out;
    for (const std::string& line : lines) out.push_back(line.rfind("0 ", 0) == 0 ? "0 *" : line);
    return out;
}

class X11Input : public ::testing::Test {
  protected:
    void SetUp() override {
        if (server_.Name().empty() || !test::HaveXdotool()) {
            if (test::InCi()) FAIL() << "CI needs Xvfb and xdotool";
            GTEST_SKIP() << "no Xvfb or no xdotool";
        }
        source_ = std::make_unique<X11InputSource>(server_.Name());
        ASSERT_TRUE(source_->Usable()) << source_->Problem();
    }

    test::PrivateXServer server_;
    std::unique_ptr<X11InputSource> source_;
};

TEST_F(X11Input, RecordsKeysAndButtonsWithoutTheFocus) {
    MacroScript script;
    RecordingSession session(*source_, script, RecordingKeyTables(), {DelayMode::Kind::kRecorded});
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(server_.Xdotool("key ctrl+c"));
    ASSERT_TRUE(server_.Xdotool("click 4 click 3"));  // the wheel is no event
    ASSERT_TRUE(server_.Xdotool("click 8 click 9"));
    // xdotool lets go of Ctrl before C (and sends Ctrl's release twice).
    const Lines events = {"1 Ctrl CODE:8101",     "1 C CODE:8206",        "2 Ctrl CODE:0101",
                          "2 C CODE:0206",        "1 RightKey CODE:00A2", "2 RightKey CODE:0022",
                          "1 Backward CODE:00B0", "2 Backward CODE:0030", "1 Forward CODE:00A8",
                          "2 Forward CODE:0028"};
    Lines expected = {"10"};
    for (const std::string& line : events) {
        if (expected.size() > 1) expected.push_back("0 *");
        expected.push_back(line);
    }
    DrainUntil(*source_, [&] { return script.LineCount() >= expected.size(); });
    EXPECT_EQ(WithoutDelayValues(script.Lines()), expected);
    EXPECT_TRUE(session.Running());
}

TEST_F(X11Input, NothingArrivesBetweenRecordings) {
    MacroScript first;
    RecordingSession one(*source_, first, RecordingKeyTables(), {DelayMode::Kind::kNone});
    ASSERT_TRUE(one.Start());
    ASSERT_TRUE(server_.Xdotool("key a"));
    DrainUntil(*source_, [&] { return first.LineCount() == 3; });
    one.Stop();
    ASSERT_TRUE(server_.Xdotool("key b click 1"));  // between the recordings

    MacroScript second;
    RecordingSession two(*source_, second, RecordingKeyTables(), {DelayMode::Kind::kNone});
    ASSERT_TRUE(two.Start());
    ASSERT_TRUE(server_.Xdotool("key x"));
    DrainUntil(*source_, [&] { return second.LineCount() >= 3; });
    EXPECT_EQ(first.Lines(), (Lines{"00", "1 A CODE:8204", "2 A CODE:0204"}));
    EXPECT_EQ(second.Lines(), (Lines{"00", "1 X CODE:821B", "2 X CODE:021B"}));
}

TEST_F(X11Input, AKeyHeldAtTheStartIsReleasedOnce) {
    ASSERT_TRUE(server_.Xdotool("keydown shift"));
    MacroScript script;
    RecordingSession session(*source_, script, RecordingKeyTables(), {DelayMode::Kind::kNone});
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(server_.Xdotool("keyup shift"));
    ASSERT_TRUE(server_.Xdotool("keyup shift key a"));
    DrainUntil(*source_, [&] { return script.LineCount() >= 4; });
    EXPECT_EQ(script.Lines(), (Lines{"00", "2 Shift CODE:0102", "1 A CODE:8204", "2 A CODE:0204"}));
}

TEST_F(X11Input, AClosedDisplayStopsTheRecordingAndKeepsItsLines) {
    MacroScript script;
    RecordingSession session(*source_, script, RecordingKeyTables(), {DelayMode::Kind::kNone});
    std::vector<StopReason> reported;
    session.OnStopped([&](StopReason r) { reported.push_back(r); });
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(server_.Xdotool("key a"));
    DrainUntil(*source_, [&] { return script.LineCount() == 3; });

    server_.Kill();
    DrainUntil(*source_, [&] { return !session.Running(); });
    EXPECT_EQ(reported, std::vector<StopReason>{StopReason::kSourceLost});
    EXPECT_EQ(script.Lines(), (Lines{"00", "1 A CODE:8204", "2 A CODE:0204"}));
    EXPECT_TRUE(source_->Lost());
    EXPECT_EQ(source_->Fd(), -1);
    source_->Drain();  // harmless from now on
    MacroScript after;
    RecordingSession again(*source_, after, RecordingKeyTables(), {DelayMode::Kind::kNone});
    EXPECT_FALSE(again.Start());
    EXPECT_EQ(source_->Problem(), "the X display closed");
}

TEST(X11InputWithoutServer, IsNotUsableAndRefusesToStart) {
    X11InputSource source(":9999");  // nothing listens there
    EXPECT_FALSE(source.Usable());
    EXPECT_EQ(source.Problem(), "cannot open the X display :9999");
    EXPECT_EQ(source.Fd(), -1);
    source.Drain();
    MacroScript script;
    RecordingSession session(source, script, RecordingKeyTables(), {});
    EXPECT_FALSE(session.Start());
}

TEST(X11InputButtons, OnlyTheFiveButtonsAreRecorded) {
    const std::optional<MouseButton> expected[] = {
        std::nullopt,           MouseButton::kLeft,    MouseButton::kMiddle, MouseButton::kRight,
        std::nullopt,           std::nullopt,          std::nullopt,         std::nullopt,
        MouseButton::kBackward, MouseButton::kForward, std::nullopt};
    for (int button = 0; button < static_cast<int>(std::size(expected)); ++button)
        EXPECT_EQ(MouseButtonOfX(button), expected[button]) << button;
}

}  // namespace
}  // namespace kelv::macros
