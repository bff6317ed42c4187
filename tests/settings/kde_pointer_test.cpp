// KDE Plasma's pointer settings in a temporary XDG_CONFIG_HOME, and the reload signal on a private
// session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "settings/desktop/kde_pointer.h"
#include "settings/fake_desktop_pointer.h"
#include "tests/settings/session_support.h"

namespace kelv::settings {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::WriteAll;

class KdePointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests below create, overwrite and remove files under XDG_CONFIG_HOME and
        // XDG_CONFIG_DIRS, so the private-session requirement is checked before either variable is
        // read.
        KELV_REQUIRE_PRIVATE_SESSION();
        // home is the user's layer, which Store writes; system is the lower layer, whose values
        // apply only where home sets none (see SystemDefaultsApplyUntilTheUserSetsAValue).
        home = testing::Env("XDG_CONFIG_HOME");
        system = testing::Env("XDG_CONFIG_DIRS");
    }
    // Each call builds a new backend. The tests call Make() again to read after a Store, so the
    // values read back come from the files and not from state kept in one object. wayland = true
    // switches the speed to the per-device Libinput groups of kcminputrc.
    KdePointerSettings Make(bool wayland = false) {
        KdeOptions o;
        o.configHome = home;
        o.configDirs = {system};
        o.wayland = wayland;
        return KdePointerSettings(std::move(o));
    }
    std::string home;
    std::string system;
};

TEST_F(KdePointerTest, WithoutFilesReadsPlasmasDefaults) {
    // With no files in either layer, Read reports speed 10, double-click 400 ms and 3 wheel lines,
    // and every setting counts as supported and persistent.
    EXPECT_EQ(Make().Read(), (PointerValues{.speed = 10, .doubleClickTime = 400, .wheelLines = 3}));
    EXPECT_EQ(Make().Support(),
              (PointerSupport{
                  .speed = true, .doubleClickTime = true, .wheelLines = true, .persistent = true}));
}

TEST_F(KdePointerTest, StoreChangesOnlyItsKeysAndKeepsEverythingElseByteForByte) {
    const std::string globals =
        "[$Version]\nupdate_info=kdeglobals.upd:kde4/colors\n\n"
        "[General]\nColorScheme=Breeze\nfont=Noto Sans,10,-1,5,50,0,0,0,0,0\n\n"
        "# the user's own note\n"
        "[KDE]\nDoubleClickInterval=400\nLookAndFeelPackage=org.kde.breeze.desktop\n"
        "widgetStyle[$i]=Breeze\n\n"
        "[Icons]\nTheme=breeze\n";
    // kcminputrc has a [Mouse] group but no acceleration key yet, so the speed must be appended to
    // that existing group.
    const std::string input = "[Keyboard]\nNumLock=0\n\n[Mouse]\ncursorTheme=breeze_cursors\n";
    WriteAll(home + "/kdeglobals", globals);
    WriteAll(home + "/kcminputrc", input);
    ::chmod((home + "/kdeglobals").c_str(), 0640);

    // Speed 12 becomes XLbInptPointerAcceleration=0.2, i.e. (12 − 10) / 10. DoubleClickInterval is
    // replaced where it stands. WheelScrollLines is absent, so it is appended at the end of [KDE],
    // before the blank line. The comment, [$Version], [$i] and all other groups stay exactly as
    // written.
    ASSERT_TRUE(Make().Store({.speed = 12, .doubleClickTime = 340, .wheelLines = 7}));
    EXPECT_EQ(ReadAll(home + "/kdeglobals"),
              "[$Version]\nupdate_info=kdeglobals.upd:kde4/colors\n\n"
              "[General]\nColorScheme=Breeze\nfont=Noto Sans,10,-1,5,50,0,0,0,0,0\n\n"
              "# the user's own note\n"
              "[KDE]\nDoubleClickInterval=340\nLookAndFeelPackage=org.kde.breeze.desktop\n"
              "widgetStyle[$i]=Breeze\nWheelScrollLines=7\n\n"
              "[Icons]\nTheme=breeze\n");
    EXPECT_EQ(ReadAll(home + "/kcminputrc"),
              "[Keyboard]\nNumLock=0\n\n[Mouse]\ncursorTheme=breeze_cursors\n"
              "XLbInptPointerAcceleration=0.2\n");
    // The 0640 mode set before the Store must survive the rewrite: owner read/write and group
    // read, nothing more.
    EXPECT_EQ(fs::status(home + "/kdeglobals").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Make().Read(), (PointerValues{.speed = 12, .doubleClickTime = 340, .wheelLines = 7}));

    // Storing what is there already leaves the files untouched.
    const auto stamp = fs::last_write_time(home + "/kdeglobals");
    // Backdating by an hour makes any rewrite visible: a Store that touched the file would move
    // its time forward past this value.
    fs::last_write_time(home + "/kdeglobals", stamp - std::chrono::hours(1));
    // The speed is left out here, and the two given values equal what is already stored, so there
    // is nothing to write.
    ASSERT_TRUE(Make().Store({.doubleClickTime = 340, .wheelLines = 7}));
    EXPECT_EQ(fs::last_write_time(home + "/kdeglobals"), stamp - std::chrono::hours(1));
}

