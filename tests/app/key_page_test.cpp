// The key page in the window: menus, assignments, the combination dialog and the macro list,
// on the virtual mouse, with what reached it read from its report log.
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

#include "app/pages/combination_dialog.h"
#include "window_fixture.h"

namespace kelv::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives the key page of the window against the virtual mouse and checks, from the mouse's report
// log and profile memory, what each menu choice, dialog and macro pick sent. The fixture's helpers
// call the window's own label click, enter and leave handlers on named controls, and Menu pairs a
// button click with pointing at a category. ProfilePieces filters the log down to profile-section
// piece writes, and Slot reads a button's four bytes back from the mouse's profile. Every test
// calls Connect before acting, and ChipTypeOneTest reruns the fixture on a mouse built with chip
// type 1.
class KeyPageTest : public test::WindowTest {
  protected:
    explicit KeyPageTest(device::VirtualMouseOptions options = {}) : WindowTest(options) {
        // Language 3 gives the English captions that the caption checks below compare against.
        services.language = 3;  // English captions
    }

    QWidget* W(const QString& name) { return Window().Control(name); }
    // Calls the window's label click handler directly, as a click on that control would reach it.
    void Click(const QString& name) { Window().LabelClick(W(name)); }
    void Enter(const QString& name) { Window().LabelEnter(W(name)); }
    void Leave(const QString& name) { Window().LabelLeave(W(name)); }
    // Opens the menu of button k and points at a category.
    void Menu(int k, const QString& category) {
        Click("Key" + QString::number(k));
        Enter(category);
    }

    // Profile-section piece writes as the mouse received them: offset, then the four bytes.
    std::vector<Bytes> ProfilePieces() {
        std::vector<Bytes> pieces;
        for (const auto& e : mouse.Log()) {
            // A set report starting 0x40, 0x05, 1 counts as a profile-section piece write; byte 3
            // is the offset and bytes 4 to 7 the slot data, so Middle Key on button 3 shows as {8,
            // 01 04 00 00}.
            if (!e.get && e.request[0] == 0x40 && e.request[1] == 0x05 && e.request[2] == 1)
                pieces.push_back(
                    {e.request[3], e.request[4], e.request[5], e.request[6], e.request[7]});
        }
        return pieces;
    }
    Bytes Slot(int p, int k) {
        // Profiles lie 48 bytes apart and slots 4 bytes apart: profile 1, button 3 reads bytes 8
        // to 11, and profile 2, button 6 starts at 48 + 20 = 68.
        const auto at = static_cast<std::size_t>(48 * (p - 1) + 4 * (k - 1));
        return {mouse.Profile()[at], mouse.Profile()[at + 1], mouse.Profile()[at + 2],
                mouse.Profile()[at + 3]};
    }
    bool Highlighted(const QString& item) {
        // All three must hold: background filling on, a teal window colour and white text.
        return W(item)->autoFillBackground() &&
               W(item)->palette().color(QPalette::Window) == QColor(0, 128, 128) &&
               W(item)->palette().color(QPalette::WindowText) == QColor(Qt::white);
    }
    TForm2* Dialog() { return Window().KeyPage().CombinationDialog(); }
};

