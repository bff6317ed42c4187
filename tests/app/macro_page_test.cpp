// The Macro page in the window on the virtual mouse: the library with the name dialog, the
// event list, the insert panel, macro files through the file dialogs and Save Macro, with what
// reached the mouse read from its memory and report log.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <filesystem>
#include <fstream>

#include "window_fixture.h"

namespace kelv::app {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Drives the Macro page of the window against the virtual mouse and checks the results in the
// macro lists, the MacroStore and the mouse's memory and report log. MacroPageTest adds helpers on
// WindowTest: Open connects and switches to the page, W, Click, List and Rows reach controls by
// name, Name fills and confirms the name dialog, and Type sets a field's text and emits textEdited
// as typing would. MouseMemory and MouseSlot read back the mouse's memory and profile bytes, and
// TempFile hands out paths in a per-process folder that the destructor removes. PagedMacroPageTest
// hides Open with a version that installs a modified default image on a layout C mouse first, so
// its tests must call Open through the derived class.
class MacroPageTest : public test::WindowTest {
  protected:
    explicit MacroPageTest(device::VirtualMouseOptions options = {}) : WindowTest(options) {
        services.language = 3;  // English texts
    }
    ~MacroPageTest() override {
        // The folder exists only if a test called TempFile, so an empty path means there is
        // nothing to remove.
        if (!dir.empty()) fs::remove_all(dir);
    }

    void Open() {
        Connect();
        Window().PageSwitch(Page::Macro);
        ASSERT_EQ(Window().State().currentPage, Page::Macro);
    }
    QWidget* W(const QString& name) { return Window().Control(name); }
    void Click(const QString& name) { Window().LabelClick(W(name)); }
    QListWidget* List(const char* name) { return qobject_cast<QListWidget*>(W(name)); }
    QStringList Rows(const char* name) {
        QStringList rows;
        for (int i = 0; i < List(name)->count(); ++i) rows << List(name)->item(i)->text();
        return rows;
    }
    TForm3* Dialog() { return Window().MacroPage().NameDialog(); }
    // Types a name into the open name dialog and confirms it.
    void Name(const QString& name) {
        ASSERT_NE(Dialog(), nullptr);
        ASSERT_TRUE(Dialog()->isVisible());
        qobject_cast<QLineEdit*>(Dialog()->Control("Edt_MacroName"))->setText(name);
        Dialog()->LabelClick(Dialog()->Control("IB_Confirm"));
    }
    void Type(const char* field, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(W(field));
        edit->setText(text);
        // setText alone does not emit textEdited, and the page reacts only to that signal, for
        // example by clamping the value.
        emit edit->textEdited(text);
    }
    macros::MacroStore& Store() { return Window().PageContext().Store(); }
    Bytes MouseMemory(std::size_t address, std::size_t size) {
        // No bounds check is made; address plus size must lie inside the mouse memory.
        const auto begin = mouse.Memory().begin() + static_cast<std::ptrdiff_t>(address);
        return {begin, begin + static_cast<std::ptrdiff_t>(size)};
    }
    Bytes MouseSlot(int p, int k) {
        // Profiles are 48 bytes apart and key slots 4 bytes apart, both counted from 1: profile 1,
        // key 5 is at 0 + 16, so bytes 16 to 19.
        const auto at = static_cast<std::size_t>(48 * (p - 1) + 4 * (k - 1));
        return {mouse.Profile().begin() + static_cast<std::ptrdiff_t>(at),
                mouse.Profile().begin() + static_cast<std::ptrdiff_t>(at + 4)};
    }
    std::string TempFile(const char* name) {
        if (dir.empty()) {
            // The process id keeps parallel test runs from sharing a folder; it is created on the
            // first call only.
            dir = fs::temp_directory_path() / ("macro_window_test_" + std::to_string(::getpid()));
            fs::create_directories(dir);
        }
        return (dir / name).string();
    }

