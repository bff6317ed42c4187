// Recording on the Macro page in the window, the fake input source standing in for the
// keyboard and mouse: the record button's start and stop with what it greys, the room running
// out, the source lost, the insert recording with OK and Cancel, the refused start, and the
// line shown where recordings see only this window.
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "macros/input_source.h"
#include "window_fixture.h"

namespace kelv::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;
using macros::MouseButton;

// Exercises recording on the Macro page with a FakeInputSource in place of the system's keyboard
// and mouse input. Open hands the source to the page, connects and selects a macro; tests then
// feed key and button events with millisecond timestamps to the source, while Qt enter, leave and
// right-click events are sent straight to the window's controls. Script returns the page's
// recorded lines, which the tests compare with expected text and, converted by MacroListToBin,
// with Store().Events. The constructor flag of the source decides whether the page shows the note
// that recordings see only this window.
constexpr int kCtrl = 17, kKeyA = 0x41, kKeyC = 0x43;

class MacroRecordingTest : public test::WindowTest {
  protected:
    MacroRecordingTest() { services.language = 3; }  // English texts

    void Open(int macro = 0) {
        Window().MacroPage().SetInputSource(source);
        Connect();
        Window().PageSwitch(Page::Macro);
        List("LB_MacroName")->setCurrentRow(macro);
        // The row set on the list must also be the page's own selection before a test starts
        // recording.
        ASSERT_EQ(Window().MacroPage().Page().Selected(), macro);
    }
    QWidget* W(const QString& name) { return Window().Control(name); }
    void Click(const QString& name) { Window().LabelClick(W(name)); }
    QListWidget* List(const char* name) { return qobject_cast<QListWidget*>(W(name)); }
    // The pointer moves onto or off a control, as Qt tells the widget.
    void Enter(const QString& name) {
        // Local, scene and global positions are all (2, 2), inside the control.
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(W(name), &event);
    }
    void Leave(const QString& name) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(W(name), &event);
    }
    void RightClick(const QString& name) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(2, 2), QPointF(2, 2), Qt::RightButton,
                              type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(W(name), &event);
        }
    }
    // Press at t and release 100 ms later, which the script records as a delay line "0 100"
    // between them.
    void Tap(int vk, std::uint32_t t) {
        source.Key(vk, true, t);
        source.Key(vk, false, t + 100);
    }
    macros::MacroStore& Store() { return Window().PageContext().Store(); }
    Lines Script() { return Window().MacroPage().Page().Script().Lines(); }
    bool Grey(const char* name) { return W(name)->styleSheet().contains("#727171"); }

    // false makes a source that sees only this window, so the note is shown; the last test swaps
    // in one built with true.
    macros::FakeInputSource source{false};
};