TEST_F(KeyPageTest, TheTypicalEventEndToEnd) {
    Connect();
    Click("Key3");
    ASSERT_TRUE(Shown("Pnl_Main"));
    // Key3 lies near the right edge in this layout: the menu opens left of its centre, and the
    // submenus open to the left of the menu.
    const QRect key = W("Key3")->geometry();
    // Guards the premise of this test: opened to the right, the 190-wide menu would reach past
    // 800, so it must open to the left of the key's centre.
    ASSERT_GE(key.x() + key.width() + 190, 800);
    EXPECT_EQ(W("Pnl_Main")->pos(),
              QPoint(key.x() + key.width() / 2 - 190, key.y() + key.height() / 2));
    Enter("Key_Standard");
    EXPECT_TRUE(Highlighted("Key_Standard"));
    ASSERT_TRUE(Shown("Pnl_MseKey"));
    const QRect menu = W("Pnl_Main")->geometry();
    // The submenu sits flush against the menu's left side, its top level with the category item it
    // belongs to.
    EXPECT_EQ(W("Pnl_MseKey")->pos(),
              QPoint(menu.x() - W("Pnl_MseKey")->width(), menu.y() + W("Key_Standard")->y()));
    Leave("Key_Standard");
    EXPECT_FALSE(Highlighted("Key_Standard"));

    bool busyDuringWrite = false;
    // The write path sleeps on the fake clock, so each sleep samples the busy pop-up mid-write;
    // the or keeps it true if it was seen at any sleep.
    clock.onSleep = [&] { busyDuringWrite |= Window().Busy()->isVisible(); };
    Click("Key_Middle");
    EXPECT_TRUE(busyDuringWrite);
    EXPECT_FALSE(Window().Busy()->isVisible());
    for (const char* m : {"Pnl_Main", "Pnl_MseKey", "Pnl_Special", "LB_Name"})
        EXPECT_FALSE(Shown(m));
    EXPECT_EQ(Caption("Key3"), "Middle Key");
    EXPECT_EQ(ProfilePieces(), (std::vector<Bytes>{{8, 0x01, 0x04, 0x00, 0x00}}));
    ASSERT_EQ(mouse.Log().size(), 1u);
    EXPECT_EQ(mouse.Log()[0].request,
              (device::Report{0x40, 0x05, 0x01, 0x08, 0x01, 0x04, 0x00, 0x00}));
    EXPECT_EQ(Slot(1, 3), (Bytes{0x01, 0x04, 0x00, 0x00}));
    // ProfileCode counts from zero: index 0, 2 is profile 1, button 3, the slot written above.
    EXPECT_EQ(Window().Image().ProfileCode(0, 2), "01040000");
}

TEST_F(KeyPageTest, TheSwitchKeyIsMirroredAndLocksTheSwitchPage) {
    Connect();
    Menu(6, "Key_Special");
    ASSERT_TRUE(W("Key_Profile")->isEnabled());
    Click("Key_Profile");
    // The switch key is written to button 6 in all three profiles, at offsets 20, 68 and 116, that
    // is 20 + 48 per profile.
    EXPECT_EQ(ProfilePieces(),
              (std::vector<Bytes>{{20, 0x07, 0, 0, 0}, {68, 0x07, 0, 0, 0}, {116, 0x07, 0, 0, 0}}));
    Window().PageSwitch(Page::Switch);
    ASSERT_EQ(Window().State().currentPage, Page::Switch);
    EXPECT_EQ(Caption("Key6"), "KB Switch Key");
    // On the Switch page the switch key's caption is disabled, and another button's menu cannot
    // take the switch function a second time.
    EXPECT_FALSE(W("Key6")->isEnabled());
    EXPECT_TRUE(W("Key2")->isEnabled());
    Menu(2, "Key_Special");
    EXPECT_FALSE(W("Key_Profile")->isEnabled());
    // Back on Main the switch key comes off all three profiles again.
    Window().PageSwitch(Page::Main);
    mouse.ClearLog();
    Menu(6, "Key_Standard");
    Click("Key_Right");
    EXPECT_EQ(ProfilePieces(),
              (std::vector<Bytes>{
                  {20, 0x01, 0x02, 0, 0}, {68, 0x01, 0x02, 0, 0}, {116, 0x01, 0x02, 0, 0}}));
}

TEST_F(KeyPageTest, TheLastLeftButtonKeepsItsFunction) {
    Connect();
    Menu(1, "Key_Standard");
    // Giving button 1 the Right function would leave no left button, so the caption stays Left
    // Key; the Assembly pick after it is ignored too and no write is sent.
    Click("Key_Right");
    EXPECT_EQ(Caption("Key1"), "Left Key");
    Click("Key1");
    Click("Key_Assembly");
    EXPECT_FALSE(Shown("Pnl_Main"));
    EXPECT_TRUE(Dialog() == nullptr || Dialog()->isHidden());
    EXPECT_TRUE(ProfilePieces().empty());
}

