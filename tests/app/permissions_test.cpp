// The window with the mouse's node there but not to be opened by this user (no udev rule).
#include <cerrno>
#include <cstring>

#include "window_fixture.h"

namespace kelv::app {
namespace {

using test::T;
using test::WindowTest;

TEST_F(WindowTest, AMouseThatMayNotBeOpenedGetsTheNoDeviceNoticeOnce) {
    port.SetMouse(nullptr);
    const int node = port.AddInterface(
        {"KELV731x", {mouse.VendorId(), mouse.ProductId(), 0x0100}, 8, /*openable=*/false});
    Window();
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_FALSE(Window().Link().Connected());
    // The notice names the node and why it does not open.
    EXPECT_EQ(prompt.messages,
              std::vector<QString>{T(1, "Str100") + "\r" + T(1, "Str101") + "\rvirtual:other/" +
                                   QString::number(node) + ": " + std::strerror(EACCES)});
    EXPECT_TRUE(Window().State().deviceLostView);
    EXPECT_EQ(VisibleGroup(), 1);
    EXPECT_TRUE(Shown("Disable"));

    // Once the rule lets it open, it is found and read.
    port.RemoveInterface(node);
    Tick();
    port.SetMouse(&mouse);
    Tick();
    EXPECT_TRUE(Window().Link().Connected());
    EXPECT_FALSE(Window().State().deviceLostView);
    EXPECT_EQ(prompt.messages.size(), 1u);
}

}  // namespace
}  // namespace kelv::app