TEST_F(MacroRecordingTest, RecordAndStopReplaceTheMacroAndSaveSendsIt) {
    Open(1);
    ASSERT_TRUE(Shown("lbl_RecordNote"));
    EXPECT_EQ(Caption("lbl_RecordNote"),
              "Keys and clicks are recorded only while this window is active.");
    EXPECT_EQ(Caption("Btn_Start"), "Record");
    const Bytes before = Store().Events(1);

    Enter("Btn_Start");
    Click("Btn_Start");
    Leave("Btn_Start");
    // The button's hover handling must not restore the old caption when the pointer leaves.
    EXPECT_EQ(Caption("Btn_Start"), "Stop") << "leaving the button keeps the new caption";
    EXPECT_EQ(Picture("Img_Start"), "MacroS_01");
    ASSERT_TRUE(source.Started());
    // Starting empties the event list: a recording replaces the macro rather than appending.
    EXPECT_EQ(List("LB_macro")->count(), 0);
    for (const char* off : {"LB_MacroName", "LB_macro", "Gb_Delay", "Btn_SaveMacro", "Btn_Del",
                            "Btn_Insert", "Btn_NewMacro"})
        EXPECT_FALSE(W(off)->isEnabled()) << off;
    EXPECT_TRUE(W("Btn_Start")->isEnabled());
    EXPECT_TRUE(Grey("Edt_Delay"));

    source.Key(kCtrl, true, 1000);
    Tap(kKeyC, 1100);
    source.Key(kCtrl, false, 1250);
    // A right click on the button is recorded, and stops nothing.
    Enter("Btn_Start");
    source.Button(MouseButton::kRight, true, 1400);
    RightClick("Btn_Start");
    source.Button(MouseButton::kRight, false, 1500);
    Leave("Btn_Start");
    EXPECT_TRUE(source.Started());
    // Delays are the time gaps between events: Ctrl at 1000, C at 1100 and 1200, Ctrl up at 1250,
    // then the right button at 1400 and 1500, giving 100, 100, 50, 150 and 100.
    const Lines lines = {"10",    "1 Ctrl CODE:8101",     "0 100", "1 C CODE:8206",
                         "0 100", "2 C CODE:0206",        "0 50",  "2 Ctrl CODE:0101",
                         "0 150", "1 RightKey CODE:00A2", "0 100", "2 RightKey CODE:0022"};
    EXPECT_EQ(Script(), lines);
    // The list shows one row fewer than the script has lines, 11 of 12, and selects the last.
    EXPECT_EQ(List("LB_macro")->count(), 11);
    EXPECT_EQ(List("LB_macro")->currentRow(), 10);
    EXPECT_EQ(Store().Events(1), before) << "stored at the stop";

    // Stop: its own left click is not part of the macro.
    Enter("Btn_Start");
    // The left press that stops the recording comes before the click reaches the button, and must
    // still not end up in the script.
    source.Button(MouseButton::kLeft, true, 1600);
    Click("Btn_Start");
    source.Button(MouseButton::kLeft, false, 1700);
    EXPECT_FALSE(source.Started());
    EXPECT_EQ(Caption("Btn_Start"), "Record");
    EXPECT_EQ(Picture("Img_Start"), "MacroS_03");
    EXPECT_EQ(Script(), lines);
    EXPECT_TRUE(W("LB_MacroName")->isEnabled());
    EXPECT_TRUE(W("Gb_Delay")->isEnabled());
    // Recorded delays put the delay options on recorded delays, so the field stays greyed.
    EXPECT_TRUE(Grey("Edt_Delay")) << "recorded delays leave the field read-only";
    EXPECT_EQ(Store().Events(1), macros::MacroListToBin(macros::MacroScript(lines)));
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(W("mmo_wrscript"))->toPlainText().toStdString(),
              macros::EventsToHex(Store().Events(1)));
    EXPECT_TRUE(mouse.Log().empty()) << "nothing reaches the mouse before Save Macro";

    Click("Btn_SaveMacro");
    const auto area = Store().Area();
    EXPECT_TRUE(std::equal(area.begin(), area.end(), mouse.Memory().begin() + 0x0200));
}

// Keys typed anywhere are recorded: the title, and so the task bar, says so in the window's
// language on every page and while the window is minimized, until the recording stops. Closing
// the window meanwhile sends nothing.
TEST_F(MacroRecordingTest, ARunningRecordingShowsInTheTitleEverywhere) {
    Open(1);
    const QString title = Window().windowTitle();
    // The title while recording is the Str454 text of the current language, a dash, then the
    // normal title.
    const QString recording = test::T(3, "Str454") + " - " + title;
    Click("Btn_Start");
    EXPECT_EQ(Window().windowTitle(), recording);
    for (const Page page : {Page::Main, Page::Advanced, Page::Macro}) {
        Window().PageSwitch(page);
        EXPECT_EQ(Window().windowTitle(), recording);
    }
    Window().showMinimized();
    EXPECT_EQ(Window().windowTitle(), recording);
    Window().showNormal();
    // A language switch on any page words it anew.
    for (const Page page : {Page::Advanced, Page::Macro}) {
        Window().PageSwitch(page);
        for (const int language : {1, 2, 3}) {
            Window().LanguageSwitch(language);
            EXPECT_EQ(Window().windowTitle(), test::T(language, "Str454") + " - " + title)
                << "language " << language;
        }
    }
    Click("Btn_Start");
    EXPECT_EQ(Window().windowTitle(), title);

    Click("Btn_Start");
    ASSERT_EQ(Window().windowTitle(), recording);
    Tap(kKeyA, 1000);
    // The log is cleared so only what closing the window sends is checked.
    mouse.ClearLog();
    Window().close();
    EXPECT_TRUE(mouse.Log().empty());
}

