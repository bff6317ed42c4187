// Which desktop's pointer settings are used: named by the session, confirmed by a probe, or forced.
#include <gtest/gtest.h>

#include <set>

#include "settings/desktop/pointer_backends.h"
#include "settings/desktop/x11_pointer.h"
#include "settings/desktop/xfce_pointer.h"

namespace kelv::settings {
namespace {

using K = PointerBackendKind;

// The probe lambda answers only for the kinds in a case's answering set, so each case states which
// backends would respond.
TEST(PointerBackendChoice, SessionNamesTheDesktopAndItsProbeConfirmsIt) {
    struct Case {
        const char* name;
        DesktopSession session;
        std::set<K> answering;
        K chosen;
    };
    // An X11 session on display :0, used in the case where nothing answers the probe.
    const DesktopSession x11{"", "x11", ":0", ""};
    // A named desktop (matched in any case, or as one entry of a colon list) wins only if its
    // probe answers. Otherwise X11 is chosen, but only when no Wayland sign is present: a Wayland
    // session type or socket rules out X11 even when the X display answers. "nothing at all"
    // chooses None even though every probe would answer.
    const Case cases[] = {
        {"GNOME", {"GNOME", "wayland", ":0", "wayland-0"}, {K::Gnome, K::X11}, K::Gnome},
        {"Ubuntu's GNOME", {"ubuntu:GNOME", "x11", ":0", ""}, {K::Gnome}, K::Gnome},
        {"KDE in any case", {"kde", "x11", ":0", ""}, {K::Kde}, K::Kde},
        {"Xfce", {"XFCE", "x11", ":0", ""}, {K::Xfce, K::X11}, K::Xfce},
        {"Xfce without its service falls back to X", {"XFCE", "x11", ":0", ""}, {K::X11}, K::X11},
        {"unknown desktop on X", {"i3", "x11", ":0", ""}, {K::X11}, K::X11},
        {"no desktop named, X display", {"", "", ":0", ""}, {K::X11}, K::X11},
        {"unknown Wayland compositor: XWayland is no way in",
         {"sway", "wayland", ":0", "wayland-1"},
         {K::X11},
         K::None},
        {"Wayland told only by its socket", {"", "", ":0", "wayland-0"}, {K::X11}, K::None},
        {"GNOME without its schema on Wayland",
         {"GNOME", "wayland", ":0", "wayland-0"},
         {K::X11},
         K::None},
        {"X display that does not answer", x11, {}, K::None},
        {"nothing at all", {}, {K::Gnome, K::Kde, K::Xfce, K::X11}, K::None},
    };
    for (const Case& c : cases) {
        const K chosen =
            ChoosePointerBackend(c.session, [&](K k) { return c.answering.count(k) > 0; });
        // Compared by name, so a failure prints readable backend names instead of enum values.
        EXPECT_EQ(PointerBackendName(chosen), PointerBackendName(c.chosen)) << c.name;
    }
}

TEST(PointerBackendChoice, ForcedNamesParse) {
    // Every kind, None included, parses back from its own name.
    for (K k : {K::Gnome, K::Kde, K::Xfce, K::X11, K::None})
        EXPECT_EQ(ParsePointerBackend(PointerBackendName(k)), k);
    // Parsing ignores case, but it does not trim spaces, accept other names, or accept a prefix of
    // a name.
    EXPECT_EQ(ParsePointerBackend("KDE"), K::Kde);
    for (const char* bad : {"", "plasma", "gnome ", "x"})
        EXPECT_EQ(ParsePointerBackend(bad), std::nullopt) << bad;
}

TEST(PointerBackendChoice, ForcedBackendThatCannotBeReachedSupportsNothing) {
    // Display :65000, which cannot be opened, as the expected error confirms.
    const DesktopSession session{"", "x11", ":65000", ""};
    // A forced backend is built even when it is unreachable. It then supports nothing, reads all
    // defaults, and fails any Apply with the display's name.
    auto backend = MakePointerBackend(K::X11, session);
    EXPECT_EQ(backend->Name(), "x11");
    EXPECT_EQ(backend->Support(), PointerSupport{});
    EXPECT_EQ(backend->Read(), PointerValues{});
    EXPECT_EQ(backend->Apply({.acceleration = 1}),
              PointerResult::Failed("cannot open the X display :65000"));
    EXPECT_EQ(MakePointerBackend(K::None, session)->Support(), PointerSupport{});
}

// Spaces become underscores, ':' and '/' are dropped, and '-' and '_' are kept.
TEST(XfconfDeviceName, KeepsWhatXfconfKeeps) {
    EXPECT_EQ(XfconfDeviceName("Logitech USB Optical Mouse"), "Logitech_USB_Optical_Mouse");
    EXPECT_EQ(XfconfDeviceName("SYNA801A:00 06CB:CEC6 Touchpad"), "SYNA801A00_06CBCEC6_Touchpad");
    EXPECT_EQ(XfconfDeviceName("TPPS/2 Elan-TrackPoint_x"), "TPPS2_Elan-TrackPoint_x");
}

// The level follows the ratio num/den. A ratio of 1 or less gives 0, as does a zero denominator.
// 3/2 and 2/1 give 1; 5/2 and 4/1 give 2.
TEST(X11Acceleration, LevelsOfTheCoreFactor) {
    struct Case {
        int num, den, level;
    };
    for (const Case c : {Case{1, 1, 0}, Case{0, 1, 0}, Case{1, 0, 0}, Case{3, 2, 1}, Case{2, 1, 1},
                         Case{5, 2, 2}, Case{4, 1, 2}})
        EXPECT_EQ(AccelerationLevel(c.num, c.den), c.level) << c.num << "/" << c.den;
    // The numerator built for each level, over a denominator of 1, maps back to that level.
    for (int level : {0, 1, 2})
        EXPECT_EQ(AccelerationLevel(AccelerationNumerator(level), 1), level);
}

}  // namespace
}  // namespace kelv::settings
