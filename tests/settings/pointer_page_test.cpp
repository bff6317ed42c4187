// The pointer bars of the Advanced page on a desktop held in memory.
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "settings/fake_desktop_pointer.h"
#include "settings/pointer_page.h"

namespace kelv::settings {
namespace {

// Keeps the last state painted for each bar and counts every paint.
struct RecordingView : PointerBarsView {
    void ShowPointerBar(PointerBar bar, const PointerBarState& state) override {
        shown[bar] = state;
        ++paints;
    }
    std::map<PointerBar, PointerBarState> shown;
    int paints = 0;
};

// The refused text is joined to the desktop's reason with a space, as in "Not taken: the store is
// read-only".
const res::MapStringTable kTexts{{kPointerUnavailableTextKey, "Not on this desktop"},
                                 {kPointerUnreachableTextKey, "Desktop not reachable"},
                                 {kPointerRefusedTextKey, "Not taken:"}};

struct PointerPageTest : ::testing::Test {
    // A desktop as a user left it: accelerated, double-click time off the table.
    PointerPageTest() {
        // 500 ms matches no step of the double-click table, so that bar starts with no step lit.
        desktop.stored = {.speed = 10,
                          .acceleration = 1,
                          .threshold1 = 6,
                          .threshold2 = 10,
                          .doubleClickTime = 500,
                          .wheelLines = 3};
    }
    // RefreshMouseSystemParameterA alone re-reads the speed (see
    // ValueOfNoStepReadAfterARecognisedOneIsKept). Calling both refreshes covers all three bars.
    void Refresh() {
        page.RefreshMouseSystemParameterA();
        page.RefreshMouseSystemParameterB();
    }
    FakeDesktopPointer desktop;
    RecordingView view;
    // desktop and view are declared before page, so both are constructed before the page that
    // refers to them.
    PointerSettingsPage page{desktop, view, kTexts};
};

TEST_F(PointerPageTest, RefreshLightsTheStepsOfTheStoredValues) {
    Refresh();
    // Speed 10 lights 6 steps, and 3 wheel lines lights 3. 500 ms lights none but keeps the bar
    // enabled. State keeps the raw 500 and the thresholds.
    EXPECT_EQ(view.shown[PointerBar::Speed], (PointerBarState{6, true, ""}));
    EXPECT_EQ(view.shown[PointerBar::DoubleClick], (PointerBarState{0, true, ""}));
    EXPECT_EQ(view.shown[PointerBar::Wheel], (PointerBarState{3, true, ""}));
    EXPECT_EQ(page.State().doubleClickTime, 500);
    EXPECT_EQ(page.State().mouseThreshold2, 10);
}

TEST_F(PointerPageTest, WheelClickStoresItAndReappliesEverythingElseAsRead) {
    Refresh();
    ASSERT_TRUE(page.MseScrSpd_OnClick(5));
    // Speed is rewritten from its step; 500 ms is no step, so it is not stored again...
    ASSERT_EQ(desktop.storeCalls.size(), 2u);
    EXPECT_EQ(desktop.storeCalls[0], (PointerValues{.speed = 10}));
    EXPECT_EQ(desktop.storeCalls[1], (PointerValues{.wheelLines = 5}));
    // ...but applied unchanged, with acceleration and thresholds as read.
    ASSERT_EQ(desktop.applyCalls.size(), 1u);
    EXPECT_EQ(desktop.applyCalls[0], (PointerValues{.speed = 10,
                                                    .acceleration = 1,
                                                    .threshold1 = 6,
                                                    .threshold2 = 10,
                                                    .doubleClickTime = 500,
                                                    .wheelLines = 5}));
    EXPECT_EQ(desktop.stored.doubleClickTime, 500);
    EXPECT_EQ(view.shown[PointerBar::Wheel].litSteps, 5);
}

// Each case uses a new desktop and page, with no refresh beforehand.
TEST_F(PointerPageTest, EachStepStoresTheValueOfItsTable) {
    struct Case {
        PointerBar bar;
        int step;
        PointerValues stored;
    };
    const Case cases[] = {
        {PointerBar::Speed, 1, {.speed = 1}},
        {PointerBar::Speed, 3, {.speed = 4}},
        {PointerBar::Speed, 10, {.speed = 18}},
        {PointerBar::DoubleClick, 1, {.doubleClickTime = 900}},
        {PointerBar::DoubleClick, 8, {.doubleClickTime = 410}},
        {PointerBar::DoubleClick, 10, {.doubleClickTime = 270}},
        {PointerBar::Wheel, 1, {.wheelLines = 1}},
        {PointerBar::Wheel, 10, {.wheelLines = 10}},
    };
    for (const Case& c : cases) {
        FakeDesktopPointer fresh;
        RecordingView v;
        PointerSettingsPage p(fresh, v, kTexts);
        ASSERT_TRUE(p.Click(c.bar, c.step));
        EXPECT_EQ(fresh.stored, c.stored) << "step " << c.step;
        // Nothing was ever read, so nothing else is applied.
        EXPECT_EQ(fresh.live, c.stored) << "step " << c.step;
        // The clicked bar is repainted at the clicked step.
        EXPECT_EQ(v.shown[c.bar].litSteps, c.step);
    }
}

TEST_F(PointerPageTest, ValueOfNoStepReadAfterARecognisedOneIsKept) {
    Refresh();
    // 11 matches no speed step, so after the refresh the speed bar lights 0 steps.
    desktop.stored.speed = 11;  // changed elsewhere since
    page.RefreshMouseSystemParameterA();
    EXPECT_EQ(view.shown[PointerBar::Speed].litSteps, 0);
    // Double-click step 2 stores 830 ms. The unmatched speed 11 is kept and applied as read, not
    // replaced by step 6's value 10.
    ASSERT_TRUE(page.MseDbSpd_OnClick(2));
    EXPECT_EQ(desktop.stored.speed, 11);
    EXPECT_EQ(desktop.live.speed, 11);
    EXPECT_EQ(desktop.stored.doubleClickTime, 830);
}

TEST_F(PointerPageTest, UnreadableStoreLeavesThePageAsItWas) {
    Refresh();
    const PointerPageState before = page.State();
    // A desktop that cannot be read makes the refresh keep the previous state and bars, speed
    // still at step 6.
    desktop.readable = false;
    Refresh();
    EXPECT_EQ(page.State(), before);
    EXPECT_EQ(view.shown[PointerBar::Speed].litSteps, 6);
}

TEST_F(PointerPageTest, BarsTheDesktopLacksAreUnlitAndInert) {
    // Support is switched off before the page is built, so its first refresh already sees the
    // missing settings.
    desktop.support.wheelLines = false;
    desktop.support.doubleClickTime = false;
    RecordingView v;
    PointerSettingsPage p(desktop, v, kTexts);
    p.RefreshMouseSystemParameterA();
    p.RefreshMouseSystemParameterB();
    const PointerBarState inert{0, false, "Not on this desktop"};
    EXPECT_EQ(v.shown[PointerBar::Wheel], inert);
    EXPECT_EQ(v.shown[PointerBar::DoubleClick], inert);
    EXPECT_EQ(v.shown[PointerBar::Speed], (PointerBarState{6, true, ""}));

    // Clicks on unsupported bars return false, and neither store nor apply is called.
    EXPECT_FALSE(p.MseScrSpd_OnClick(4));
    EXPECT_FALSE(p.MseDbSpd_OnClick(4));
    EXPECT_TRUE(desktop.storeCalls.empty());
    EXPECT_TRUE(desktop.applyCalls.empty());

    const res::MapStringTable other{{kPointerUnavailableTextKey, "n/a"}};
    // Changing the texts repaints the inert bars at once with the new hover text.
    p.SetTexts(other);
    EXPECT_EQ(v.shown[PointerBar::Wheel].hoverText, "n/a");
}

// With no desktop reachable, every bar is disabled with the unreachable text, clicks are refused,
// and the state stays at its defaults.
TEST(PointerPageUnreachable, EveryBarIsInertAndSaysTheDesktopCannotBeReached) {
    NoDesktopPointer desktop;
    RecordingView view;
    PointerSettingsPage page(desktop, view, kTexts);
    page.RefreshMouseSystemParameterA();
    page.RefreshMouseSystemParameterB();
    for (PointerBar bar : {PointerBar::Speed, PointerBar::DoubleClick, PointerBar::Wheel}) {
        EXPECT_EQ(view.shown[bar], (PointerBarState{0, false, "Desktop not reachable"}));
        EXPECT_FALSE(page.Click(bar, 5));
    }
    EXPECT_EQ(page.State(), PointerPageState{});
}

TEST_F(PointerPageTest, StepsOutOfRangeAreIgnored) {
    Refresh();
    // Valid steps are 1 to 10. Anything else is refused without a store, and the lit step stays
    // where it was.
    for (int step : {0, -1, 11}) EXPECT_FALSE(page.MseSpd_OnClick(step)) << step;
    EXPECT_TRUE(desktop.storeCalls.empty());
    EXPECT_EQ(page.State().speedStep, 6);
}

TEST_F(PointerPageTest, RefusedStoreKeepsTheBarAtItsStep) {
    Refresh();
    // The fake now refuses every store, and the failure carries its reason.
    desktop.storeFails = true;
    EXPECT_EQ(page.MseSpd_OnClick(9), PointerResult::Failed("the store is read-only"));
    EXPECT_EQ(page.State().speedStep, 6);
    EXPECT_EQ(page.State().pointerSpeed, 10);
    // The bar says why it did not move, until a click on it is taken.
    EXPECT_EQ(view.shown[PointerBar::Speed],
              (PointerBarState{6, true, "Not taken: the store is read-only"}));
    // Only the clicked bar shows the refusal; the other bars keep an empty hover text.
    EXPECT_EQ(page.BarState(PointerBar::Wheel).hoverText, "");
    // What the desktop has is still applied, not the refused step.
    ASSERT_EQ(desktop.applyCalls.size(), 1u);
    EXPECT_EQ(desktop.applyCalls[0].speed, 10);

    desktop.storeFails = false;
    // A later accepted click clears the refusal text and moves the bar.
    ASSERT_TRUE(page.MseSpd_OnClick(9));
    EXPECT_EQ(view.shown[PointerBar::Speed], (PointerBarState{9, true, ""}));
}

TEST_F(PointerPageTest, RefusedApplyIsReportedButTheStepIsStored) {
    Refresh();
    // Step 9 is stored as 16, and the bar moves to 9, but the apply's refusal is shown on it.
    desktop.applyFails = true;
    EXPECT_EQ(page.MseSpd_OnClick(9), PointerResult::Failed("the session refused it"));
    EXPECT_EQ(desktop.stored.speed, 16);
    EXPECT_EQ(view.shown[PointerBar::Speed],
              (PointerBarState{9, true, "Not taken: the session refused it"}));
}

// The mapping is libinput speed = (speed − 10) / 10. Going back, 0.37 gives 13.7, which rounds to
// 14. −1.0 gives 0 and 5.0 gives 60, which clamp to the range 1 to 20. NaN falls back to 10.
TEST(PointerSpeedMapping, LibinputSpeedRoundTripsEveryStepAndClampsTheRest) {
    for (int v : kSpeedSteps)
        EXPECT_EQ(PointerSpeedFromLibinputSpeed(LibinputSpeedFromPointerSpeed(v)), v);
    EXPECT_DOUBLE_EQ(LibinputSpeedFromPointerSpeed(10), 0.0);
    EXPECT_DOUBLE_EQ(LibinputSpeedFromPointerSpeed(1), -0.9);
    EXPECT_EQ(PointerSpeedFromLibinputSpeed(0.37), 14);
    EXPECT_EQ(PointerSpeedFromLibinputSpeed(-1.0), 1);
    EXPECT_EQ(PointerSpeedFromLibinputSpeed(5.0), 20);
    EXPECT_EQ(PointerSpeedFromLibinputSpeed(std::numeric_limits<double>::quiet_NaN()), 10);
}

}  // namespace
}  // namespace kelv::settings
