// The window by keyboard alone and as assistive technology sees it, on the offscreen platform
// with the virtual mouse: Tab order, menus, bars, choices, dialogs and the names of every
// control in each language; what reached the mouse read from its report log.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <set>

#include "app/focus_keys.h"
#include "app/pages/combination_dialog.h"
#include "app/pages/macro_name_dialog.h"
#include "window_fixture.h"

namespace kelv::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

class KeyboardTest : public test::WindowTest {
  protected:
    KeyboardTest() { services.language = 3; }

    QWidget* W(const QString& name) { return Window().Control(name); }
    FocusKeys& Keys() { return Window().Keys(); }
    // The offscreen platform activates the busy pop-up that every write shows; a desktop does
    // not, as the pop-up takes no focus.
    void Settle() {
        const QWidget* active = QApplication::activeWindow();
        if (!active || active == Window().Busy()) QApplication::setActiveWindow(&Window());
    }
    QString Focused() {
        Settle();
        const QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }

    void Start() {
        Connect();
        Window().show();
        QApplication::setActiveWindow(&Window());
    }
    // A key as the keyboard gives it: to the focused widget, or to the active window.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Settle();
        QWidget* to = QApplication::focusWidget();
        if (!to) to = QApplication::activeWindow() ? QApplication::activeWindow() : &Window();
        QTest::keyClick(to, static_cast<Qt::Key>(key), mods);
    }
    // A key with its X keysym, as the combination box reads it.
    void NativeKey(int key, std::uint32_t keysym) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, 0, keysym, 0);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    void Focus(const QString& name) {
        Keys().Strips();
        QWidget* w = name.startsWith("Strip_") ? Window().findChild<QWidget*>(name) : W(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        w->setFocus();
    }
    // Tab from the first control round to it again: the names in order.
    QStringList TabRound() {
        QStringList seen;
        Key(Qt::Key_Tab);
        const QString first = Focused();
        do {
            seen << Focused();
            Key(Qt::Key_Tab);
        } while (Focused() != first && seen.size() < 200);
        return seen;
    }
    std::vector<Bytes> ProfilePieces() {
        std::vector<Bytes> pieces;
        for (const auto& e : mouse.Log()) {
            if (!e.get && e.request[0] == 0x40 && e.request[1] == 0x05 && e.request[2] == 1)
                pieces.push_back(
                    {e.request[3], e.request[4], e.request[5], e.request[6], e.request[7]});
        }
        return pieces;
    }
    QAccessibleInterface* Access(const QString& name) {
        Keys().Strips();
        QWidget* w = name.startsWith("Strip_") ? Window().findChild<QWidget*>(name) : W(name);
        return QAccessible::queryAccessibleInterface(w);
    }
    QString AccessibleName(const QString& name) { return Access(name)->text(QAccessible::Name); }
};

TEST_F(KeyboardTest, TabGoesThroughTheShownPageInReadingOrderAndBack) {
    Start();
    Window().PageSwitch(Page::Advanced);
    const QStringList round = TabRound();
    // The full layout: the language row on top, then the page, then the page tabs below it.
    ASSERT_GE(round.size(), 20);
    EXPECT_EQ(round.mid(0, 5).join(' ').toStdString(),
              "Btn_Lang1_2 Btn_Lang2_2 Btn_Lang3_2 Btn_Reset_2 Btn_Exit_2");
    // The DPI levels column by column before the report rate to their right.
    EXPECT_LT(round.indexOf("Strip_DPI8"), round.indexOf("Strip_AIMDPI"));
    EXPECT_LT(round.indexOf("Strip_AIMDPI"), round.indexOf("lbl_Rep1"));
    EXPECT_LT(round.indexOf("lbl_Fire3Continue"), round.indexOf("Btn_Main_2"));
    EXPECT_EQ(round.back(), "Btn_Web_2");
    // Once each, and nothing of the hidden pages.
    EXPECT_EQ(static_cast<std::size_t>(round.size()),
              std::set<QString>(round.begin(), round.end()).size());
    for (const QString& name : round)
        EXPECT_TRUE(name.endsWith("_2") || !name.startsWith("Btn_")) << name.toStdString();

    QStringList back;
    for (int i = 0; i < round.size(); ++i) {
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        back.prepend(Focused());
    }
    EXPECT_EQ(back.join(' ').toStdString(), round.join(' ').toStdString());
}

