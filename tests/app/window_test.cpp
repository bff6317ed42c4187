// The main window on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QUrl>

#include <map>

#include <QMouseEvent>
#include "app/busy_form.h"
#include "app/design.h"
#include "app/main_window.h"
#include "device/virtual_mouse.h"
#include "resources/bundle.h"
#include "resources/language.h"
#include "resources/layout.h"
#include "window_fixture.h"

// Takes URLs that QDesktopServices hands to a registered handler. The web button test names the
// slot "Open" as a string, so it must stay a slot with this name and a const QUrl& argument.
class UrlCatcher : public QObject {
    Q_OBJECT
  public slots:
    // Keeps only the last URL opened; a second call overwrites the first.
    void Open(const QUrl& u) { url = u; }

  public:
    // Stays empty until Open is called, so a click that never reaches the handler fails the
    // equality check in the web button test.
    QUrl url;
};

namespace kelv::app {
namespace {

using test::T;
using test::WindowTest;

// The fixture builds the window with the virtual mouse plugged in but runs no presence tick. The
// whole start-up state therefore comes from the built-in image and language 1.
TEST_F(WindowTest, StartsWithTheDefaultImageAndNoMouse) {
    TForm1& w = Window();
    // The streamed message is only built when the expectation fails, that is when the list has an
    // entry, so front() is only reached then.
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front().toStdString();
    // Copies the start-up order into a vector so it is compared with the logged steps element by
    // element. Any step that is skipped, repeated or out of order fails.
    const std::vector<StartupStep> expected(StartupOrder().begin(), StartupOrder().end());
    EXPECT_EQ(w.StartupLog(), expected);
    EXPECT_EQ(w.State().currentPage, Page::Main);
    EXPECT_EQ(w.State().currentLanguage, 1);
    EXPECT_FALSE(w.State().deviceLostView);
    EXPECT_FALSE(w.Link().Connected());
    EXPECT_EQ(w.windowTitle(), "KELV731x Gaming Mouse v1.0");
    EXPECT_EQ(w.size(), QSize(800, 600));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // Group 1 is what the Main page shows. The switch cases below map Advanced, Breathing and
    // Macro to groups 2, 3 and 4.
    EXPECT_EQ(VisibleGroup(), 1);
    // The Disable cover is up while no mouse is connected; the presence test checks that it drops
    // after a read.
    EXPECT_TRUE(Shown("Disable"));
    // Page and language buttons come in five numbered copies, _1 to _5, and every copy must agree.
    // SetS_02 marks the selected button and SetS_01 an unselected one; the hover test shows
    // SetS_03 for a hovered one.
    for (int n = 1; n <= 5; ++n) {
        const QString c = QString::number(n);
        EXPECT_EQ(Picture("Img_Main_" + c), "SetS_02");
        EXPECT_EQ(Picture("Img_Lang1_" + c), "SetS_02");
        EXPECT_EQ(Picture("Img_Adv_" + c), "SetS_01");
        EXPECT_EQ(Caption("Btn_Main_" + c), T(1, "Str004"));
        EXPECT_FALSE(Shown(("Disable_All_" + c.toStdString()).c_str()));
    }
    EXPECT_EQ(Picture("Img_Base_1"), "L1_BackGround");
    EXPECT_EQ(Picture("Img_P1"), "L1_Back1");
    // Profile 1 of the default image names its keys; language 1 hides the other languages.
    EXPECT_FALSE(Caption("Key1").isEmpty());
    EXPECT_FALSE(Shown("Btn_Lang2_1"));
    // An empty LayoutError means the start-up layout applied without a bad value.
    // BadValueStopsTheLayoutAndKeepsWhatWasApplied shows what a failed layout leaves.
    EXPECT_TRUE(w.LayoutError().isEmpty());
    EXPECT_FALSE(w.WebAddress().isEmpty());
    EXPECT_FALSE(w.DevTimer().isActive());  // started by the caller in this fixture
    // Once started, the presence timer polls every 3500 ms.
    EXPECT_EQ(w.DevTimer().interval(), 3500);
    // The busy pop-up is built at start-up with its fixed size and more than one frame, but it
    // stays hidden until a read.
    EXPECT_EQ(w.Busy()->size(), QSize(kBusyWidth, kBusyHeight));
    EXPECT_GT(w.Busy()->FrameCount(), 1);
    EXPECT_TRUE(w.Busy()->isHidden());
}

// Walks the whole design table. Each entry must be found by name through Control and carry that
// name as its objectName. Where the entry names a parent, the control must sit directly under the
// widget of that name.
TEST_F(WindowTest, EveryDesignedControlExistsUnderItsName) {
    for (const ControlDesign& d : WindowDesign()) {
        QWidget* c = Window().Control(QString::fromStdString(d.name));
        ASSERT_NE(c, nullptr) << d.name;
        EXPECT_EQ(c->objectName().toStdString(), d.name);
        // An empty parent in the design means the control's actual parent is not checked.
        if (!d.parent.empty()) {
            EXPECT_EQ(c->parentWidget()->objectName().toStdString(), d.parent);
        }
    }
}

TEST_F(WindowTest, StartsInTheLanguageAskedFor) {
    // Set before the first Window() call, which builds the window in this language.
    services.language = 3;
    EXPECT_EQ(Window().State().currentLanguage, 3);
    EXPECT_EQ(Caption("Btn_Main_1"), "Main Control");
    // The language buttons follow the start-up language: language 3's button is selected and
    // language 1's is not.
    EXPECT_EQ(Picture("Img_Lang3_1"), "SetS_02");
    EXPECT_EQ(Picture("Img_Lang1_1"), "SetS_01");
}

TEST_F(WindowTest, PresenceTimerFindsTheMouseAndReadsItWithoutAnyPieceWrite) {
    // What the mouse holds must reach the pages: Key1 of profile 1 becomes the right button.
    mouse.Profile()[0] = 0x01;
    mouse.Profile()[1] = 0x02;
    mouse.Profile()[2] = 0x00;
    mouse.Profile()[3] = 0x00;
    // Builds the window before the log is cleared, so the counts below cover only what the first
    // tick sends.
    Window();
    mouse.ClearLog();
    // One presence tick finds the plugged-in mouse and reads it.
    Tick();
    EXPECT_TRUE(Window().Link().Connected());
    // Zero commands 0x05: a read must never write a piece to the mouse.
    EXPECT_EQ(Commands(0x05), 0);
    EXPECT_GT(Commands(0x06), 0);  // sections read
    EXPECT_GT(Commands(0x09), 0);  // macro memory read
    // The four profile bytes set above reach Key1's caption as T(1, "Str211"). The caption comes
    // from the bytes read, not from the default image.
    EXPECT_EQ(Caption("Key1"), T(1, "Str211"));
    EXPECT_FALSE(Shown("Disable"));
    // After the read the reading flag is clear, the presence timer is running again and the busy
    // pop-up is hidden. ReadRunsBehindTheBusyPopupAndThePageBlockers checks the opposite during
    // the read.
    EXPECT_FALSE(Window().ReadingDevice());
    EXPECT_TRUE(Window().DevTimer().isActive());
    EXPECT_TRUE(Window().Busy()->isHidden());
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(Shown(("Disable_All_" + std::to_string(n)).c_str()));
        // Layout A has no update page.
        EXPECT_FALSE(Shown(("Btn_Update_" + std::to_string(n)).c_str()));
    }
    EXPECT_TRUE(prompt.messages.empty());
}

// One parameter byte changed in the mouse before connecting, and the control that must then show
// it. When picture is set, the control's picture name is compared; otherwise its caption is
// compared with captionKey in language 1.
struct ReadCase {
    const char* name;
    int offset;         // parameter byte changed in the mouse
    std::uint8_t mask;  // bits replaced
    std::uint8_t value;
    const char* control;
    const char* picture;  // expected picture, or nullptr to check the caption
    // Translation key of the expected caption, used only when picture is nullptr.
    const char* captionKey;
};
// Lets gtest print a failing case by its name rather than its raw fields.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadToPagesTest : public WindowTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadToPagesTest, ShowsWhatTheMouseHolds) {
    const ReadCase& c = GetParam();
    // A reference into the mouse's own parameter section, so the change lands in what the mouse
    // reports when read.
    auto& byte = mouse.Parameter()[c.offset];
    // Only the masked bits take the new value. For example, byte 0x3A with mask 0x0F and value
    // 0x05 gives (0x3A & 0xF0) | 0x05 = 0x35.
    byte = static_cast<std::uint8_t>((byte & ~c.mask) | (c.value & c.mask));
    if (c.offset == 52) mouse.Parameter()[53] = c.value;  // fall time is held twice
    // Connects after the change, so the read brings the changed byte in.
    Connect();
    if (c.picture) {
        EXPECT_EQ(Picture(c.control), c.picture);
    } else {
        EXPECT_EQ(Caption(c.control), T(1, c.captionKey));
    }
}