TEST_F(KeyPageTest, CombinationDialogBuildsTheCodeForTheButtonSelectedAtConfirm) {
    Connect();
    Click("Key3");
    Click("Key_Assembly");
    ASSERT_NE(Dialog(), nullptr);
    TForm2& d = *Dialog();
    ASSERT_TRUE(d.isVisible());
    // The dialog has a fixed 354 by 179 size and sits centred on the main window, 40 pixels below
    // centre.
    EXPECT_EQ(d.size(), QSize(354, 179));
    const QRect main = Window().geometry();
    EXPECT_EQ(d.pos(), QPoint(main.x() + (main.width() - 354) / 2,
                              main.y() + (main.height() - 179) / 2 + 40));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(qobject_cast<QLabel*>(d.Control("lbl_Assembly"))->text(), "Assembly Key");
    EXPECT_EQ(qobject_cast<QLabel*>(d.Control("IB_Cancel"))->text(), "Clear");

    auto* edit = qobject_cast<QLineEdit*>(d.Control("Edt_Assembly"));
    auto press = [&](std::uint32_t keysym, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The key code is left unknown and only the native keysym is set, the value the
        // combination box reads, so 0x61 stands for a.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, mods, 0, keysym, 0);
        QCoreApplication::sendEvent(edit, &event);
    };
    qobject_cast<QCheckBox*>(d.Control("CB_Ctrl"))->click();
    qobject_cast<QCheckBox*>(d.Control("CB_Shift"))->click();
    press(0x61);                       // a
    press(0x62, Qt::ControlModifier);  // swallowed
    EXPECT_EQ(edit->text(), "Ctrl+Shift+A");
    d.LabelEnter(d.Control("IB_Confirm"));
    EXPECT_FALSE(d.Control("Img_Confirm")->isHidden());

    // Not modal: another caption is clicked before Confirm.
    Click("Key7");
    Window().HideAllMenu();
    d.LabelClick(d.Control("IB_Confirm"));
    EXPECT_TRUE(d.isHidden());
    EXPECT_EQ(Caption("Key7"), "Ctrl+Shift+A");
    EXPECT_EQ(ProfilePieces(), (std::vector<Bytes>{{24, 0x02, 0x03, 0x04, 0x00}}));

    // "Macro" opens the same dialog, from its initial state.
    Click("Key4");
    Click("Key_Macro");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(edit->text(), "");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(d.Control("CB_Ctrl"))->isChecked());
    // Close hides the dialog without writing, so the single piece from Confirm stays the only one.
    d.LabelClick(d.Control("IB_Close"));
    EXPECT_TRUE(d.isHidden());
    EXPECT_EQ(ProfilePieces().size(), 1u);
}

TEST_F(KeyPageTest, MacroListOpensOnlyWithMacrosAndAssignsTheMacroAddress) {
    Connect();
    auto* list = qobject_cast<QListWidget*>(W("LB_Name"));
    ASSERT_GT(list->count(), 0) << "the default image holds a macro";
    Menu(5, "Key_Media");
    ASSERT_TRUE(Shown("Pnl_Media"));
    Enter("Key_Macro");
    EXPECT_TRUE(Shown("LB_Name"));
    EXPECT_FALSE(Shown("Pnl_Media"));
    EXPECT_EQ(list->sizeHintForRow(0), 20);
    // A macro slot holds 0x10 and then the macro's 16-bit address, high byte first; button 5 sits
    // at offset 16.
    const std::uint16_t address = Window().PageContext().Store().MacroAddress(0);
    emit list->clicked(list->model()->index(0, 0));
    EXPECT_FALSE(Shown("LB_Name"));
    EXPECT_EQ(Caption("Key5"), list->item(0)->text());
    EXPECT_EQ(ProfilePieces(),
              (std::vector<Bytes>{{16, 0x10, static_cast<std::uint8_t>(address >> 8),
                                   static_cast<std::uint8_t>(address), 0}}));

    // Without a macro, pointing at "Macro" opens nothing and closes the other submenus.
    list->clear();
    // Both the list widget and the store are emptied, so no macro is left in either.
    Window().PageContext().Store().Clear();
    Menu(5, "Key_Media");
    Enter("Key_Macro");
    EXPECT_FALSE(Shown("LB_Name"));
    EXPECT_FALSE(Shown("Pnl_Media"));
    EXPECT_TRUE(Shown("Pnl_Main"));
}