TEST_F(KeyboardTest, CoveredAndOffPageControlsAreLeftOut) {
    Start();
    // A DPI level not in use: its steps and colour take no clicks, so no keys either.
    EXPECT_FALSE(W("Img_DPI8_1")->isEnabled());
    Window().PageSwitch(Page::Advanced);
    QStringList round = TabRound();
    EXPECT_TRUE(round.contains("lbl_DPI8"));
    EXPECT_FALSE(round.contains("Strip_DPI8"));
    // The page blockers of a long transfer take the keys as they take the clicks.
    Window().BlockAllPages();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Space);
    EXPECT_TRUE(mouse.Log().empty());
    Window().UnblockAllPages();
    // Without the mouse the key cover lies over the captions.
    mouse.Unplug();
    Tick();
    round = TabRound();
    EXPECT_FALSE(round.contains("Key1"));
    EXPECT_TRUE(round.contains("Btn_Main_1"));
}

TEST_F(KeyboardTest, AFunctionThroughTheMenusByKeys) {
    Start();
    Focus("Key3");
    Key(Qt::Key_Return);
    ASSERT_TRUE(W("Pnl_Main")->isVisible());
    EXPECT_EQ(Focused(), "Key_Standard");
    EXPECT_TRUE(W("Pnl_MseKey")->isVisible()) << "pointing at a category opens its menu";
    Key(Qt::Key_Right);
    EXPECT_EQ(Focused(), "Key_Left");
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Focused(), "Key_Middle");
    Key(Qt::Key_Up);
    Key(Qt::Key_Down);
    mouse.ClearLog();
    Key(Qt::Key_Space);
    EXPECT_EQ(ProfilePieces(), (std::vector<Bytes>{{8, 0x01, 0x04, 0x00, 0x00}}));
    EXPECT_FALSE(W("Pnl_Main")->isVisible());
    EXPECT_EQ(Focused(), "Key3");
    EXPECT_EQ(AccessibleName("Key3"), "Button 3: Middle Key");
}

TEST_F(KeyboardTest, EscapeClosesOneMenuAtATime) {
    Start();
    Focus("Key3");
    Key(Qt::Key_Enter);
    Key(Qt::Key_Down);  // Special Key
    EXPECT_EQ(Focused(), "Key_Special");
    Key(Qt::Key_Right);
    EXPECT_EQ(Focused(), "Key_Fire");
    Key(Qt::Key_Right);
    EXPECT_EQ(Focused(), "Key_Fire1");
    Key(Qt::Key_Escape);
    EXPECT_EQ(Focused(), "Key_Fire");
    EXPECT_FALSE(W("Pnl_FireKey")->isVisible());
    Key(Qt::Key_Left);
    EXPECT_EQ(Focused(), "Key_Special");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(W("Pnl_Main")->isVisible());
    EXPECT_FALSE(W("Pnl_Special")->isVisible());
    EXPECT_EQ(Focused(), "Key3");
    EXPECT_TRUE(mouse.Log().empty());
}

TEST_F(KeyboardTest, AMacroFromItsListInTheMenu) {
    Start();
    Focus("Key3");
    Key(Qt::Key_Return);
    Key(Qt::Key_End);
    EXPECT_EQ(Focused(), "Key_Macro");
    Key(Qt::Key_Right);
    ASSERT_EQ(Focused(), "LB_Name");
    Key(Qt::Key_Down);
    EXPECT_EQ(qobject_cast<QListWidget*>(W("LB_Name"))->currentRow(), 1);
    mouse.ClearLog();
    Key(Qt::Key_Return);
    ASSERT_EQ(ProfilePieces().size(), 1u);
    EXPECT_EQ(ProfilePieces()[0][1], 0x10) << "a macro code";
    EXPECT_EQ(Focused(), "Key3");
}

TEST_F(KeyboardTest, ACombinationThroughTheDialogByKeys) {
    Start();
    Focus("Key3");
    Key(Qt::Key_Return);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);  // User-defined, above Macro
    ASSERT_EQ(Focused(), "Key_Assembly");
    Key(Qt::Key_Return);
    TForm2* dialog = Window().KeyPage().CombinationDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QApplication::setActiveWindow(dialog);
    EXPECT_EQ(Focused(), "Edt_Assembly");
    // Tab, Enter and Escape are keys of the combination in the box.
    NativeKey(Qt::Key_Escape, 0xff1b);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->State().Text(), "Esc");
    NativeKey(Qt::Key_A, 0x61);
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Focused(), "CB_Ctrl");
    Key(Qt::Key_Space);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dialog->Control("CB_Ctrl"))->isChecked());
    EXPECT_EQ(Focused(), "CB_Ctrl") << "a box toggled by keyboard keeps the focus";
    mouse.ClearLog();
    Key(Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ProfilePieces(), (std::vector<Bytes>{{8, 0x02, 0x01, 0x29, 0x04}}));
}