TEST_F(MacroRecordingTest, TheRoomRunningOutOrTheSourceLostStopsAsStopWould) {
    struct Case {
        const char* what;
        bool lose;  // else keys until the room is gone
    };
    for (const Case c : {Case{"room out", false}, Case{"source lost", true}}) {
        // The previous case's window is dropped so each case starts from Open again.
        window.reset();
        Open(2);
        // With no delay chosen the taps add no delay lines, so only key events fill the room.
        Click("IB_NoDelay");
        Click("Btn_Start");
        ASSERT_TRUE(source.Started()) << c.what;
        if (c.lose) {
            Tap(kKeyA, 10);
            source.Lose();
        } else {
            // At most 200 taps 200 ms apart, stopping as soon as the room running out ends the
            // recording.
            for (std::uint32_t t = 0; t < 200 && source.Started(); ++t) Tap(kKeyA, t * 200);
        }
        EXPECT_FALSE(source.Started()) << c.what;
        EXPECT_EQ(Caption("Btn_Start"), "Record") << c.what;
        EXPECT_EQ(Picture("Img_Start"), "MacroS_03") << c.what;
        EXPECT_TRUE(W("LB_MacroName")->isEnabled()) << c.what;
        EXPECT_TRUE(W("Btn_SaveMacro")->isEnabled()) << c.what;
        const Bytes stored = Store().Events(2);
        EXPECT_EQ(stored, macros::MacroListToBin(Window().MacroPage().Page().Script())) << c.what;
        // One tap before the loss stores 5 bytes; running out of room stores 247.
        EXPECT_EQ(stored.size(), c.lose ? 5u : 247u) << c.what;
        EXPECT_EQ(List("LB_macro")->count(), static_cast<int>(Script().size()) - 1) << c.what;
    }
}

TEST_F(MacroRecordingTest, InsertRecordingInFrontOrAfterWithOkOrCancel) {
    struct Case {
        int option;
        bool ok;
        std::size_t at;  // script line of the first inserted line
    };
    const Case cases[] = {{2, true, 1}, {3, true, 2}, {3, false, 0}};
    for (const Case& c : cases) {
        window.reset();
        Open(0);
        const Lines before = Script();
        const Bytes stored = Store().Events(0);
        List("LB_macro")->setCurrentRow(0);
        Click("Btn_Insert");
        emit qobject_cast<QComboBox*>(W("CB_Insert"))->activated(c.option);
        Click("IB_InsertNoDelay");
        // The main Record button is disabled while the insert panel is open.
        EXPECT_FALSE(W("Btn_Start")->isEnabled());

        Click("Btn_InsertStart");
        ASSERT_TRUE(source.Started());
        EXPECT_EQ(Caption("Btn_InsertStart"), "Stop");
        // GB_Dis shows while an insert recording runs, and OK, Cancel and the option combo are
        // disabled until it stops.
        EXPECT_TRUE(Shown("GB_Dis"));
        EXPECT_FALSE(W("CB_Insert")->isEnabled());
        EXPECT_FALSE(W("Btn_OK")->isEnabled());
        EXPECT_FALSE(W("Btn_Cancel")->isEnabled());
        EXPECT_TRUE(Grey("Edt_InsertDelay"));
        EXPECT_TRUE(Grey("IB_InsertRecDelay"));
        Tap(kKeyA, 10);
        Click("Btn_InsertStart");
        EXPECT_FALSE(source.Started());
        EXPECT_EQ(Caption("Btn_InsertStart"), "Record");
        EXPECT_FALSE(Shown("GB_Dis"));
        EXPECT_TRUE(W("Btn_OK")->isEnabled());
        EXPECT_FALSE(Grey("IB_InsertRecDelay"));
        EXPECT_EQ(Store().Events(0), stored) << "stored only by OK";

        Click(c.ok ? "Btn_OK" : "Btn_Cancel");
        EXPECT_FALSE(Shown("Gb_Insert"));
        Lines expected = before;
        if (c.ok) {
            const auto at = expected.begin() + static_cast<std::ptrdiff_t>(c.at);
            // With no delay a tap of A is two lines, a press and a release.
            expected.insert(at, {"1 A CODE:8204", "2 A CODE:0204"});
        }
        EXPECT_EQ(Script(), expected) << c.option << (c.ok ? " OK" : " Cancel");
        EXPECT_EQ(Store().Events(0), macros::MacroListToBin(macros::MacroScript(expected)));
        EXPECT_EQ(List("LB_macro")->count(), static_cast<int>(expected.size()) - 1);
    }
}

