// Bare X11 pointer control on an Xvfb of the test's own that keeps its settings between clients
// (-noreset), read back through a connection of its own.
#include <gtest/gtest.h>

// After gtest, whose names Xlib's macros (None) would replace.
#include <X11/Xlib.h>

#include "settings/desktop/x11_pointer.h"
#include "tests/settings/session_support.h"

namespace kelv::settings {
namespace {

struct Control {
    int num = 0, den = 0, threshold = 0;
    bool operator==(const Control&) const = default;
};

// What another client sees.
Control PointerControl() {
    Control c;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return c;
    XGetPointerControl(d, &c.num, &c.den, &c.threshold);
    XCloseDisplay(d);
    return c;
}

void SetPointerControl(int num, int den, int threshold) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XChangePointerControl(d, True, True, num, den, threshold);
    XCloseDisplay(d);
}

class X11PointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (testing::Env("KELV_ISOLATED_SESSION") != "1" || testing::Env("DISPLAY").empty())
            GTEST_SKIP() << "needs the Xvfb of isolated_session.sh --x (xvfb)";
        SetPointerControl(2, 1, 4);  // Xvfb's own default
    }
};

TEST_F(X11PointerTest, ReadsTheCorePointerAndHasNoLibinputSpeedOnXvfb) {
    X11PointerSettings x11;
    ASSERT_TRUE(x11.Connected());
    EXPECT_EQ(x11.Support(), (PointerSupport{.acceleration = true, .threshold1 = true}));
    EXPECT_EQ(x11.Read(), (PointerValues{.acceleration = 1, .threshold1 = 4}));
    // Xvfb's own pointer; the XTEST one is left out.
    EXPECT_EQ(x11.PointerDeviceNames(), std::vector<std::string>{"Xvfb mouse"});
}

TEST_F(X11PointerTest, AppliedValuesReachOtherClientsAndOutliveTheConnection) {
    {
        X11PointerSettings x11;
        ASSERT_TRUE(x11.Store({.speed = 18, .acceleration = 0, .threshold1 = 10}));
    }
    EXPECT_EQ(PointerControl(), (Control{1, 1, 10}));
    {
        X11PointerSettings x11;
        ASSERT_TRUE(x11.Apply({.acceleration = 2}));
    }
    EXPECT_EQ(PointerControl(), (Control{4, 1, 10}));
}

TEST_F(X11PointerTest, ReapplyingWhatWasReadKeepsAFactorSetElsewhere) {
    SetPointerControl(3, 2, 7);
    X11PointerSettings x11;
    const PointerValues read = x11.Read();
    EXPECT_EQ(read, (PointerValues{.acceleration = 1, .threshold1 = 7}));
    ASSERT_TRUE(x11.Apply(read));
    EXPECT_EQ(PointerControl(), (Control{3, 2, 7}));
}

TEST_F(X11PointerTest, NegativeValuesAreRefusedAndChangeNothing) {
    X11PointerSettings x11;
    const PointerResult refused = PointerResult::Failed("a negative acceleration or threshold");
    EXPECT_EQ(x11.Apply({.threshold1 = -5}), refused);
    EXPECT_EQ(x11.Apply({.acceleration = -1, .threshold1 = 9}), refused);
    EXPECT_EQ(PointerControl(), (Control{2, 1, 4}));
}

}  // namespace
}  // namespace kelv::settings