    fs::path dir;
};

TEST_F(MacroPageTest, NewRenameInsertDeleteAndSaveReachTheMouse) {
    Open();
    // The default image holds four macros, so new ones start at row 4.
    ASSERT_EQ(Rows("LB_MacroName").size(), 4);

    Click("Btn_NewMacro");
    EXPECT_EQ(Picture("Img_NewMacro"), "MacroS_03");
    ASSERT_NE(Dialog(), nullptr);
    TForm3& d = *Dialog();
    EXPECT_EQ(d.size(), QSize(354, 179));
    const QRect main = Window().geometry();
    // The dialog is centred on the window: its x is the window's x plus half of the width left
    // over beside the 354-pixel dialog.
    EXPECT_EQ(d.pos(),
              QPoint(main.x() + (main.width() - 354) / 2, main.y() + (main.height() - 179) / 2));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(qobject_cast<QLabel*>(d.Control("lbl_MacroName"))->text(), "Macro Name");
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.Control("Edt_MacroName"))->maxLength(), 16);
    // Confirming hides the dialog rather than destroying it, so Dialog() still returns the same
    // one.
    Name("first");
    EXPECT_TRUE(d.isHidden());
    Click("Btn_NewMacro");
    Name("second");
    // Each new macro is appended and selected, and the Main page's LB_Name list mirrors the
    // library.
    EXPECT_EQ(Rows("LB_MacroName").mid(4), (QStringList{"first", "second"}));
    EXPECT_EQ(Rows("LB_Name"), Rows("LB_MacroName"));
    EXPECT_EQ(List("LB_MacroName")->currentRow(), 5);

    // Rename: Cancel only empties the field; OK renames.
    List("LB_MacroName")->setCurrentRow(4);
    Click("Btn_NewName");
    qobject_cast<QLineEdit*>(d.Control("Edt_MacroName"))->setText("typo");
    // Cancel keeps the dialog open with an empty field, so the following Name call confirms in the
    // same dialog.
    d.LabelClick(d.Control("IB_Cancel"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.Control("Edt_MacroName"))->text(), "");
    Name("renamed");
    EXPECT_EQ(Rows("LB_Name")[4], "renamed");

    // Button 5 of profile 1 runs "second".
    Window().PageSwitch(Page::Main);
    Click("Key5");
    Window().LabelEnter(W("Key_Macro"));
    // A click on row 5 of LB_Name while Key_Macro is entered assigns the macro "second" to button
    // 5.
    emit List("LB_Name")->clicked(List("LB_Name")->model()->index(5, 0));
    ASSERT_EQ(Caption("Key5"), "second");
    Window().PageSwitch(Page::Macro);

    // A delay of 75 ms before the first event of the first macro.
    List("LB_MacroName")->setCurrentRow(0);
    ASSERT_GT(List("LB_macro")->count(), 0);
    // Rows of the event list are 26 pixels high.
    EXPECT_EQ(List("LB_macro")->sizeHintForRow(0), 26);
    List("LB_macro")->setCurrentRow(0);
    Click("Btn_Insert");
    EXPECT_TRUE(Shown("Gb_Insert"));
    EXPECT_FALSE(Shown("Gb_Delay"));
    // While the insert panel is open the library and Save Macro are disabled so the selection
    // cannot change under it.
    EXPECT_FALSE(W("LB_MacroName")->isEnabled());
    EXPECT_FALSE(W("Btn_SaveMacro")->isEnabled());
    Type("Edt_InsertDelay", "75");
    Click("Btn_OK");
    EXPECT_FALSE(Shown("Gb_Insert"));
    EXPECT_TRUE(W("LB_MacroName")->isEnabled());
    EXPECT_EQ(List("LB_macro")->currentRow(), 0);
    EXPECT_EQ(Store().Events(0)[0], 0xFE);
    // The inserted delay becomes the first event of macro 0: byte 0 is 0xFE and byte 2 holds the
    // 75.
    EXPECT_EQ(Store().Events(0)[2], 75);

    // Deleting "renamed" moves "second" down; button 5 goes to the mouse at once.
    mouse.ClearLog();
    List("LB_MacroName")->setCurrentRow(4);
    Click("Btn_DelMacro");
    EXPECT_EQ(Rows("LB_MacroName").size(), 5);
    EXPECT_EQ(Rows("LB_Name")[4], "second");
    // After a delete the selection moves to the row before the deleted one.
    EXPECT_EQ(List("LB_MacroName")->currentRow(), 3);
    const std::uint16_t second = Store().MacroAddress(4);
    // The slot code checked is 0x10, then the high and low bytes of the macro's address in the
    // store, then 0x00; it must already be on the mouse before Save Macro.
    const Bytes code = {0x10, static_cast<std::uint8_t>(second >> 8),
                        static_cast<std::uint8_t>(second), 0x00};
    EXPECT_EQ(MouseSlot(1, 5), code);

    // Save Macro: the profile section and the area the library shows.
    Click("Btn_SaveMacro");
    EXPECT_FALSE(Window().Busy()->isVisible());
    EXPECT_FALSE(Shown("Disable_All_4"));
    // Save Macro writes the whole store area to the mouse at 0x0200, and leaves the busy indicator
    // and cover hidden once done.
    EXPECT_EQ(MouseMemory(0x0200, 512), Bytes(Store().Area().begin(), Store().Area().end()));
    EXPECT_EQ(MouseSlot(1, 5), code);
    const auto& page = Window().Image().PageProfile();
    // The profile section the window keeps must equal what the mouse holds after the save.
    EXPECT_TRUE(std::equal(page.begin(), page.end(), mouse.Profile().begin()));
}

