// The desktop pointer bars of the Advanced page in the window, on a desktop held in memory: what
// start-up and every read of the mouse show, and what a click on a step changes.
#include <QWidget>

#include "settings/fake_desktop_pointer.h"
#include "window_fixture.h"

namespace kelv::app {
namespace {

using settings::PointerValues;

class PointerPageTest : public test::WindowTest {
  protected:
    PointerPageTest() {
        services.language = 3;
        services.pointer = &desktop;
        // Accelerated, with a double-click time that is no step of its bar.
        desktop.stored = {.speed = 10,
                          .acceleration = 1,
                          .threshold1 = 6,
                          .threshold2 = 10,
                          .doubleClickTime = 500,
                          .wheelLines = 3};
    }

    // The steps of a bar ("Spd", "DbSpd", "ScrSpd") as lit (E) or not (D), step 1 first.
    std::string Bar(const QString& name) {
        std::string steps;
        for (int k = 1; k <= 10; ++k) {
            const QString picture = Picture("Img_" + name + QString::number(k));
            steps += picture == "Bar1_E" ? 'E' : picture == "Bar1_D" ? 'D' : '?';
        }
        return steps;
    }
    QString Hover(const QString& control) { return Window().Control(control)->toolTip(); }
    void Click(const QString& name) { Window().LabelClick(Window().Control(name)); }
    // Unplugs the mouse and plugs it in again: one more read.
    void ReadAgain() {
        mouse.Unplug();
        Tick();
        mouse.Plug();
        Tick();
        ASSERT_TRUE(Window().Link().Connected());
    }

    settings::FakeDesktopPointer desktop;
};

TEST_F(PointerPageTest, StartUpAndEveryReadShowTheDesktopsValues) {
    Window();
    EXPECT_EQ(Bar("Spd"), "EEEEEEDDDD");  // 10 is step 6
    EXPECT_EQ(Bar("DbSpd"), "DDDDDDDDDD");
    EXPECT_EQ(Bar("ScrSpd"), "EEEDDDDDDD");

    // Changed elsewhere while the window runs: the read of the mouse shows it.
    desktop.stored.speed = 4;
    desktop.stored.doubleClickTime = 270;
    Connect();
    EXPECT_EQ(Bar("Spd"), "EEEDDDDDDD");
    EXPECT_EQ(Bar("DbSpd"), "EEEEEEEEEE");

    desktop.stored.wheelLines = 8;
    desktop.stored.speed = 11;  // no step: nothing lit
    ReadAgain();
    EXPECT_EQ(Bar("ScrSpd"), "EEEEEEEEDD");
    EXPECT_EQ(Bar("Spd"), "DDDDDDDDDD");

    // Reading writes nothing back to the desktop.
    EXPECT_TRUE(desktop.storeCalls.empty());
    EXPECT_TRUE(desktop.applyCalls.empty());
}

TEST_F(PointerPageTest, ClickOnAStepChangesTheDesktopAndNothingInTheMouse) {
    Connect();
    Window().PageSwitch(Page::Advanced);
    mouse.ClearLog();
    Click("Img_ScrSpd5");
    EXPECT_EQ(Bar("ScrSpd"), "EEEEEDDDDD");
    EXPECT_EQ(desktop.stored.wheelLines, 5);
    // The other bars go again as they are: speed from its step, 500 ms unchanged.
    EXPECT_EQ(desktop.live, (PointerValues{.speed = 10,
                                           .acceleration = 1,
                                           .threshold1 = 6,
                                           .threshold2 = 10,
                                           .doubleClickTime = 500,
                                           .wheelLines = 5}));
    Click("Img_Spd1");
    Click("Img_DbSpd10");
    EXPECT_EQ(Bar("Spd"), "EDDDDDDDDD");
    EXPECT_EQ(Bar("DbSpd"), "EEEEEEEEEE");
    EXPECT_EQ(desktop.stored.speed, 1);
    EXPECT_EQ(desktop.live.doubleClickTime, 270);
    EXPECT_TRUE(mouse.Log().empty());
    // The step numbers under a bar are captions, not steps.
    desktop.applyCalls.clear();
    Click("lbl_Spd9");
    EXPECT_TRUE(desktop.applyCalls.empty());
}

TEST_F(PointerPageTest, AClickTheDesktopRefusesSaysWhyOnHoverUntilOneIsTaken) {
    Window();
    desktop.storeFails = true;
    Click("Img_Spd9");
    EXPECT_EQ(Bar("Spd"), "EEEEEEDDDD");
    const QString why = test::T(3, "Str108") + " the store is read-only";
    for (const char* control : {"Img_Spd1", "Img_Spd9", "lbl_Spd4"})
        EXPECT_EQ(Hover(control), why) << control;
    EXPECT_TRUE(Hover("Img_ScrSpd1").isEmpty());
    // In the language switched to, with the system's words as they were.
    Window().LanguageSwitch(1);
    EXPECT_EQ(Hover("Img_Spd1"), test::T(1, "Str108") + " the store is read-only");
    EXPECT_FALSE(test::T(1, "Str108").isEmpty());

    desktop.storeFails = false;
    Click("Img_Spd9");
    EXPECT_EQ(Bar("Spd"), "EEEEEEEEED");
    EXPECT_TRUE(Hover("Img_Spd1").isEmpty());
}

TEST_F(PointerPageTest, BarsTheDesktopCannotChangeStayUnlitAndSaySoOnHover) {
    struct Case {
        const char* name;
        bool reachable;  // false: no desktop at all
        const char* key;
    };
    for (const Case c : {Case{"desktop without wheel lines", true, "Str106"},
                         Case{"no desktop reachable", false, "Str107"}}) {
        SCOPED_TRACE(c.name);
        window.reset();
        desktop = {};
        desktop.stored = {.speed = 10, .doubleClickTime = 550, .wheelLines = 3};
        desktop.support.wheelLines = false;
        services.pointer = c.reachable ? &desktop : nullptr;
        Window();
        EXPECT_EQ(Bar("ScrSpd"), "DDDDDDDDDD");
        for (const char* control : {"Img_ScrSpd1", "Img_ScrSpd10", "lbl_ScrSpd4"})
            EXPECT_EQ(Hover(control), test::T(3, c.key)) << control;
        Click("Img_ScrSpd4");
        EXPECT_EQ(Bar("ScrSpd"), "DDDDDDDDDD");
        EXPECT_TRUE(desktop.storeCalls.empty());
        // The texts follow the language.
        Window().LanguageSwitch(1);
        EXPECT_EQ(Hover("Img_ScrSpd1"), test::T(1, c.key));
        EXPECT_FALSE(test::T(1, c.key).isEmpty());
        // What the desktop has keeps working and explains nothing.
        EXPECT_EQ(Bar("Spd"), c.reachable ? "EEEEEEDDDD" : "DDDDDDDDDD");
        EXPECT_EQ(Hover("Img_Spd1").isEmpty(), c.reachable);
    }
}

}  // namespace
}  // namespace kelv::app