// The user's 480 ms hides the system's 620 ms, the system's 5 wheel lines apply because the user
// sets none, and the speed falls back to 10.
TEST_F(KdePointerTest, SystemDefaultsApplyUntilTheUserSetsAValue) {
    WriteAll(system + "/kdeglobals", "[KDE]\nWheelScrollLines=5\nDoubleClickInterval=620\n");
    WriteAll(home + "/kdeglobals", "[KDE]\nDoubleClickInterval=480\n");
    EXPECT_EQ(Make().Read(), (PointerValues{.speed = 10, .doubleClickTime = 480, .wheelLines = 5}));
    // Only the user's kdeglobals receives the new key; the system layer is read but never written.
    ASSERT_TRUE(Make().Store({.wheelLines = 2}));
    EXPECT_EQ(ReadAll(home + "/kdeglobals"),
              "[KDE]\nDoubleClickInterval=480\nWheelScrollLines=2\n");
    EXPECT_EQ(ReadAll(system + "/kdeglobals"),
              "[KDE]\nWheelScrollLines=5\nDoubleClickInterval=620\n");
}

// Two devices, each with its own group. Only the mouse has an acceleration value; the touchpad has
// none.
TEST_F(KdePointerTest, OnWaylandTheSpeedIsEveryDevicesOwn) {
    WriteAll(home + "/kcminputrc",
             "[Libinput][1133][16500][Logitech G304]\nPointerAcceleration=0.400\n"
             "PointerAccelerationProfile=1\n\n"
             "[Libinput][1739][52934][SYNA801A:00 06CB:CEC6 Touchpad]\nNaturalScroll=true\n");
    // The mouse's 0.400 maps to 10 + 0.4 × 10 = 14.
    EXPECT_EQ(Make(true).Read().speed, 14);
    // Speed 4 is written as −0.6 in every Libinput device group, including the touchpad's, which
    // gets a new key at its end. It also goes into a new [Mouse] group as
    // XLbInptPointerAcceleration.
    ASSERT_TRUE(Make(true).Store({.speed = 4}));
    EXPECT_EQ(ReadAll(home + "/kcminputrc"),
              "[Libinput][1133][16500][Logitech G304]\nPointerAcceleration=-0.6\n"
              "PointerAccelerationProfile=1\n\n"
              "[Libinput][1739][52934][SYNA801A:00 06CB:CEC6 Touchpad]\nNaturalScroll=true\n"
              "PointerAcceleration=-0.6\n\n"
              "[Mouse]\nXLbInptPointerAcceleration=-0.6\n");
}

// Each case replaces kdeglobals with one bad variant. It checks what Read reports, whether a Store
// of 900 ms and 1 line is refused, and that a refused Store leaves the file byte for byte.
TEST_F(KdePointerTest, BadFilesAndValuesAreNeitherReadNorOverwritten) {
    struct Case {
        const char* name;
        std::string globals;  // empty: a folder where the file should be
        PointerValues read;
        std::string refusal;  // what the failed store says after the file's path; empty: stored
    };
    // Invalid bytes make the whole file unread, even the WheelScrollLines=4 before them. A
    // directory cannot be read or replaced. Values of the wrong type are ignored on reading but
    // may be overwritten. Keys marked [$i] are read, but a Store is refused and names the first
    // locked key.
    const Case cases[] = {
        {"not UTF-8 text",
         "[KDE]\nWheelScrollLines=4\n\xff\xfe\n",
         {.speed = 10},
         "kdeglobals: not UTF-8 text"},
        {"a folder", "", {.speed = 10}, "kdeglobals: " + std::string(std::strerror(EISDIR))},
        {"values of the wrong type",
         "[KDE]\nDoubleClickInterval=fast\nWheelScrollLines=-2\n",
         {.speed = 10},
         ""},
        {"immutable keys",
         "[KDE]\nDoubleClickInterval[$i]=500\nWheelScrollLines[$i]=4\n",
         {.speed = 10, .doubleClickTime = 500, .wheelLines = 4},
         "kdeglobals: DoubleClickInterval is locked"},
    };
    for (const Case& c : cases) {
        // remove_all clears what the previous case left, including the directory from the "a
        // folder" case, which a plain remove could not delete if it were not empty.
        fs::remove_all(home + "/kdeglobals");
        if (c.globals.empty())
            fs::create_directory(home + "/kdeglobals");
        else
            WriteAll(home + "/kdeglobals", c.globals);
        EXPECT_EQ(Make().Read(), c.read) << c.name;
        const PointerResult stored = Make().Store({.doubleClickTime = 900, .wheelLines = 1});
        EXPECT_EQ(stored.ok, c.refusal.empty()) << c.name;
        EXPECT_EQ(stored.reason, c.refusal.empty() ? "" : home + "/" + c.refusal) << c.name;
        // PointerResult converts to bool. The byte comparison only makes sense when a real file
        // was written, so the folder case is skipped.
        if (!stored && !c.globals.empty()) {
            EXPECT_EQ(ReadAll(home + "/kdeglobals"), c.globals) << c.name;
        }
    }
}