// Cases come in pairs on one byte change and check both sides of an edge. DPI value 5 in byte 39
// lights bar 6 and leaves bar 7 dark. 0x02 in byte 38 selects Img_DPI3 and leaves Img_DPI1
// unselected. 0x10 in bits 0x30 of byte 6 selects Rep2 but not Rep4. Fall time 35 lights Fall7 and
// leaves Fall8 dark.
const ReadCase kReadCases[] = {
    {"DpiValue", 39, 0x0F, 0x05, "lbl_DPI1Value", nullptr, "Str305"},
    {"DpiBarLit", 39, 0x0F, 0x05, "Img_DPI1_6", "Bar2_E", nullptr},
    {"DpiBarDark", 39, 0x0F, 0x05, "Img_DPI1_7", "Bar2_D", nullptr},
    {"CurrentLevel", 38, 0x0F, 0x02, "Img_DPI3", "CbS_E", nullptr},
    {"OtherLevel", 38, 0x0F, 0x02, "Img_DPI1", "CbS_D", nullptr},
    {"ReportRate", 6, 0x30, 0x10, "Img_Rep2", "RdS_E", nullptr},
    {"ReportRateOthers", 6, 0x30, 0x10, "Img_Rep4", "RdS_D", nullptr},
    {"LightingOff", 37, 0x0F, 0x00, "Img_Off", "RdS_E", nullptr},
    {"LightingMode", 37, 0x0F, 0x01, "Img_LED1", "RdS_E", nullptr},
    {"FallTimeLit", 52, 0xFF, 35, "Img_Fall7", "Bar1_E", nullptr},
    {"FallTimeDark", 52, 0xFF, 35, "Img_Fall8", "Bar1_D", nullptr},
};