TEST_F(KeyboardTest, DialogsConfirmWithEnterAndCloseWithEscape) {
    Start();
    Window().PageSwitch(Page::Macro);
    Window().MacroPage().LB_MacroNameClick(0);
    Focus("Btn_NewName");
    Key(Qt::Key_Space);
    TForm3* names = Window().MacroPage().NameDialog();
    ASSERT_NE(names, nullptr);
    QApplication::setActiveWindow(names);
    EXPECT_EQ(Focused(), "Edt_MacroName");
    QTest::keyClicks(names->Control("Edt_MacroName"), "Jump");
    Key(Qt::Key_Return);
    EXPECT_FALSE(names->isVisible());
    EXPECT_EQ(qobject_cast<QListWidget*>(W("LB_MacroName"))->item(0)->text(), "Jump");

    Window().MacroPage().Btn_NewNameClick();
    QApplication::setActiveWindow(names);
    QTest::keyClicks(names->Control("Edt_MacroName"), "Never");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(names->isVisible());
    EXPECT_EQ(qobject_cast<QListWidget*>(W("LB_MacroName"))->item(0)->text(), "Jump");
    // The text buttons by Tab: Cancel empties the field and leaves the dialog open.
    Window().MacroPage().Btn_NewNameClick();
    QApplication::setActiveWindow(names);
    QTest::keyClicks(names->Control("Edt_MacroName"), "Xy");
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "IB_Cancel");
    Key(Qt::Key_Return);
    EXPECT_TRUE(names->isVisible());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(names->Control("Edt_MacroName"))->text().isEmpty());
}

TEST_F(KeyboardTest, BarsMoveByArrowsAsClicksOnTheirSteps) {
    Start();
    Window().PageSwitch(Page::Advanced);
    Focus("Strip_DPI2");
    QWidget* bar = QApplication::focusWidget();
    const int before = Keys().Value(bar);
    ASSERT_EQ(before, 6);  // 1200 DPI
    mouse.ClearLog();
    Key(Qt::Key_Right);
    EXPECT_EQ(Keys().Value(bar), 7);
    EXPECT_EQ(mouse.Parameter()[39], 0x63) << "1600 DPI";
    EXPECT_EQ(AccessibleName("Strip_DPI2"), "DPI level 2: 1600 DPI");
    Key(Qt::Key_Home);
    EXPECT_EQ(Keys().Value(bar), 1);
    Key(Qt::Key_Left);  // no step below the first
    EXPECT_EQ(Keys().Value(bar), 1);
    Key(Qt::Key_End);
    EXPECT_EQ(Keys().Value(bar), 12);
    // Assistive technology sets the same value through the bar's value.
    QAccessibleValueInterface* value = Access("Strip_DPI2")->valueInterface();
    ASSERT_NE(value, nullptr);
    value->setCurrentValue(7);
    EXPECT_EQ(mouse.Parameter()[39], 0x63);
    EXPECT_EQ(value->currentValue().toInt(), 7);
    EXPECT_EQ(value->maximumValue().toInt(), 12);
}

TEST_F(KeyboardTest, ChoicesAndChecksBySpaceAndEnter) {
    Start();
    Window().PageSwitch(Page::Advanced);
    Focus("lbl_Fire1Continue");
    QAccessibleInterface* box = Access("lbl_Fire1Continue");
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    const bool on = box->state().checked;
    Key(Qt::Key_Space);
    EXPECT_NE(box->state().checked, on);
    EXPECT_EQ(qobject_cast<QCheckBox*>(W("cb_Fire1Continue"))->isChecked(), !on);

    Focus("lbl_Rep1");
    Key(Qt::Key_Return);
    EXPECT_TRUE(Access("lbl_Rep1")->state().checked);
    EXPECT_FALSE(Access("lbl_Rep4")->state().checked);
    EXPECT_EQ(AccessibleName("lbl_Rep1"), "Report Rate: 125 Hz");

    // A page tab: the new page's copy of the bar keeps the focus.
    Focus("Btn_Breath_2");
    Key(Qt::Key_Space);
    EXPECT_EQ(Window().State().currentPage, Page::Breathing);
    EXPECT_EQ(Focused(), "Btn_Breath_3");
    EXPECT_TRUE(Access("Btn_Breath_3")->state().selected);
    EXPECT_EQ(Access("Btn_Breath_3")->role(), QAccessible::PageTab);
}