// The insert panel survives a page switch; choosing option 2 switches it to the key view, and
// Cancel returns to the delay group with the event list unchanged and nothing sent to the mouse.
TEST_F(MacroPageTest, TheInsertPanelStaysOpenAcrossPagesAndSwitchesForKeys) {
    Open();
    List("LB_MacroName")->setCurrentRow(1);
    const QStringList events = Rows("LB_macro");
    Click("Btn_Insert");
    Window().PageSwitch(Page::Advanced);
    Window().PageSwitch(Page::Macro);
    EXPECT_TRUE(Shown("Gb_Insert"));
    EXPECT_TRUE(Shown("Img_InsertBase"));
    EXPECT_FALSE(Shown("Gb_Delay"));
    EXPECT_EQ(Picture("Img_InsertBase"), "InsertDelayBase");
    EXPECT_TRUE(Shown("lbl_Delay"));
    EXPECT_FALSE(Shown("Btn_InsertStart"));

    emit qobject_cast<QComboBox*>(W("CB_Insert"))->activated(2);
    EXPECT_EQ(Picture("Img_InsertBase"), "InsertKeyBase");
    EXPECT_FALSE(Shown("lbl_Delay"));
    EXPECT_TRUE(Shown("Btn_InsertStart"));
    EXPECT_TRUE(Shown("LED_InsertRecDelay"));
    EXPECT_FALSE(Shown("LED_InsertNoDelay"));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(W("Edt_InsertDelay"))->isReadOnly());
    // Picking a fixed delay time makes the delay field editable again.
    Click("IB_InsertDelayTime");
    EXPECT_TRUE(Shown("LED_InsertDelayTime"));
    EXPECT_FALSE(qobject_cast<QLineEdit*>(W("Edt_InsertDelay"))->isReadOnly());

    Click("Btn_Cancel");
    EXPECT_EQ(Picture("Img_Cancel"), "MacroBtnS_03");
    EXPECT_TRUE(Shown("Gb_Delay"));
    EXPECT_FALSE(Shown("Gb_Insert"));
    EXPECT_TRUE(W("Btn_Del")->isEnabled());
    EXPECT_EQ(Rows("LB_macro"), events);
    EXPECT_TRUE(mouse.Log().empty());
}