// Names each instance after its case, for example
// Read/ReadToPagesTest.ShowsWhatTheMouseHolds/DpiBarLit.
INSTANTIATE_TEST_SUITE_P(Read, ReadToPagesTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The two macro-area addresses at which a mouse of the given layout must be read and reset, in the
// order they are expected.
struct MacroAreaCase {
    device::Layout layout;
    std::uint16_t first, second;  // the two halves of the packed area
};
// Prints the case by its layout name so a failure says which layout it was.
void PrintTo(const MacroAreaCase& c, std::ostream* os) {
    *os << "layout " << device::LayoutName(c.layout);
}

// Builds the virtual mouse with the case's layout and filters the mouse log by command.
class MacroAreaTest : public WindowTest, public ::testing::WithParamInterface<MacroAreaCase> {
  protected:
    // Options() runs while the base class is being constructed. It is static and relies on
    // GetParam(), which gtest's WithParamInterface offers as a static member usable from the
    // fixture constructor.
    MacroAreaTest() : WindowTest(Options()) {}
    static device::VirtualMouseOptions Options() {
        device::VirtualMouseOptions o;
        o.layout = GetParam().layout;
        return o;
    }
    // Collects, in log order, the address in bytes 2 and 3 (high byte first) of every logged entry
    // not flagged get whose first two bytes are 0x40 and the command. For example, bytes 0x40 0x09
    // 0x02 0x00 give 2 * 256 + 0 = 0x0200.
    std::vector<int> Addresses(std::uint8_t command) {
        std::vector<int> out;
        for (const auto& e : mouse.Log()) {
            if (!e.get && e.request[0] == 0x40 && e.request[1] == command) {
                out.push_back(e.request[2] * 256 + e.request[3]);
            }
        }
        return out;
    }
};

TEST_P(MacroAreaTest, ReadAndResetUseTheLayoutsHalves) {
    const MacroAreaCase& c = GetParam();
    // The window is built and the log cleared first, so only the first tick's read is compared.
    Window();
    mouse.ClearLog();
    Tick();
    ASSERT_TRUE(Window().Link().Connected());
    // Exactly two reads, at the layout's two addresses and in this order; a vector comparison also
    // fails on a third read or a swapped order.
    EXPECT_EQ(Addresses(0x09), (std::vector<int>{c.first, c.second}));
    // After the read, the macro name list holds four entries.
    EXPECT_EQ(qobject_cast<QListWidget*>(Window().Control("LB_MacroName"))->count(), 4);
    // Cleared again so that only the reset's commands 0x07 are collected; they must hit the same
    // two halves in the same order.
    mouse.ClearLog();
    Window().Btn_Reset_0Click();
    EXPECT_EQ(Addresses(0x07), (std::vector<int>{c.first, c.second}));
}

// Layouts A and B put the area at different places: 0x0200/0x0300 against 0x4000/0x4100.
INSTANTIATE_TEST_SUITE_P(Layouts, MacroAreaTest,
                         ::testing::Values(MacroAreaCase{device::Layout::A, 0x0200, 0x0300},
                                           MacroAreaCase{device::Layout::B, 0x4000, 0x4100}));

TEST_F(WindowTest, LightingTypeDecidesTheModesAndColoursShown) {
    // ledMode is the whole of byte 37. Its low nibble picks the selected mode picture; the rest of
    // the byte decides which modes and colour controls are shown.
    struct Case {
        std::uint8_t ledMode;
        std::vector<int> shownModes;
        bool colours;
    };
    const Case cases[] = {
        {0x03, {1, 2, 3, 4, 5}, true},  // RGB
        {0x41, {1, 2}, false},          // Sync
        {0x85, {1, 2, 3, 5}, true},     // NT
    };
    // All cases run in one window. Each writes byte 37 of the read buffer and reloads the pages
    // with DataBufToUI, and it checks every mode, so nothing shown by the previous case is left
    // unchecked.
    for (const Case& c : cases) {
        Window().Image().ParameterBuffer()[37] = c.ledMode;
        Window().DataBufToUI();
        for (int m = 1; m <= 5; ++m) {
            // A mode is expected visible exactly when the case lists it, and its picture and label
            // must agree.
            const bool shown =
                std::find(c.shownModes.begin(), c.shownModes.end(), m) != c.shownModes.end();
            EXPECT_EQ(Shown(("Img_LED" + std::to_string(m)).c_str()), shown) << int(c.ledMode);
            EXPECT_EQ(Shown(("lbl_LED" + std::to_string(m)).c_str()), shown) << int(c.ledMode);
        }
        // Both colour controls follow the lighting type: shown for 0x03 and 0x85, hidden for 0x41.
        EXPECT_EQ(Shown("cs_Col1"), c.colours);
        EXPECT_EQ(Shown("cs_DPI8Col"), c.colours);
        // For example, 0x85 & 0x0F = 5 selects Img_LED5, and 0x41 gives Img_LED1.
        const QString selected = "Img_LED" + QString::number(c.ledMode & 0x0F);
        EXPECT_EQ(Picture(selected), "RdS_E");
    }
}

// Whatever the pages show of the parameter section goes back into its page copy unchanged.
TEST_F(WindowTest, PagesWrittenBackHoldWhatTheyShow) {
    TForm1& w = Window();
    // Each lighting type is round-tripped, because the type changes what the pages show (see the
    // test above).
    for (const std::uint8_t ledMode : {0x03, 0x41, 0x85}) {
        // The buffer read from the mouse: the pages are loaded from it, and it is the reference
        // the page copy must match.
        config::ParameterSection& read = w.Image().ParameterBuffer();
        read[37] = ledMode;
        // Puts values in the fields that the pages can show: report rate code 2, profile 1, and
        // fall time 35 in both of its copies.
        config::SetReportRateCode(read, 2);
        config::SetActiveProfile(read, 1);
        read[52] = read[53] = 35;
        w.DataBufToUI();
        // Spoil every field the pages hold, then write the pages back.
        config::ParameterSection& page = w.Image().PageParameter();
        // Each change flips or clears bits the pages hold: the report rate bits, the profile byte,
        // the mode nibble, bytes 38 to 42 and bytes 52 to 86. UIToDataBuf must rewrite every one
        // of them from the pages.
        page[6] ^= 0x30;
        page[33] = 0;
        page[37] ^= 0x0F;
        for (std::size_t i = 38; i <= 42; ++i) page[i] ^= 0x11;
        for (std::size_t i = 52; i <= 86; ++i) page[i] ^= 0x01;
        w.UIToDataBuf();
        // Whole sections are compared, so any field the pages fail to write back keeps its spoiled
        // value and the check fails.
        EXPECT_EQ(page, read) << int(ledMode);
    }
    // Choices made on the pages reach the page copy only when the pages are written back.
    colours.answers = {config::Rgb{0, 153, 0}};
    // Clicking lbl_Col2 asks for a colour (answered above), and clicking Img_DPI3 picks a DPI
    // level; neither changes the page copy yet.
    w.LabelClick(w.Control("lbl_Col2"));
    w.LabelClick(w.Control("Img_DPI3"));
    config::ParameterSection& page = w.Image().PageParameter();
    // Before UIToDataBuf the page copy still holds the read colour of light 1, the one lbl_Col2
    // sets.
    EXPECT_EQ(config::LedColour(page, 1), config::LedColour(w.Image().ParameterBuffer(), 1));
    w.UIToDataBuf();
    // The chosen 153 is stored as 9, which is 153 / 17; the colour text test prints a stored n
    // back as n * 17.
    EXPECT_EQ(config::LedColour(page, 1), (config::Rgb{0, 9, 0}));
    // Choosing Img_DPI3 makes CurrentDpiLevel give 3.
    EXPECT_EQ(config::CurrentDpiLevel(page), 3);
}

TEST_F(WindowTest, ActiveProfileOfTheMouseSelectsItsPage) {
    // Byte 33 holds the active profile counting from 0. Here 2 is profile 3, which opens the Fixed
    // page read-only under the Disable cover.
    mouse.Parameter()[33] = 2;
    Connect();
    EXPECT_EQ(Window().State().currentPage, Page::Fixed);
    EXPECT_EQ(Picture("Img_Fixed_1"), "SetS_02");
    EXPECT_EQ(Picture("Img_Main_1"), "SetS_01");
    EXPECT_TRUE(Shown("Disable"));  // profile 3 is shown read-only
}

TEST_F(WindowTest, ReadRunsBehindTheBusyPopupAndThePageBlockers) {
    TForm1& w = Window();
    int waitsWhileReading = 0, covered = 0;
    // onSleep runs at every wait of the fake clock. Only waits while ReadingDevice is true are
    // counted. Each of them must find the busy pop-up visible, the first and last page blockers
    // shown and the presence timer stopped.
    clock.onSleep = [&] {
        if (!w.ReadingDevice()) return;
        ++waitsWhileReading;
        if (w.Busy()->isVisible() && Shown("Disable_All_1") && Shown("Disable_All_5") &&
            !w.DevTimer().isActive()) {
            ++covered;
        }
    };
    Tick();
    clock.onSleep = nullptr;
    EXPECT_GT(waitsWhileReading, 0);
    // Equal counts mean that not a single wait during the read ran uncovered.
    EXPECT_EQ(covered, waitsWhileReading);
}

TEST_F(WindowTest, LosingTheMouseShowsTheNoticeAndItsReturnIsReadAgain) {
    Connect();
    // Starts on Advanced (group 2) so that the lost view's move back to group 1 can be seen.
    Window().PageSwitch(Page::Advanced);
    ASSERT_EQ(VisibleGroup(), 2);
    // The loss is only noticed by the next presence tick, not at the moment of unplugging.
    mouse.Unplug();
    Tick();
    EXPECT_FALSE(Window().Link().Connected());
    ASSERT_EQ(prompt.messages.size(), 1u);
    // The two notice keys are joined by a carriage return into a single message.
    EXPECT_EQ(prompt.messages[0], T(1, "Str100") + "\r" + T(1, "Str101"));
    EXPECT_TRUE(Window().State().deviceLostView);
    // currentPage keeps Advanced while the view shows group 1 with the Main button selected; the
    // lost view changes what is shown, not the page state.
    EXPECT_EQ(Window().State().currentPage, Page::Advanced);
    EXPECT_EQ(VisibleGroup(), 1);
    EXPECT_TRUE(Shown("Disable"));
    EXPECT_EQ(Picture("Img_Main_3"), "SetS_02");
    EXPECT_EQ(Picture("Img_Adv_3"), "SetS_01");

    // Without a mouse the page buttons answer Str022.
    Window().PageSwitch(Page::Breathing);
    EXPECT_EQ(prompt.messages.back(), T(1, "Str022"));

    // Plugging the mouse back in and running one tick reads it again and leaves the lost view.
    mouse.Plug();
    Tick();
    EXPECT_TRUE(Window().Link().Connected());
    EXPECT_FALSE(Window().State().deviceLostView);
    EXPECT_EQ(VisibleGroup(), 1);
}

// One page button press. The case says whether a mouse is connected first and gives an optional
// code put into slot 5 of one profile to open or shut a gate. It then gives the notice, page,
// group and cover state expected afterwards.
struct SwitchCase {
    const char* name;
    bool connected;
    Page page;
    int gateProfile;       // -1: leave the profiles as read
    const char* gateCode;  // put into slot 5 of gateProfile
    const char* message;   // expected notice key, nullptr for none
    Page expectedPage;
    // Page group expected to be visible; Switch and Fixed keep group 1.
    int expectedGroup;
    bool disableShown;
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class PageSwitchTest : public WindowTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(PageSwitchTest, GatesAndPages) {
    const SwitchCase& c = GetParam();
    if (c.connected) Connect();
    if (c.gateProfile >= 0) {
        // SetKeySlotText must accept the code; otherwise the gate case would test nothing.
        ASSERT_TRUE(Window().Image().SetKeySlotText(c.gateProfile, 5, c.gateCode));
    }
    Window().PageSwitch(c.page);
    if (c.message) {
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], T(1, c.message));
    } else {
        EXPECT_TRUE(prompt.messages.empty());
    }
    EXPECT_EQ(Window().State().currentPage, c.expectedPage);
    EXPECT_EQ(VisibleGroup(), c.expectedGroup);
    EXPECT_EQ(Shown("Disable"), c.disableShown);
    // Copy _4 of the expected page's button must be selected, for example Img_Main_4 after a
    // refused switch.
    const QString button = QString("Img_%1_4").arg(PageButtonName(c.expectedPage).data());
    EXPECT_EQ(Picture(button), "SetS_02");
}