TEST_F(KeyPageTest, MenusTurnAtTheWindowEdges) {
    Connect();
    // Puts the key where the menu cannot open right or downwards.
    W("Key12")->move(650, 500);  // as a layout near the bottom-right corner would place it
    Click("Key12");
    const QRect key = W("Key12")->geometry();
    const QRect menu = W("Pnl_Main")->geometry();
    // The menu turns both ways: its bottom-right corner lands on the key's centre.
    EXPECT_EQ(menu.topLeft(), QPoint(key.x() + key.width() / 2 - menu.width(),
                                     key.y() + key.height() / 2 - menu.height()));
    Enter("Key_Special");
    const QRect special = W("Pnl_Special")->geometry();
    const QRect item = W("Key_Special")->geometry();
    EXPECT_EQ(special.x(), menu.x() - special.width());
    // Turned upwards, the submenu's bottom lines up with the bottom of the category item.
    EXPECT_EQ(special.bottom(), menu.y() + item.bottom());
    Enter("Key_Fire");
    EXPECT_TRUE(Shown("Pnl_FireKey"));
    EXPECT_TRUE(Shown("Pnl_Special"));
    EXPECT_EQ(W("Pnl_FireKey")->x(), special.x() - W("Pnl_FireKey")->width());
    Enter("Key_CPI");
    // Pointing at a sibling item closes the open fire submenu, and pointing at a main-menu item
    // closes Special.
    EXPECT_FALSE(Shown("Pnl_FireKey"));
    Enter("Key_Assembly");
    EXPECT_FALSE(Shown("Pnl_Special"));
    // A click on the page background closes every menu.
    Click("Img_Base_1");
    EXPECT_FALSE(Shown("Pnl_Main"));
}

TEST_F(KeyPageTest, MouseVanishingDuringASlotWriteFallsBackToTheNoDeviceView) {
    Connect();
    Menu(6, "Key_Special");
    // Unplugs at the first sleep, that is during the first of the three slot writes; the later
    // writes find no mouse.
    clock.onSleep = [this] {
        if (mouse.Present()) mouse.Unplug();
    };
    Click("Key_Profile");  // three slot writes; the mouse is gone after the first
    clock.onSleep = nullptr;
    // The window's image keeps the switch key in all three profiles even though the mouse took at
    // most the first write.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(Window().Image().ProfileCode(p, 5), "07000000");
    // The presence check runs on the tick and turns the window to the no-device view.
    Tick();
    EXPECT_TRUE(Window().State().deviceLostView);
    EXPECT_FALSE(Window().Link().Connected());
    EXPECT_TRUE(Shown("Disable"));
    EXPECT_EQ(Window().Image().ProfileCode(0, 5), "07000000");
}

// A write the mouse refuses while it stays plugged in is said, once for all the writes of one
// click; the next click that is refused is said again. A mouse that left is not refusing: that
// is the presence timer's notice.
TEST_F(KeyPageTest, ARefusedSlotWriteIsSaidOncePerClick) {
    const QString refused = test::T(3, "Str451");
    const auto said = [&] {
        return std::count(prompt.messages.begin(), prompt.messages.end(), refused);
    };
    Connect();
    mouse.Faults().refusedCommands = {0x05};
    Menu(6, "Key_Special");
    Click("Key_Profile");  // three slot writes, all refused
    EXPECT_EQ(ProfilePieces().size(), 3u);
    // Three refused writes from one click give a single message.
    EXPECT_EQ(said(), 1);
    clock.now += 5'000'000;
    Menu(3, "Key_Standard");
    Click("Key_Middle");
    EXPECT_EQ(said(), 2);
    // A refusal does not drop the link; only a mouse that leaves does.
    EXPECT_TRUE(Window().Link().Connected());

    mouse.Faults() = {};
    prompt.messages.clear();
    clock.now += 5'000'000;
    Menu(3, "Key_Standard");
    Click("Key_Right");
    EXPECT_EQ(said(), 0) << "taken";
    Menu(3, "Key_Standard");
    // Unplugged after the menu opens, so the click's write finds no mouse; that case is left to
    // the presence timer, not the refusal message.
    mouse.Unplug();
    Click("Key_Middle");
    EXPECT_EQ(said(), 0) << "the mouse left";
}

// Options that differ from the defaults only in chip type.
device::VirtualMouseOptions ChipType(std::uint8_t chipType) {
    device::VirtualMouseOptions options;
    options.chipType = chipType;
    return options;
}

class ChipTypeOneTest : public KeyPageTest {
  protected:
    ChipTypeOneTest() : KeyPageTest(ChipType(1)) {}
};

TEST_F(ChipTypeOneTest, TheMacroItemIsCutOff) {
    Connect();
    Click("Key3");
    // With chip type 1 the main menu is cut to 146 pixels, so the Macro item lies below its
    // visible edge while Assembly still fits.
    EXPECT_EQ(W("Pnl_Main")->height(), 146);
    EXPECT_GT(W("Key_Macro")->geometry().bottom(), W("Pnl_Main")->height());
    EXPECT_LE(W("Key_Assembly")->geometry().bottom(), W("Pnl_Main")->height());
}

}  // namespace
}  // namespace kelv::app
