// The window over the hidraw port, with a stand-in for the kernel.
#include <gtest/gtest.h>
#include <QEvent>
#include <QTimer>

#include <mutex>
#include <set>

#include "app/busy_form.h"
#include "app/main_window.h"
#include "device/hidraw_port.h"
#include "resources/bundle.h"
#include "tests/device/descriptor_fixtures.h"
#include "tests/device/fake_kernel.h"
#include "tests/device/sysfs_fixture.h"

namespace kelv::app {
namespace {

class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// The kernel holds a feature request as it does for a mouse that stopped answering (up to its
// 5 s): meanwhile the window paints and the busy pop-up animates, and Exit gives the request up
// at once. The node is closed once the kernel lets go of the request.
TEST(HidrawWindow, PaintsWhileTheKernelHoldsARequestAndExitGivesItUp) {
    const auto image = res::Get("KELV731xData");
    const device::DeviceIds ids = device::DeviceIdsFromImage(image);
    device::testing::SysfsFixture tree;
    tree.AddNode("hidraw0", 3, ids.vendorId, ids.productId, "HID Gaming mouse",
                 device::testing::kVendorCommandCollection, "0105");
    FakeClock clock;
    device::VirtualMouse mouse(clock, image, {});
    device::testing::FakeKernel kernel;
    kernel.nodes[tree.Dev() + "/hidraw0"] = {ids.vendorId, ids.productId, true, &mouse};
    device::HidrawPort port({tree.Sysfs(), tree.Dev()}, kernel, &clock);
    RecordingPrompt prompt;
    WindowServices services;
    services.port = &port;
    services.clock = &clock;
    services.prompt = &prompt;
    services.startDevTimer = false;
    TForm1 window(services);
    window.CreateBusyPopup();
    window.show();
    ASSERT_GT(window.Busy()->FrameCount(), 1);

    // Held from the first fetch of the read cycle: two probes, the identity's two reports and
    // the parameter section's read command come first.
    kernel.holdFromCall = 6;
    PaintCounter counter;
    std::set<int> frames;
    bool exited = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        {
            std::lock_guard lock(kernel.mutex);
            if (kernel.waiting == 0 || exited) return;
        }
        if (frames.empty()) window.installEventFilter(&counter);
        EXPECT_TRUE(window.Busy()->isVisible());
        frames.insert(window.Busy()->CurrentFrame());
        window.update();
        if (frames.size() < 2 || counter.paints == 0) return;
        exited = true;
        window.Btn_Exit_0Click();
    });
    watch.start();
    window.DevTimerTimer();
    watch.stop();

    EXPECT_TRUE(exited);
    EXPECT_GT(counter.paints, 0);
    EXPECT_FALSE(window.Link().Connected());
    EXPECT_TRUE(prompt.messages.empty()) << "nothing is said while the window closes";
    {
        std::lock_guard lock(kernel.mutex);
        EXPECT_EQ(kernel.waiting, 1);
        EXPECT_EQ(kernel.open.size(), 1u);
    }
    kernel.Release();
    kernel.WaitAllClosed();
}

}  // namespace
}  // namespace kelv::app