// Each gate looks at one profile only. 07000000 opens Switch only in profile 0, and 07010000 opens
// Fixed only in profile 1. The same code in the other profile is refused with Str020 or Str021.
// Fixed opens with the Disable cover up.
const SwitchCase kSwitchCases[] = {
    {"NoMouse", false, Page::Advanced, -1, "", "Str022", Page::Main, 1, true},
    {"Advanced", true, Page::Advanced, -1, "", nullptr, Page::Advanced, 2, false},
    {"Breathing", true, Page::Breathing, -1, "", nullptr, Page::Breathing, 3, false},
    {"Macro", true, Page::Macro, -1, "", nullptr, Page::Macro, 4, false},
    // An I2C mouse cannot take patch code: no Update page for it.
    {"UpdateRefusedForI2c", true, Page::Update, -1, "", "Str444", Page::Main, 1, false},
    {"SwitchRefused", true, Page::Switch, 0, "01010000", "Str020", Page::Main, 1, false},
    {"SwitchWithKbSwitchKey", true, Page::Switch, 0, "07000000", nullptr, Page::Switch, 1, false},
    {"SwitchGateIgnoresProfile2", true, Page::Switch, 1, "07000000", "Str020", Page::Main, 1,
     false},
    {"FixedWithResetKey", true, Page::Fixed, 1, "07010000", nullptr, Page::Fixed, 1, true},
    {"FixedGateIgnoresProfile1", true, Page::Fixed, 0, "07010000", "Str021", Page::Main, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Pages, PageSwitchTest, ::testing::ValuesIn(kSwitchCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WindowTest, RefusedSwitchLeavesAnOpenMenuOpen) {
    // With no mouse the switch is refused and the open Pnl_Main menu stays open.
    Window().Control("Pnl_Main")->show();
    Window().PageSwitch(Page::Advanced);  // no mouse
    EXPECT_TRUE(Shown("Pnl_Main"));
    // Once connected, an accepted switch closes the menu that was opened again.
    Connect();
    Window().Control("Pnl_Main")->show();
    Window().PageSwitch(Page::Advanced);
    EXPECT_FALSE(Shown("Pnl_Main"));
}

TEST_F(WindowTest, EveryClickOnAProfilePageWritesTheProfileByte) {
    Connect();
    Window().PageSwitch(Page::Main);
    Window().PageSwitch(Page::Main);
    // Puts the Switch gate code into slot 2 of profile 0 so that the Switch page opens.
    ASSERT_TRUE(Window().Image().SetKeySlotText(0, 2, "07000000"));
    Window().PageSwitch(Page::Switch);
    Window().PageSwitch(Page::Advanced);
    // One write of byte 33 per profile page click, even when the page is already shown. Main, Main
    // and Switch give 0, 0 and 1; Advanced adds none.
    EXPECT_EQ(ParameterPieces(33), (std::vector<int>{0, 0, 1}));
    // The value written reaches both the mouse and the page copy.
    EXPECT_EQ(mouse.Parameter()[33], 1);
    EXPECT_EQ(Window().Image().PageParameter()[33], 1);
}

TEST_F(WindowTest, LanguageThereAndBackRestoresEveryPosition) {
    TForm1& w = Window();
    // The geometry and hidden state of every designed control in language 1, the reference for the
    // way back.
    std::map<std::string, std::pair<QRect, bool>> before;
    for (const ControlDesign& d : WindowDesign()) {
        QWidget* c = w.Control(QString::fromStdString(d.name));
        before[d.name] = {c->geometry(), c->isHidden()};
    }
    const QString key1 = Caption("Key1");
    w.LanguageSwitch(3);
    EXPECT_TRUE(w.LayoutError().isEmpty()) << w.LayoutError().toStdString();
    // Both plain captions and combo items are retranslated.
    EXPECT_EQ(Caption("Btn_Reset_1"), "Reset");
    EXPECT_EQ(qobject_cast<QComboBox*>(w.Control("CB_Insert"))->itemText(0), "Insert Delay Front");
    EXPECT_NE(Caption("Key1"), key1);  // translated by its text
    w.LanguageSwitch(1);
    for (const ControlDesign& d : WindowDesign()) {
        QWidget* c = w.Control(QString::fromStdString(d.name));
        EXPECT_EQ(c->isHidden(), before[d.name].second) << d.name;
        // A pair the layout hides is not placed (its keys may be absent), so it may keep
        // language 3's place; only what can be seen must be back.
        if (!c->isHidden()) {
            EXPECT_EQ(c->geometry(), before[d.name].first) << d.name;
        }
    }
    // Key1's caption is back to its language 1 text, and the language 1 buttons are selected
    // again.
    EXPECT_EQ(Caption("Key1"), key1);
    EXPECT_EQ(Picture("Img_Lang1_2"), "SetS_02");
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(WindowTest, LanguageSwitchKeepsTheInsertChoice) {
    // The insert combo's items are retranslated in place: index 2 stays chosen and its text
    // becomes language 2's Str412.
    auto* combo = qobject_cast<QComboBox*>(Window().Control("CB_Insert"));
    combo->setCurrentIndex(2);
    Window().LanguageSwitch(2);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->itemText(2), T(2, "Str412"));
}

TEST_F(WindowTest, HoverLightsTheRightPictures) {
    TForm1& w = Window();
    // Hovering any reset copy lights all five reset pictures with BtnS_02, and leaving puts all
    // five back to BtnS_01.
    w.LabelEnter(w.Control("Btn_Reset_2"));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Picture("Img_Reset_" + QString::number(n)), "BtnS_02");
    w.LabelLeave(w.Control("Btn_Reset_2"));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Picture("Img_Reset_" + QString::number(n)), "BtnS_01");

    // A page button lights only the hovered copy with SetS_03 and leaves the others as they were.
    w.LabelEnter(w.Control("Btn_Adv_2"));
    EXPECT_EQ(Picture("Img_Adv_2"), "SetS_03");
    for (int n : {1, 3, 4, 5}) EXPECT_EQ(Picture("Img_Adv_" + QString::number(n)), "SetS_01");
    w.LabelLeave(w.Control("Btn_Adv_2"));
    EXPECT_EQ(Picture("Img_Adv_2"), "SetS_01");

    // The current page's button ends selected again.
    w.LabelEnter(w.Control("Btn_Main_2"));
    EXPECT_EQ(Picture("Img_Main_2"), "SetS_03");
    EXPECT_EQ(Picture("Img_Main_1"), "SetS_02");
    w.LabelLeave(w.Control("Btn_Main_2"));
    EXPECT_EQ(Picture("Img_Main_2"), "SetS_02");

    // Language buttons: the current language's ends selected.
    w.LabelEnter(w.Control("Btn_Lang1_3"));
    EXPECT_EQ(Picture("Img_Lang1_3"), "SetS_03");
    w.LabelLeave(w.Control("Btn_Lang1_3"));
    EXPECT_EQ(Picture("Img_Lang1_3"), "SetS_02");

    // Hovering one web copy lights all five with WebS_03.
    w.LabelEnter(w.Control("Btn_Web_4"));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Picture("Img_Web_" + QString::number(n)), "WebS_03");
}