TEST_F(MacroPageTest, DelayOptionsAndTheirField) {
    Open();
    auto* delay = qobject_cast<QLineEdit*>(W("Edt_Delay"));
    Click("IB_DelayTime");
    EXPECT_TRUE(Shown("LED_DelayTime"));
    EXPECT_FALSE(Shown("LED_RecDelay"));
    EXPECT_FALSE(delay->isReadOnly());
    // The field clamps as it is typed into: 0 becomes 1 and 99999 becomes 65535.
    Type("Edt_Delay", "0");
    EXPECT_EQ(delay->text(), "1");
    Type("Edt_Delay", "99999");
    EXPECT_EQ(delay->text(), "65535");
    Click("IB_NoDelay");
    EXPECT_TRUE(Shown("LED_NoDelay"));
    EXPECT_TRUE(delay->isReadOnly());
    // #727171 in the style sheet marks a greyed, read-only field.
    EXPECT_TRUE(delay->styleSheet().contains("#727171"));
    // Selecting a macro shows its delay mode: the first macro's delays are not all equal.
    List("LB_MacroName")->setCurrentRow(0);
    EXPECT_TRUE(Shown("LED_RecDelay"));
    EXPECT_TRUE(delay->isReadOnly());
    Click("IB_DelayTime");
    EXPECT_FALSE(delay->styleSheet().contains("#727171"));
}

TEST_F(MacroPageTest, ClearAsksAndANewMacroNeedsRoom) {
    Open();
    List("LB_MacroName")->setCurrentRow(3);
    const std::uint16_t address = Store().MacroAddress(3);
    // prompt.answers queues the replies to the next questions: the first Clear is declined and
    // keeps the events, the second empties them.
    prompt.answers = {false};
    Click("Btn_Clear");
    EXPECT_EQ(prompt.messages, std::vector<QString>{"OK for clear macro?"});
    EXPECT_GT(List("LB_macro")->count(), 0);
    prompt.answers = {true};
    Click("Btn_Clear");
    EXPECT_EQ(List("LB_macro")->count(), 0);
    EXPECT_EQ(Rows("LB_MacroName")[3], "牛头二连击");
    // Clearing keeps the macro's name and its address in the store.
    EXPECT_EQ(Store().MacroAddress(3), address);

    // 253 bytes in use: seven new macros of 33 bytes fit below the room limit of 500.
    prompt.messages.clear();
    for (int i = 0; i < 8; ++i) {
        Click("Btn_NewMacro");
        // The loop stops at the first refusal, which must come on the eighth try: 253 + 7 * 33 =
        // 484 still fits, and one more would make 517.
        if (!prompt.messages.empty()) break;
        Name(QString("m%1").arg(i));
    }
    EXPECT_EQ(prompt.messages, std::vector<QString>{"EEPROM space shortage"});
    EXPECT_EQ(Rows("LB_MacroName").size(), 11);
    EXPECT_EQ(Store().TotalLength(), 253 + 7 * 33);
}

TEST_F(MacroPageTest, MacroFilesThroughTheDialogs) {
    Open();
    List("LB_MacroName")->setCurrentRow(1);
    // The export dialog is answered with a name without an extension, and ".bin" is appended to
    // it.
    files.answers = {TempFile("one")};
    Click("Btn_ExportOne");
    ASSERT_TRUE(fs::exists(TempFile("one.bin")));
    List("LB_MacroName")->setCurrentRow(3);
    files.answers = {TempFile("one.bin")};
    Click("Btn_ImportOne");
    // Importing into row 3 copies both the name and the events of macro 1 and keeps row 3
    // selected.
    EXPECT_EQ(Rows("LB_MacroName")[3], Rows("LB_MacroName")[1]);
    EXPECT_EQ(Store().Events(3), Store().Events(1));
    EXPECT_EQ(List("LB_MacroName")->currentRow(), 3);
    EXPECT_EQ(files.asked,
              (std::vector<std::string>{"save SaveFile (*.bin)", "open LoadFile (*.bin)"}));

    // A file of the wrong size, or one that cannot be read: a message, the macros as they were.
    const Bytes area(Store().Area().begin(), Store().Area().end());
    // A five-byte file is too short for a macro file.
    std::ofstream(TempFile("short.bin"), std::ios::binary) << "short";
    // Two queued answers: the whole-area import gets the short file, the single import the missing
    // one; each must end in a message with the area unchanged.
    files.answers = {TempFile("short.bin"), TempFile("missing.bin")};
    Click("Btn_Import");
    Click("Btn_ImportOne");
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[0], "Macro bin length out of range");
    EXPECT_TRUE(prompt.messages[1].contains("missing.bin"));
    EXPECT_EQ(Bytes(Store().Area().begin(), Store().Area().end()), area);
    EXPECT_TRUE(mouse.Log().empty());
}