TEST_F(MacroRecordingTest, APackedStartWithoutRoomIsRefusedAndChangesNothing) {
    Open(0);
    // Another macro fills the area up to 468 bytes; with the 32-byte name of the one to record
    // into, TotalLength is at the limit of 500 when it starts.
    macros::MacroStore& store = Store();
    ASSERT_EQ(store.AddMacro("big", 1000), macros::StoreResult::kOk);
    // Its size is taken from the current TotalLength so the area reaches 468 once it is stored.
    Bytes big(static_cast<std::size_t>(468 + 1 - store.TotalLength()), 0xA1);  // 33 now
    big.back() = 0x00;
    ASSERT_EQ(store.StoreEvents(4, big), macros::StoreResult::kOk);
    ASSERT_EQ(store.AddMacro("rec", 1000), macros::StoreResult::kOk);
    const Bytes rec = {0xA1, 0x21, 0x00};
    ASSERT_EQ(store.StoreEvents(5, rec), macros::StoreResult::kOk);
    // The recording into "rec" would start exactly at the 500 limit.
    ASSERT_EQ(store.RecordingBase(5), 500);
    Window().MacroPage().Reload();
    List("LB_MacroName")->setCurrentRow(5);
    Click("IB_RecDelay");  // its own lack of delays chose none

    Click("Btn_Start");
    // The refused start shows the message and leaves the caption, the enabled library and the
    // stored events as they were.
    EXPECT_EQ(prompt.messages, std::vector<QString>{"EEPROM space shortage"});
    EXPECT_FALSE(source.Started());
    EXPECT_EQ(Caption("Btn_Start"), "Record");
    EXPECT_TRUE(W("LB_MacroName")->isEnabled());
    EXPECT_EQ(store.Events(5), rec);
    EXPECT_EQ(List("LB_macro")->count(), 2);

    // Without delays the limit is 504: the same start goes ahead.
    Click("IB_NoDelay");
    Click("Btn_Start");
    EXPECT_TRUE(source.Started());
    // No second message: the start with no delay is accepted.
    EXPECT_EQ(prompt.messages.size(), 1u);
}

TEST_F(MacroRecordingTest, TheNoteShowsOnlyWhereRecordingsSeeThisWindowAlone) {
    Open(0);
    EXPECT_TRUE(Shown("lbl_RecordNote"));
    const QRect delays = W("Gb_Delay")->geometry();
    const QRect note = W("lbl_RecordNote")->geometry();
    // The note sits below the delay group and within its left and right edges.
    EXPECT_GT(note.top(), delays.bottom());
    EXPECT_GE(note.left(), delays.left());
    EXPECT_LE(note.right(), delays.right());

    // A source built with true sees input from everywhere, so after the page is shown again the
    // note is hidden.
    macros::FakeInputSource global(true);
    Window().MacroPage().SetInputSource(global);
    Window().PageSwitch(Page::Main);
    Window().PageSwitch(Page::Macro);
    EXPECT_FALSE(Shown("lbl_RecordNote"));
}

}  // namespace
}  // namespace kelv::app