TEST_F(WindowTest, LeavingMainInTheDeviceLostViewLeavesItNormal) {
    Connect();
    mouse.Unplug();
    Tick();
    ASSERT_TRUE(Window().State().deviceLostView);
    // The lost view shows Main selected. Leaving the hovered button puts it back to SetS_01, not
    // to the selected SetS_02.
    EXPECT_EQ(Picture("Img_Main_1"), "SetS_02");
    Window().LabelEnter(Window().Control("Btn_Main_1"));
    Window().LabelLeave(Window().Control("Btn_Main_1"));
    EXPECT_EQ(Picture("Img_Main_1"), "SetS_01");
}

// Each LabelRunTimer call moves the first character to the end of the caption, which is padded
// with four spaces. "Macro" becomes "acro    M" and then "cro    Ma". Leaving stops the timer and
// restores the caption.
TEST_F(WindowTest, HoveredCaptionScrollsAndComesBackOnLeave) {
    TForm1& w = Window();
    w.LanguageSwitch(3);
    QWidget* macro = w.Control("Btn_Macro_1");
    ASSERT_EQ(Caption("Btn_Macro_1"), "Macro");
    w.LabelEnter(macro);
    EXPECT_TRUE(w.LabelRun().isActive());
    // Called directly rather than waiting for the timer to fire.
    w.LabelRunTimer();
    EXPECT_EQ(Caption("Btn_Macro_1"), "acro    M");
    w.LabelRunTimer();
    EXPECT_EQ(Caption("Btn_Macro_1"), "cro    Ma");
    w.LabelLeave(macro);
    EXPECT_FALSE(w.LabelRun().isActive());
    EXPECT_EQ(Caption("Btn_Macro_1"), "Macro");

    // A disabled label lights up but does not scroll.
    macro->setEnabled(false);
    w.LabelEnter(macro);
    EXPECT_EQ(Picture("Img_Macro_1"), "SetS_03");
    EXPECT_FALSE(w.LabelRun().isActive());
}

