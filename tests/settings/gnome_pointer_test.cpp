// GNOME's pointer settings through the real schema and dconf, on a private session bus, read back
// with the gsettings tool as another process would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "settings/desktop/gnome_pointer.h"
#include "tests/settings/session_support.h"

namespace kelv::settings {
namespace {

using testing::Run;

std::string Get(const std::string& key) {
    return Run("gsettings get org.gnome.desktop.peripherals.mouse " + key);
}
void Set(const std::string& key, const std::string& value) {
    Run("gsettings set org.gnome.desktop.peripherals.mouse " + key + " " + value);
}

class GnomePointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KELV_REQUIRE_PRIVATE_SESSION();
        if (!GnomePointerSettings::SchemaInstalled())
            GTEST_SKIP() << "the GNOME schema is not installed (gsettings-desktop-schemas)";
    }
};

TEST_F(GnomePointerTest, ReadsGnomesDefaultsAndHasNoWheelLines) {
    GnomePointerSettings gnome;
    EXPECT_EQ(
        gnome.Support(),
        (PointerSupport{
            .speed = true, .acceleration = true, .doubleClickTime = true, .persistent = true}));
    // The "default" profile leaves acceleration to the device: unknown, so never re-applied.
    EXPECT_EQ(gnome.Read(), (PointerValues{.speed = 10, .doubleClickTime = 400}));
}

TEST_F(GnomePointerTest, StoredValuesReachOtherProcessesAndTheUsersDatabase) {
    GnomePointerSettings gnome;
    ASSERT_TRUE(gnome.Store({.speed = 16, .doubleClickTime = 340, .wheelLines = 9}));
    EXPECT_DOUBLE_EQ(std::strtod(Get("speed").c_str(), nullptr), 0.6);
    EXPECT_EQ(Get("double-click"), "340");
    EXPECT_TRUE(std::filesystem::exists(testing::Env("XDG_CONFIG_HOME") + "/dconf/user"));
    ASSERT_TRUE(gnome.Apply({.acceleration = 0}));
    EXPECT_EQ(Get("accel-profile"), "'flat'");
    EXPECT_EQ(gnome.Read(),
              (PointerValues{.speed = 16, .acceleration = 0, .doubleClickTime = 340}));
}

TEST_F(GnomePointerTest, ValuesSetElsewhereAreReadAndReappliedWithoutRounding) {
    Set("speed", "0.37");
    Set("double-click", "333");
    Set("accel-profile", "adaptive");
    GnomePointerSettings gnome;
    const PointerValues read = gnome.Read();
    EXPECT_EQ(read, (PointerValues{.speed = 14, .acceleration = 1, .doubleClickTime = 333}));
    ASSERT_TRUE(gnome.Apply(read));
    EXPECT_EQ(Get("speed"), "0.37");
    EXPECT_EQ(Get("accel-profile"), "'adaptive'");
}

// dconf accepts a write it cannot commit without a session bus and drops it later: the store
// must not report it as done. A process of its own, as dconf keeps its first bus for good.
TEST(GnomePointerWithoutBus, StoreThatIsLostReportsFailure) {
    if (!GnomePointerSettings::SchemaInstalled())
        GTEST_SKIP() << "the GNOME schema is not installed (gsettings-desktop-schemas)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelv-bus", 1);
            ::unsetenv("DISPLAY");
            ::unsetenv("GSETTINGS_BACKEND");
            GnomePointerSettings gnome;
            const PointerResult stored = gnome.Store({.doubleClickTime = 555});
            std::fprintf(stderr, "reason: %s\n", stored.reason.c_str());
            std::exit(stored ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "reason: dconf did not keep double-click");
}

}  // namespace
}  // namespace kelv::settings
