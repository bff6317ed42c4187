// The window's own keys and clicks as a recording's input, where no X display serves (here the
// offscreen platform): what becomes which line, and what is left out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "app/recording_input.h"
#include "macros/recording_keys.h"
#include "macros/recording_session.h"
#include "resources/language.h"

namespace kelv::app {
namespace {

using Lines = std::vector<std::string>;

// Keysyms handed to QKeyEvent as its native virtual key.
constexpr std::uint32_t kControlL = 0xFFE3, kLetterC = 0x63;

class WindowInput : public ::testing::Test {
  protected:
    WindowInput() {
        window.resize(200, 100);
        // The widget is shown so that windowHandle is non-null; events are sent to that QWindow,
        // as real input arrives.
        window.show();
    }

    void Key(QEvent::Type type, int qtKey, std::uint32_t keysym) {
        // The keysym goes in as the native virtual key; the scan code and native modifiers are 0.
        QKeyEvent event(type, qtKey, Qt::NoModifier, 0, keysym, 0);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button) {
        const QPointF at(10, 10);
        // A press or double click holds the button in the buttons state; a release holds none.
        QMouseEvent event(type, at, at, button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
    void Click(Qt::MouseButton button) {
        Mouse(QEvent::MouseButtonPress, button);
        Mouse(QEvent::MouseButtonRelease, button);
    }

    QWidget window;
    // A fake time; each call of the source's clock adds 10, so delays come out as multiples of 10.
    std::uint32_t now = 1000;
};

TEST_F(WindowInput, KeysAndButtonsBecomeLinesWhileRecording) {
    WindowInputSource source(&window, [this] { return now += 10; });
    EXPECT_EQ(source.Name(), "window");
    EXPECT_FALSE(source.Global());
    macros::MacroScript script;
    macros::RecordingSession session(source, script, macros::RecordingKeyTables(),
                                     {macros::DelayMode::Kind::kRecorded});
    // Events before Start and after Stop add no line.
    Click(Qt::LeftButton);  // before the start
    ASSERT_TRUE(session.Start());
    Key(QEvent::KeyPress, Qt::Key_Control, kControlL);
    Key(QEvent::KeyPress, Qt::Key_C, kLetterC);
    Key(QEvent::KeyPress, Qt::Key_C, kLetterC);  // auto-repeat
    // Qt::Key_C falls within Latin-1, so it stands in for the missing keysym.
    Key(QEvent::KeyRelease, Qt::Key_C, 0);       // no keysym: the Latin-1 key code serves
    Key(QEvent::KeyRelease, Qt::Key_Control, kControlL);
    Click(Qt::RightButton);
    Mouse(QEvent::MouseButtonDblClick, Qt::RightButton);  // besides its press and release
    Click(Qt::BackButton);
    Click(Qt::ForwardButton);
    Click(Qt::ExtraButton3);  // none of the five
    session.Stop();
    Click(Qt::MiddleButton);  // after the stop
    // Each event line follows a "0" delay line. The auto-repeat and the double click add no line.
    // A press and the release of the same key differ in one bit of the code, as 8101 and 0101
    // show.
    EXPECT_EQ(script.Lines(),
              (Lines{"10",   "1 Ctrl CODE:8101",     "0 10", "1 C CODE:8206",
                     "0 20", "2 C CODE:0206",        "0 10", "2 Ctrl CODE:0101",
                     "0 10", "1 RightKey CODE:00A2", "0 10", "2 RightKey CODE:0022",
                     "0 10", "1 Backward CODE:00B0", "0 10", "2 Backward CODE:0030",
                     "0 10", "1 Forward CODE:00A8",  "0 10", "2 Forward CODE:0028"}));
}

TEST(WindowInputKeys, KeysymsOrLatin1KeysGiveVirtualKeys) {
    const struct {
        std::uint32_t keysym;
        int qtKey;
        int vk;
    } cases[] = {
        {0x61, Qt::Key_A, 0x41},         {0, Qt::Key_A, 0x41},    {0, Qt::Key_Comma, 0xBC},
        {0xFFE3, Qt::Key_Control, 0x11}, {0, Qt::Key_Control, 0}, {0xFFBE, Qt::Key_F1, 0x70},
        {0xFFB0, Qt::Key_0, 0x60},  // the keysym decides: keypad 0
        {0, Qt::Key_unknown, 0},
    };
    // A nonzero keysym decides over the Qt key (keypad 0 rather than 0). With no keysym, only a
    // Latin-1 Qt key maps; Control and unknown keys give 0.
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyOfKeyEvent(c.keysym, c.qtKey), c.vk) << std::hex << c.keysym;
}

TEST(RecordingInputChoice, OffX11TheWindowsOwnEventsAndTheNotice) {
    QWidget window;
    window.show();
    // On the offscreen platform the window's own events are chosen as the recording input, with a
    // reason saying why input is only local.
    RecordingInput input(&window);
    EXPECT_EQ(input.Backend(), "window");
    EXPECT_FALSE(input.Global());
    EXPECT_EQ(input.LocalReason(), "the window is not on an X11 display (offscreen)");
    // The local-only notice must exist in each of languages 1 to 3.
    for (int language = 1; language <= 3; ++language) {
        EXPECT_FALSE(
            res::LoadLanguageTable(language).Text(RecordingInput::kLocalOnlyNotice).empty())
            << language;
    }
    EXPECT_EQ(res::LoadLanguageTable(3).Text(RecordingInput::kLocalOnlyNotice),
              "Keys and clicks are recorded only while this window is active.");
}

}  // namespace
}  // namespace kelv::app
