// Xfce's pointer settings through the real xfconfd on a private session bus, read back with
// xfconf-query as another process would.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/desktop/xfce_pointer.h"
#include "tests/settings/session_support.h"

namespace kelv::settings {
namespace {

using testing::Run;

// Standard error is folded into the output, so a missing property yields xfconf-query's message
// rather than an empty string.
std::string Query(const std::string& channel, const std::string& property) {
    return Run("xfconf-query -c " + channel + " -p " + property + " 2>&1");
}
void Put(const std::string& channel, const std::string& property, const std::string& type,
         const std::string& value) {
    // -n creates the property if it is missing, with -t giving its type.
    Run("xfconf-query -c " + channel + " -p " + property + " -n -t " + type + " -s " + value);
}

class XfcePointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skips unless the private bus and temporary HOME are set, so the user's own Xfce settings
        // are never touched.
        KELV_REQUIRE_PRIVATE_SESSION();
        // xfconfd is started on demand through this service file, so without it there is nothing
        // to talk to.
        if (!std::filesystem::exists("/usr/share/dbus-1/services/org.xfce.Xfconf.service"))
            GTEST_SKIP() << "xfconfd is not installed (xfconf)";
    }
};

TEST_F(XfcePointerTest, ReadsXfcesDefaultsAndHasNoWheelLines) {
    XfcePointerSettings xfce({});
    ASSERT_TRUE(XfcePointerSettings::ServiceAnswers());
    // A fresh xfconfd with no stored devices is expected to read as speed 10 and a 400 ms
    // double-click time.
    EXPECT_EQ(xfce.Read(), (PointerValues{.speed = 10, .doubleClickTime = 400}));
    EXPECT_FALSE(xfce.Support().wheelLines);
}

TEST_F(XfcePointerTest, DoubleClickTimeGoesToXsettings) {
    XfcePointerSettings xfce({});
    // Store still succeeds although wheel lines are unsupported; only the double-click time is
    // checked afterwards.
    ASSERT_TRUE(xfce.Store({.doubleClickTime = 340, .wheelLines = 4}));
    EXPECT_EQ(Query("xsettings", "/Net/DoubleClickTime"), "340");
    EXPECT_EQ(xfce.Read().doubleClickTime, 340);
}

TEST_F(XfcePointerTest, SpeedGoesToEveryKnownDevice) {
    // Old_Mouse is a device stored earlier but not passed to the constructor.
    Put("pointers", "/Old_Mouse/Acceleration", "double", "3.0");
    Put("pointers", "/Old_Mouse/Threshold", "int", "4");
    XfcePointerSettings xfce({"Logitech USB Optical Mouse"});
    // Acceleration 3.0 reads as speed 6, and below speed 14 is written as 7.0: the speed is twice
    // the acceleration.
    EXPECT_EQ(xfce.Read().speed, 6);
    ASSERT_TRUE(xfce.Apply({.speed = 14}));
    EXPECT_EQ(Query("pointers", "/Logitech_USB_Optical_Mouse/Acceleration"), "7.000000");
    EXPECT_EQ(Query("pointers", "/Old_Mouse/Acceleration"), "7.000000");
    // Writing the speed leaves each device's threshold as it was.
    EXPECT_EQ(Query("pointers", "/Old_Mouse/Threshold"), "4");
    // The plugged-in device's value is the one shown.
    Put("pointers", "/Old_Mouse/Acceleration", "double", "1.0");
    // With the named device stored, its 7.0 wins over Old_Mouse's changed 1.0.
    EXPECT_EQ(xfce.Read().speed, 14);
}

TEST_F(XfcePointerTest, WithoutAnyDeviceTheSpeedIsNotPretendedStored) {
    XfcePointerSettings xfce({});
    // With no device listed, a speed has nowhere to go, so Store must fail rather than report
    // success.
    EXPECT_EQ(xfce.Store({.speed = 14}),
              PointerResult::Failed("no pointer device to give the speed to"));
}

TEST_F(XfcePointerTest, ValuesOfTheWrongTypeAreNotRead) {
    // Both properties hold strings, so Read treats them as absent; Store then replaces them with
    // values of the right type, which read back.
    Put("xsettings", "/Net/DoubleClickTime", "string", "fast");
    Put("pointers", "/Mouse/Acceleration", "string", "quick");
    XfcePointerSettings xfce({"Mouse"});
    EXPECT_EQ(xfce.Read(), PointerValues{});
    ASSERT_TRUE(xfce.Store({.speed = 2, .doubleClickTime = 900}));
    EXPECT_EQ(xfce.Read(), (PointerValues{.speed = 2, .doubleClickTime = 900}));
}

}  // namespace
}  // namespace kelv::settings