// The Store writes through the link into the target. The link itself stays a link and is not
// replaced by a regular file.
TEST_F(KdePointerTest, SymbolicLinkToTheFileStaysALink) {
    fs::create_directory(home + "/dotfiles");
    WriteAll(home + "/dotfiles/kdeglobals", "[KDE]\nWheelScrollLines=4\n");
    fs::create_symlink(home + "/dotfiles/kdeglobals", home + "/kdeglobals");
    ASSERT_TRUE(Make().Store({.wheelLines = 8}));
    EXPECT_TRUE(fs::is_symlink(home + "/kdeglobals"));
    EXPECT_EQ(ReadAll(home + "/dotfiles/kdeglobals"), "[KDE]\nWheelScrollLines=8\n");
}

// Collects notifyChange signals on a connection of its own to the test's private bus.
struct SignalWatch {
    // Its own context is pushed as the thread default before subscribing, because GIO dispatches a
    // subscription's callbacks on the context that was the thread default at subscribe time. That
    // is the context WaitForOne iterates.
    SignalWatch() {
        g_main_context_push_thread_default(context);
        // A separate connection to the private bus, registered with the message bus so that it
        // receives broadcast signals. Errors are ignored here; the test checks for a null bus
        // instead.
        bus = g_dbus_connection_new_for_address_sync(
            testing::Env("DBUS_SESSION_BUS_ADDRESS").c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        // Matches notifyChange on /KGlobalSettings with interface org.kde.KGlobalSettings, from
        // any sender. this is passed as user data, so the watch must outlive the subscription,
        // which the destructor ends first.
        id = g_dbus_connection_signal_subscribe(
            bus, nullptr, "org.kde.KGlobalSettings", "notifyChange", "/KGlobalSettings", nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* args,
               gpointer self) {
                int type = -1;
                int category = -1;
                // The signal is read as two int32 values; type and category keep −1 if the tuple
                // holds something else.
                g_variant_get(args, "(ii)", &type, &category);
                static_cast<SignalWatch*>(self)->received.emplace_back(type, category);
            },
            this, nullptr);
        // A round trip, so the bus has the match rule before anything is sent.
        GVariant* r = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
            nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        // Only the round trip matters. The reply is discarded, and on failure it is null with no
        // error collected.
        if (r) g_variant_unref(r);
    }
    // Teardown runs in reverse order of setup: the subscription is removed before the connection
    // is dropped, and the context is popped before its last reference goes.
    ~SignalWatch() {
        g_dbus_connection_signal_unsubscribe(bus, id);
        g_object_unref(bus);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
    // Serves the connection until a signal came; the timeout only keeps a lost signal from
    // hanging the test.
    void WaitForOne() {
        bool gaveUp = false;
        // A 20-second timeout attached to the same context, so a blocking iteration still wakes if
        // no signal ever arrives.
        GSource* guard = g_timeout_source_new_seconds(20);
        g_source_set_callback(
            guard,
            [](gpointer flag) {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &gaveUp, nullptr);
        g_source_attach(guard, context);
        while (received.empty() && !gaveUp) g_main_context_iteration(context, TRUE);
        // The guard is destroyed when a signal arrives first. Otherwise its callback could fire
        // later and write through a pointer to gaveUp after this frame has returned.
        g_source_destroy(guard);
        g_source_unref(guard);
    }
    // A private context rather than the global default, so the loop in WaitForOne runs only this
    // watch's sources.
    GMainContext* context = g_main_context_new();
    GDBusConnection* bus = nullptr;
    guint id = 0;
    std::vector<std::pair<int, int>> received;
};

TEST_F(KdePointerTest, ApplyTellsRunningProgramsToReloadAndSetsTheSpeedLive) {
    // The watch exists before Apply, so its match rule is on the bus before the reload signal is
    // sent.
    SignalWatch watch;
    ASSERT_NE(watch.bus, nullptr);
    auto live = std::make_unique<FakeDesktopPointer>();
    FakeDesktopPointer* x = live.get();
    KdeOptions o;
    o.configHome = home;
    // The backend takes ownership of the fake; x stays usable only as long as kde lives.
    o.live = std::move(live);
    KdePointerSettings kde(std::move(o));
    ASSERT_TRUE(kde.Apply({.speed = 18, .acceleration = 1, .doubleClickTime = 270}));
    watch.WaitForOne();
    // Exactly one notifyChange, with arguments 3 and 0.
    EXPECT_EQ(watch.received, (std::vector<std::pair<int, int>>{{3, 0}}));
    // The live pointer receives only the speed. Acceleration and double-click time are not passed
    // to it.
    EXPECT_EQ(x->live, (PointerValues{.speed = 18}));
    // Read reflects what Apply wrote to the files: speed 18 and 270 ms, with wheel lines still at
    // the default of 3.
    EXPECT_EQ(kde.Read(), (PointerValues{.speed = 18, .doubleClickTime = 270, .wheelLines = 3}));
}

}  // namespace
}  // namespace kelv::settings