TEST_F(WindowTest, ResetWritesBothSectionsAndTheMacroAreaAndShowsMain) {
    Connect();
    Window().PageSwitch(Page::Advanced);
    mouse.ClearLog();
    // Changed in the mouse so that the later comparison proves the reset rewrote the profile with
    // the defaults.
    mouse.Profile()[0] = 0x55;
    Window().Btn_Reset_0Click();
    // Integer division: 104 / 3 + 1 + 145 / 4 + 1 = 34 + 1 + 36 + 1 = 72 commands.
    EXPECT_EQ(Commands(0x05), 104 / 3 + 1 + 145 / 4 + 1);  // both sections, piece by piece
    int halves = 0;
    for (const auto& e : mouse.Log()) {
        if (!e.get && e.request[0] == 0x40 && e.request[1] == 0x07) {
            const int address = e.request[2] * 256 + e.request[3];
            // Only the two halves of the default mouse's area may be addressed, and the count
            // below requires exactly two.
            EXPECT_TRUE(address == 0x0200 || address == 0x0300) << address;
            ++halves;
        }
    }
    EXPECT_EQ(halves, 2);
    // Packed defaults: the profile at offset 104 and the macro area from offset 256 on, which
    // lands in memory 0x200 to 0x3FF.
    const auto defaults = res::Get("KELV731xData");
    EXPECT_TRUE(std::equal(mouse.Profile().begin(), mouse.Profile().end(), defaults.begin() + 104));
    EXPECT_TRUE(std::equal(mouse.Memory().begin() + 0x200, mouse.Memory().begin() + 0x400,
                           defaults.begin() + 256));
    EXPECT_EQ(Window().State().currentPage, Page::Main);
    EXPECT_EQ(VisibleGroup(), 1);
    EXPECT_EQ(Picture("Img_Reset_5"), "BtnS_03");
    // Presence polling runs again after the reset.
    EXPECT_TRUE(Window().DevTimer().isActive());
}

