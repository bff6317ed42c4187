// On X11 a recording takes the X display's raw events through the window's event loop: keys
// and clicks typed with xdotool on an Xvfb of the test's own reach the session while the window
// does not have the focus. Exit status 77 (skipped) without Xvfb or xdotool, except in CI.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdio>

#include "app/recording_input.h"
#include "macros/recording_keys.h"
#include "macros/recording_session.h"
#include "tests/macros/private_x_server.h"

namespace kelv::app {
namespace {

test::PrivateXServer* g_server = nullptr;

TEST(RecordingInputOnX11, RawEventsReachTheSessionThroughTheEventLoop) {
    QWidget window;
    window.show();
    RecordingInput input(&window);
    ASSERT_EQ(input.Backend(), "x11");
    EXPECT_TRUE(input.Global());
    EXPECT_EQ(input.LocalReason(), "");

    QWidget other;  // the focus is elsewhere
    other.show();
    other.activateWindow();
    macros::MacroScript script;
    macros::RecordingSession session(input.Source(), script, macros::RecordingKeyTables(),
                                     {macros::DelayMode::Kind::kNone});
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(g_server->Xdotool("key ctrl+c click 3"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.LineCount() >= 7; }, 5000));
    EXPECT_EQ(script.Lines(),
              (std::vector<std::string>{"00", "1 Ctrl CODE:8101", "1 C CODE:8206",
                                        "2 Ctrl CODE:0101", "2 C CODE:0206", "1 RightKey CODE:00A2",
                                        "2 RightKey CODE:0022"}));
}

}  // namespace
}  // namespace kelv::app

int main(int argc, char** argv) {
    kelv::test::PrivateXServer server;
    if (server.Name().empty() || !kelv::test::HaveXdotool()) {
        std::puts("recording_input_x11: no Xvfb or no xdotool");
        return kelv::test::InCi() ? 1 : 77;
    }
    kelv::app::g_server = &server;
    qputenv("DISPLAY", server.Name().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