TEST_F(MacroPageTest, MouseVanishingDuringSaveEndsInTheNoDeviceView) {
    Open();
    List("LB_MacroName")->setCurrentRow(0);
    const QStringList names = Rows("LB_MacroName");
    int reports = 0;
    // The mouse is unplugged at the 30th report, in the middle of the save.
    mouse.SetReportListener([&](const device::VirtualExchange&) {
        if (++reports == 30) mouse.Unplug();
    });
    Click("Btn_SaveMacro");
    EXPECT_FALSE(Window().Busy()->isVisible());
    QStringList kept;
    // The store keeps the names it had before the failed save.
    for (const std::string& name : Store().Names()) kept << QString::fromStdString(name);
    EXPECT_EQ(kept, names);
    // The loss shows only after a Tick: the no-device view with group 1 visible and an empty
    // library list.
    Tick();
    EXPECT_TRUE(Window().State().deviceLostView);
    EXPECT_EQ(VisibleGroup(), 1);
    EXPECT_TRUE(Rows("LB_MacroName").isEmpty());
}

// A mouse with flash macro storage; the window is told its build is for one.
class PagedMacroPageTest : public MacroPageTest {
  protected:
    // Layout C is the mouse variant with flash macro storage.
    static device::VirtualMouseOptions LayoutC() {
        device::VirtualMouseOptions options;
        options.layout = device::Layout::C;
        return options;
    }
    PagedMacroPageTest() : MacroPageTest(LayoutC()) {}
    void Open() {
        // A copy of the embedded default image with its first byte set to 0xF0 is installed before
        // connecting, so the window uses it when the link comes up.
        std::vector<std::uint8_t> image(res::Get("KELV731xData").begin(),
                                        res::Get("KELV731xData").end());
        image[0] = 0xF0;
        Window().Link().SetDefaultImage(image);
        MacroPageTest::Open();
    }
};

// A flash build has 32 fixed slots with no adding or deleting; a rename reaches the mouse only at
// Save Macro, as the 32-byte name field at 0x3000 plus 32 times the slot (0x3060 for slot 3) and
// the slot's page at 0x4300.
TEST_F(PagedMacroPageTest, ThirtyTwoFixedSlotsWhoseNamesGoToTheMouseWhenSaved) {
    Open();
    ASSERT_EQ(Rows("LB_MacroName").size(), 32);
    EXPECT_FALSE(Shown("Btn_NewMacro"));
    EXPECT_FALSE(Shown("Btn_DelMacro"));
    List("LB_MacroName")->setCurrentRow(3);
    Click("Btn_NewName");
    Name("flash");
    EXPECT_EQ(Rows("LB_Name")[3], "flash");
    EXPECT_TRUE(mouse.Log().empty());
    Click("Btn_SaveMacro");
    const macros::NameField field = macros::MacroNameStrToUnicode("flash");
    EXPECT_EQ(MouseMemory(0x3000 + 3 * 32, 32), Bytes(field.begin(), field.end()));
    EXPECT_EQ(MouseMemory(0x4300, 256), Bytes(Store().Page(3).begin(), Store().Page(3).end()));
}

}  // namespace
}  // namespace kelv::app