// A reset the mouse refuses in part is said once, as a refused single change is.
TEST_F(WindowTest, ResetTheMouseRefusesInPartIsSaid) {
    Connect();
    // A fault set in the mouse makes part of the reset fail. The result is exactly one Str451
    // notice, and the link stays up.
    mouse.Faults().refuseCommandNumber = 20;
    Window().Btn_Reset_0Click();
    EXPECT_EQ(prompt.messages, (std::vector<QString>{T(1, "Str451")}));
    EXPECT_TRUE(Window().Link().Connected());

    // With the faults cleared and the clock advanced, a second reset gives no notice.
    mouse.Faults() = {};
    prompt.messages.clear();
    clock.now += 5'000'000;
    Window().Btn_Reset_0Click();
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(WindowTest, ResetWithoutMouseOnlyAnswers) {
    // Without a mouse the reset only answers Str022, and the mouse log stays empty.
    Window().Btn_Reset_0Click();
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], T(1, "Str022"));
    EXPECT_TRUE(mouse.Log().empty());
}

TEST_F(WindowTest, MouseOfAnotherStorageKindIsNotRead) {
    // Layout C with flash storage bits in byte 6 and storage byte 0x80. The build's I2C image does
    // not fit, so the macro memory is never read, Str102 is shown and the lost view is entered.
    mouse.Options().layout = device::Layout::C;
    mouse.Parameter()[6] |= 0xC0;  // Flash macro storage
    mouse.Options().storageByte = 0x80;
    Tick();
    // The build's image is I2C: the mouse does not fit, nothing is read.
    EXPECT_EQ(Commands(0x09), 0);
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_EQ(prompt.messages.back(), T(1, "Str102"));
    EXPECT_TRUE(Window().State().deviceLostView);
}

// The shipped layout of language 1 with some keys given again (the later line wins).
res::LayoutRead Org1With(const std::string& extra) {
    // The shipped layout file as raw bytes.
    const auto bytes = res::Get("org1");
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The line break comes before the extra keys, so the first extra key starts its own line even
    // if the file has no final line break.
    text += "\r\n" + extra;
    // Parsed and read with the language layout keys, just as a shipped layout is.
    const res::IniText ini = res::ParseLayoutText(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return res::ReadLayout(ini, "org1", res::LanguageLayoutKeys());
}

struct LayoutCase {
    const char* name;
    const char* extra;
    const char* control;
    QRect expected;  // an empty size means: compare the position only
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutKeyTest : public WindowTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutKeyTest, PlacesTheControl) {
    const LayoutCase& c = GetParam();
    ASSERT_TRUE(Window().ApplyLayout(Org1With(c.extra))) << Window().LayoutError().toStdString();
    const QRect got = Window().Control(c.control)->geometry();
    // For a case with a zero size, only the top-left corner is compared.
    if (c.expected.size().isEmpty()) {
        EXPECT_EQ(got.topLeft(), c.expected.topLeft());
    } else {
        EXPECT_EQ(got, c.expected);
    }
}

// Bar2 pictures are 19 x 11.
const LayoutCase kLayoutCases[] = {
    {"InsetsNarrowTheLabel", "Btn_Space_F=12\r\nBtn_Space_B=12\r\nBtn_B1_X=50\r\nBtn_B1_Y=497",
     "Btn_Main_1", QRect(62, 497, 103, 36)},
    {"InsetsLeaveThePicture", "Btn_Space_F=12\r\nBtn_Space_B=12\r\nBtn_B1_X=50\r\nBtn_B1_Y=497",
     "Img_Main_3", QRect(50, 497, 127, 36)},
    {"DpiColumnGrowsUpward", "DPI_Orientation=0\r\nDPI1_Steps_X=100\r\nDPI1_Steps_Y=300",
     "Img_DPI1_12", QRect(100, 300 - 11 * 11, 19, 11)},
    {"DpiRow", "DPI_Orientation=1\r\nDPI1_Steps_X=100\r\nDPI1_Steps_Y=300", "Img_DPI1_3",
     QRect(138, 300, 19, 11)},
    {"InsertDelayLabels", "InsertDelayEdit_X=136\r\nInsertDelayEdit_Y=65", "lbl_Delay",
     QRect(62, 67, 0, 0)},
    {"InsertDelayUnit", "InsertDelayEdit_X=136\r\nInsertDelayEdit_Y=65", "lbl_s_A",
     QRect(180, 67, 0, 0)},
    {"ReportRateLabelOffset", "Rep2_X=300\r\nRep2_Y=50", "lbl_Rep2", QRect(296, 48, 0, 0)},
    {"DisableRectangle", "Disable_X=10\r\nDisable_Y=20\r\nDisable_H=30\r\nDisable_W=40", "Disable",
     QRect(10, 20, 40, 30)},
};

// The expected rectangles follow from the keys. Inset spaces of 12 move the label from X=50 to 62,
// while the picture keeps X=50 and is 103 + 12 + 12 = 127 wide. Orientation 0 puts step 12 eleven
// 11-pixel steps above Y=300, at 179. Orientation 1 puts step 3 at 100 + 2 * 19 = 138. The delay
// labels sit 74 left of and 44 right of the edit, 2 lower. The report rate label sits at (-4, -2)
// from its picture.
INSTANTIATE_TEST_SUITE_P(Org1, LayoutKeyTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WindowTest, DpiStripsKeepTheirPlaceForAnUnknownOrientation) {
    // Orientation 2 is neither 0 nor 1: the step pictures keep their place, but the DPI label
    // still takes DPI2_X and DPI2_Y.
    const QRect before = Window().Control("Img_DPI2_7")->geometry();
    ASSERT_TRUE(Window().ApplyLayout(
        Org1With("DPI_Orientation=2\r\nDPI2_Steps_X=5\r\nDPI2_Steps_Y=5\r\nDPI2_X=7\r\nDPI2_Y=8")));
    EXPECT_EQ(Window().Control("Img_DPI2_7")->geometry(), before);
    EXPECT_EQ(Window().Control("lbl_DPI2")->pos(), QPoint(7, 8));
}

TEST_F(WindowTest, HiddenPairNeedsNoPosition) {
    // Enable=2 hides the Reset pair in all five copies. Its blank X and Y are then not read, so
    // the layout still applies.
    const std::string hidden = "Btn_A3_Enable=2\r\nBtn_A3_X=\r\nBtn_A3_Y=";
    ASSERT_TRUE(Window().ApplyLayout(Org1With(hidden))) << Window().LayoutError().toStdString();
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(Shown(("Img_Reset_" + std::to_string(n)).c_str()));
        EXPECT_FALSE(Shown(("Btn_Reset_" + std::to_string(n)).c_str()));
    }
}