TEST_F(KeyboardTest, ALanguageSwitchRenamesEveryControl) {
    services.language = 1;
    Start();
    EXPECT_EQ(AccessibleName("Key1"), QString::fromUtf8("按键 1：左键"));
    // The compact layout of language 1 keeps the other languages' buttons out of sight.
    Window().LanguageSwitch(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(AccessibleName("Key1"), "Button 1: Left Key");
    EXPECT_EQ(AccessibleName("Btn_Lang3_1"), "Language3");
    EXPECT_TRUE(Access("Btn_Lang3_1")->state().checked);
    EXPECT_EQ(W("Edt_Repeat1")->accessibleName(), "Fire Key1 repeat count");
    Focus("Btn_Lang2_1");
    Key(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window().State().currentLanguage, 2);
    EXPECT_EQ(W("Edt_Repeat1")->accessibleName(), QString::fromUtf8("連擊鍵1 次數"));
}

// An object by its widget's name, or its parent's for the rows of a list.
std::string Where(QAccessibleInterface* i) {
    for (; i; i = i->parent())
        if (i->object()) return i->object()->objectName().toStdString();
    return "?";
}

// Every object assistive technology is shown that takes the focus or an action has a name, on
// every page in every language.
TEST_F(KeyboardTest, NothingUsableIsNameless) {
    Start();
    // What the window does when a screen reader starts listening (no bridge offscreen).
    Keys().accessibilityActiveChanged(true);
    for (int language = 1; language <= 3; ++language) {
        Window().LanguageSwitch(language);
        QCoreApplication::processEvents();
        for (const Page page :
             {Page::Main, Page::Advanced, Page::Breathing, Page::Macro, Page::Update}) {
            Window().PageSwitch(page);
            if (page == Page::Macro) Window().MacroPage().LB_MacroNameClick(0);  // event rows
            // The offscreen platform has no accessibility bridge, so Qt does not tell its list
            // objects of new rows (a live session does): they are made afresh for each look.
            for (QListWidget* list : Window().findChildren<QListWidget*>()) {
                QAccessible::deleteAccessibleInterface(
                    QAccessible::uniqueId(QAccessible::queryAccessibleInterface(list)));
            }
            std::vector<QAccessibleInterface*> todo = {
                QAccessible::queryAccessibleInterface(&Window())};
            int usable = 0;
            while (!todo.empty()) {
                QAccessibleInterface* i = todo.back();
                todo.pop_back();
                for (int c = 0; c < i->childCount(); ++c)
                    if (QAccessibleInterface* child = i->child(c)) todo.push_back(child);
                QAccessibleActionInterface* actions = i->actionInterface();
                const bool acts = actions && !actions->actionNames().isEmpty();
                if (!i->state().focusable && !acts) continue;
                ++usable;
                EXPECT_FALSE(i->text(QAccessible::Name).trimmed().isEmpty())
                    << "language " << language << " page " << PageButtonName(page) << ": "
                    << Where(i) << " role " << i->role();
            }
            EXPECT_GT(usable, 10);
        }
    }
}

TEST_F(KeyboardTest, AFocusMarkFromTheFirstKeyToTheNextClick) {
    Start();
    Key(Qt::Key_Tab);
    const QWidget* mark = Window().findChild<QWidget*>("FocusMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    const QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(mark->geometry().contains(focus->geometry()));
    QTest::mouseClick(W("Img_Base_1"), Qt::LeftButton, {}, QPoint(400, 30));
    EXPECT_FALSE(mark->isVisible());
}

TEST_F(KeyboardTest, KeysDuringARecordingAreTheMacrosOnly) {
    Start();
    Window().PageSwitch(Page::Macro);
    Window().MacroPage().LB_MacroNameClick(0);
    Window().MacroPage().Btn_StartClick();
    ASSERT_NE(Window().MacroPage().Running(), macros::RecordingKind::kNone);
    const QString before = Focused();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), before);
    EXPECT_NE(Window().MacroPage().Running(), macros::RecordingKind::kNone);
}

}  // namespace
}  // namespace kelv::app