TEST_F(WindowTest, BadValueStopsTheLayoutAndKeepsWhatWasApplied) {
    TForm1& w = Window();
    const QPoint exit = w.Control("Img_Exit_1")->pos();
    const int resetTop = w.Control("Img_Reset_3")->y();
    const QString caption = Caption("Btn_Main_1");
    // Keys apply in file order, and the first bad value stops the layout with an error naming that
    // value.
    EXPECT_FALSE(w.ApplyLayout(Org1With("Size_A=15\r\nBtn_A3_X=12\r\nBtn_A3_Y=1x")));
    EXPECT_EQ(w.LayoutError(), "'1x' is not a valid integer value");
    EXPECT_EQ(w.Control("Btn_Reset_1")->font().pointSize(), 15);       // before the fault
    EXPECT_EQ(w.Control("Img_Reset_3")->pos(), QPoint(12, resetTop));  // the _X before its _Y
    EXPECT_EQ(w.Control("Img_Exit_1")->pos(), exit);                   // after it
    // The caption is unchanged after the failed layout.
    EXPECT_EQ(Caption("Btn_Main_1"), caption);
}

// The window really moving is checked on the X server by the smoke test.
TEST_F(WindowTest, PressOnTheBackgroundClosesMenusAndLeavesTheBusyPopupInPlace) {
    TForm1& w = Window();
    w.Control("Pnl_MseKey")->show();
    QWidget* base = w.Control("Img_Base_1");
    // All three events share the local point. The global position goes from (110, 110) to (160,
    // 130), a drag of (50, 20).
    const QPointF local(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(110, 110), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, local, QPointF(160, 130), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(160, 130), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    // A press on the background closes the open Pnl_MseKey menu.
    w.LabelPress(base, &press);
    EXPECT_FALSE(Shown("Pnl_MseKey"));
    w.LabelMove(base, &move);
    w.LabelRelease(base, &release);
    // The busy pop-up stays where the window was at start-up.
    const QPoint busy = w.Busy()->pos();
    w.LabelMove(base, &move);
    EXPECT_EQ(w.Busy()->pos(), busy);
}

TEST_F(WindowTest, ExitDropsTheHandlesWithoutWriting) {
    Connect();
    Window().Btn_Exit_0Click();
    EXPECT_FALSE(Window().Link().Connected());
    // The mouse log must be empty after Exit: no command reaches the mouse.
    EXPECT_TRUE(mouse.Log().empty());
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(WindowTest, WebButtonOpensTheAddressOfTheLayout) {
    UrlCatcher catcher;
    // fromUserInput gives an address without a scheme one, which supplies the scheme to register
    // the catcher for.
    const QUrl url = QUrl::fromUserInput(Window().WebAddress());
    // The catcher takes the scheme, so the click opens nothing outside the test. It is
    // unregistered before the checks.
    QDesktopServices::setUrlHandler(url.scheme(), &catcher, "Open");
    Window().Btn_Web_0Click();
    QDesktopServices::unsetUrlHandler(url.scheme());
    EXPECT_EQ(catcher.url, url);
    // After the click, all five web copies show WebS_02.
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Picture("Img_Web_" + QString::number(n)), "WebS_02");
}

}  // namespace
}  // namespace kelv::app

#include "window_test.moc"
