// The hidraw backend over a fixture sysfs tree and a stand-in for the kernel.
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "device/hidraw_port.h"
#include "tests/device/descriptor_fixtures.h"
#include "tests/device/fake_kernel.h"
#include "tests/device/sysfs_fixture.h"
#include "tests/device/test_support.h"

namespace kelv::device {
namespace {

using testing::FakeKernel;
using testing::kProduct;
using testing::kVendor;

struct HidrawRig {
    HidrawRig()
        : image(testing::TestImage()),
          mouse(clock, image, {}),
          port(HidrawRoots{tree.Sysfs(), tree.Dev()}, kernel, &clock),
          link(port, clock, host, EnglishLinkTexts()) {
        kernel.clock = &clock;
        tree.AddNode("hidraw0", 3, 0x046D, 0xC31C, "Logi USB Keyboard", testing::kBootKeyboard,
                     "6400");
        tree.AddNode("hidraw1", 3, kVendor, kProduct, "HID Gaming mouse",
                     testing::kMultiCollectionMouse, "0105");
        tree.AddNode("hidraw2", 3, kVendor, kProduct, "HID Gaming mouse",
                     testing::kVendorCommandCollection, "0105");
        tree.AddNode("hidraw10", 5, 0x046D, 0xB01A, "BT Mouse", testing::kMultiCollectionMouse, "");
        kernel.nodes[tree.Dev() + "/hidraw0"] = {0x046D, 0xC31C, true, nullptr};
        kernel.nodes[tree.Dev() + "/hidraw1"] = {kVendor, kProduct, true, nullptr};
        kernel.nodes[tree.Dev() + "/hidraw2"] = {kVendor, kProduct, true, &mouse};
        kernel.nodes[tree.Dev() + "/hidraw10"] = {0x046D, 0xB01A, false, nullptr};
        link.SetDefaultImage(image);
    }
    testing::SysfsFixture tree;
    FakeKernel kernel;
    std::vector<std::uint8_t> image;
    testing::FakeClock clock;
    testing::RecordingHost host;
    VirtualMouse mouse;
    HidrawPort port;
    DeviceLink link;
};

// The mouse's node as it is without the udev rule: listed, but it does not open, so it never
// raises the count of interfaces that do. The no-device notice comes once, whether another
// interface opens (the count rose and the search failed) or none does, and again when the node
// has been away.
TEST(Hidraw, AMouseThatMayNotBeOpenedGetsTheNoDeviceNoticeOnce) {
    for (const bool keyboardOpens : {true, false}) {
        SCOPED_TRACE(keyboardOpens ? "the keyboard opens" : "nothing opens");
        HidrawRig rig;
        rig.kernel.nodes[rig.tree.Dev() + "/hidraw2"].openable = false;
        rig.kernel.nodes[rig.tree.Dev() + "/hidraw0"].openable = keyboardOpens;
        rig.kernel.nodes[rig.tree.Dev() + "/hidraw1"].openable = false;
        const std::string plain =
            "No Device Found\rPlease check your device is attached to USB port";
        // Where the presence tick finds the node refused, the notice says which and why; a
        // search that followed a rise of the count says no more than the plain notice.
        const std::string denied =
            plain + "\r" + rig.tree.Dev() + "/hidraw2: " + std::strerror(EACCES);
        const std::string first = keyboardOpens ? plain : denied;
        for (int tick = 0; tick < 3; ++tick) rig.link.DevTimerTimer();
        EXPECT_FALSE(rig.link.Connected());
        EXPECT_EQ(rig.host.messages, std::vector<std::string>{first});

        rig.kernel.nodes.erase(rig.tree.Dev() + "/hidraw2");  // unplugged
        std::filesystem::remove_all(rig.tree.Sysfs() + "/class/hidraw/hidraw2");
        rig.link.DevTimerTimer();
        EXPECT_EQ(rig.host.messages.size(), 1u);
        rig.tree.AddNode("hidraw2", 3, kVendor, kProduct, "HID Gaming mouse",
                         testing::kVendorCommandCollection, "0105");
        rig.kernel.nodes[rig.tree.Dev() + "/hidraw2"] = {kVendor, kProduct, false, &rig.mouse};
        rig.link.DevTimerTimer();
        rig.link.DevTimerTimer();
        EXPECT_EQ(rig.host.messages, (std::vector<std::string>{first, denied}));

        // With the rule in place it opens: found and read, no further notice.
        rig.kernel.nodes[rig.tree.Dev() + "/hidraw2"].openable = true;
        rig.link.DevTimerTimer();
        EXPECT_TRUE(rig.link.Connected());
        EXPECT_EQ(rig.host.messages.size(), 2u);
    }
}

TEST(Hidraw, ListsNodesInNumericOrderWithWhatSysfsTells) {
    HidrawRig rig;
    std::filesystem::create_directories(rig.tree.Sysfs() + "/class/hidraw/not-a-node");
    const auto rows = rig.port.Describe();
    ASSERT_EQ(rows.size(), 4u);
    struct Expected {
        const char* node;
        std::uint16_t vendor, product, release, feature;
        bool openable;
        const char* name;
    };
    const Expected expected[] = {
        {"hidraw0", 0x046D, 0xC31C, 0x6400, 0, true, "Logi USB Keyboard"},
        {"hidraw1", kVendor, kProduct, 0x0105, 6, true, "HID Gaming mouse"},
        {"hidraw2", kVendor, kProduct, 0x0105, 8, true, "HID Gaming mouse"},
        {"hidraw10", 0x046D, 0xB01A, 0, 6, false, "BT Mouse"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].path, rig.tree.Dev() + "/" + expected[i].node);
        EXPECT_EQ(rows[i].attributes.vendorId, expected[i].vendor) << i;
        EXPECT_EQ(rows[i].attributes.productId, expected[i].product) << i;
        EXPECT_EQ(rows[i].attributes.release, expected[i].release) << i;
        EXPECT_EQ(rows[i].featureReportLength, expected[i].feature) << i;
        EXPECT_EQ(rows[i].openable, expected[i].openable) << i;
        EXPECT_EQ(rows[i].name, expected[i].name) << i;
    }
    EXPECT_TRUE(rig.kernel.open.empty());
}

TEST(Hidraw, LinkFindsTheMouseAndSpeaksThroughFeatureIoctls) {
    HidrawRig rig;
    EXPECT_EQ(rig.link.CountHidInterfaces(), 3);
    std::uint16_t version = 0;
    ASSERT_TRUE(rig.link.OpenDevice(kVendor, kProduct, version));
    EXPECT_EQ(version, 0x0105);
    EXPECT_EQ(rig.kernel.lastFlags, O_RDWR | O_CLOEXEC);
    EXPECT_EQ(rig.kernel.open.size(), 1u);  // hidraw1 (feature length 6) was closed again
    rig.kernel.sent.clear();
    std::vector<std::uint8_t> section(145);
    rig.kernel.pendingEintr = 1;  // an interrupted call is repeated, not failed
    ASSERT_TRUE(rig.link.ReadSection(1, 0, 145, section));
    ASSERT_EQ(rig.kernel.sent.size(), 1u);
    EXPECT_EQ(rig.kernel.sent[0], (Report{0x40, 0x06, 1, 0, 0, 145, 0, 0}));
    EXPECT_TRUE(std::equal(section.begin(), section.end(), rig.mouse.Profile().begin()));
    rig.link.CloseDevice();
    EXPECT_TRUE(rig.kernel.open.empty());
}

// What a failed feature-report ioctl means: a device that has gone or that stopped answering
// (usbhid's ETIMEDOUT, or any error after seconds of waiting, as uhid gives EIO) ends the
// transfer at once with the no-device notice and nothing further sent; a refusal does not. A
// quick EIO followed within moments by ENODEV (uhid's device leaving) is a device gone.
TEST(Hidraw, AFailedCallCarriesItsCause) {
    const struct {
        int error;
        std::uint64_t waited;
        int goneAfter;  // failures before the node says ENODEV; 0 = never
        HidResult result;
    } cases[] = {
        {ENODEV, 0, 0, {HidFault::Unplugged, ENODEV}},
        {ETIMEDOUT, 5000000, 0, {HidFault::Stopped, ETIMEDOUT}},
        {EIO, 5000000, 0, {HidFault::Stopped, EIO}},
        {EPIPE, 1500000, 0, {HidFault::Stopped, EPIPE}},
        {EIO, 2000, 0, {HidFault::Refused, EIO}},
        {EPIPE, 0, 0, {HidFault::Refused, EPIPE}},
        {EIO, 0, 1, {HidFault::Unplugged, ENODEV}},
        {EIO, 0, 20, {HidFault::Unplugged, ENODEV}},
        {EIO, 0, 200, {HidFault::Refused, EIO}},  // still there after the moment: a refusal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.error) + " after " + std::to_string(c.waited) + " us, " +
                     std::to_string(c.goneAfter));
        HidrawRig rig;
        std::uint16_t version = 0;
        ASSERT_TRUE(rig.link.OpenDevice(kVendor, kProduct, version));
        rig.kernel.failWith = c.error;
        rig.kernel.failAfterMicros = c.waited;
        rig.kernel.goneAfterFailures = c.goneAfter;
        rig.kernel.sent.clear();
        std::vector<std::uint8_t> page(256, 0);
        EXPECT_FALSE(rig.link.ReadMemory(0x4000, 256, page));
        ASSERT_TRUE(rig.link.FirstFailure());
        EXPECT_EQ(rig.link.FirstFailure()->result, c.result);
        const bool gone = DeviceGone(c.result.fault);
        EXPECT_EQ(rig.link.Connected(), !gone);
        EXPECT_EQ(rig.link.MouseLeft(), gone);
        EXPECT_EQ(rig.host.messages.size(), gone ? 1u : 0u);
        // Refused again, or not asked at all.
        EXPECT_FALSE(rig.link.SendData(1, 2, 3, 4, 5, 6, 7));
        EXPECT_EQ(rig.link.FailedReports(), gone ? 1 : 2);
        EXPECT_EQ(rig.host.messages.size(), gone ? 1u : 0u);
    }
}

// A node that does not open keeps the reason, so that permission, a holder and a node gone can
// be told apart; an interrupted open is tried again, and an open that succeeds clears the reason.
TEST(Hidraw, AnOpenThatFailsKeepsItsCause) {
    const struct {
        const char* what;
        const char* node;
        bool openable;
        int openError, interruptions;
        int error;  // LastOpenError afterwards; 0: opened
    } cases[] = {
        {"not this user's", "/hidraw2", false, EACCES, 0, EACCES},
        {"held by another program", "/hidraw2", false, EBUSY, 0, EBUSY},
        {"device gone", "/hidraw2", false, ENODEV, 0, ENODEV},
        {"no such node", "/hidraw7", true, 0, 0, ENOENT},
        {"interrupted, then refused", "/hidraw2", false, EACCES, 2, EACCES},
        {"interrupted, then opened", "/hidraw2", true, 0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HidrawRig rig;
        // A refusal beforehand, so that success has something to clear.
        EXPECT_EQ(rig.port.Open(rig.tree.Dev() + "/hidraw10"), nullptr);
        EXPECT_EQ(rig.port.LastOpenError(), EACCES);
        auto& node = rig.kernel.nodes[rig.tree.Dev() + "/hidraw2"];
        node.openable = c.openable;
        node.openError = c.openError;
        node.interruptions = c.interruptions;
        const auto device = rig.port.Open(rig.tree.Dev() + c.node);
        EXPECT_EQ(device != nullptr, c.error == 0);
        EXPECT_EQ(rig.port.LastOpenError(), c.error);
    }
}

// A reply or a send of another length than the report's is no answer: noise, or a refusal.
TEST(Hidraw, AReplyOfAnotherLengthIsNoise) {
    for (const int length : {0, 1, 7}) {
        HidrawRig rig;
        std::uint16_t version = 0;
        ASSERT_TRUE(rig.link.OpenDevice(kVendor, kProduct, version));
        rig.kernel.replyLength = length;
        std::vector<std::uint8_t> section(104, 0);
        EXPECT_TRUE(rig.link.ReadSection(0, 0, 104, section));
        EXPECT_TRUE(std::ranges::all_of(section, [](std::uint8_t b) { return b == 0xFF; }));
        ASSERT_TRUE(rig.link.FirstFailure());
        EXPECT_EQ(rig.link.FirstFailure()->result.fault, HidFault::Noise) << length;
        EXPECT_EQ(rig.link.FailedFetches(), 15) << length;
        rig.kernel.replyLength = 8;
        rig.kernel.sentLength = 5;
        rig.link.ForgetFailedReports();
        EXPECT_FALSE(rig.link.WriteParameterPiece(0, 1, 0, 0, 1));
        EXPECT_EQ(rig.link.FirstFailure()->result.fault, HidFault::Refused);
    }
}

// While the kernel holds a call (up to its timeout), the caller's host keeps pumping; a call the
// answer comes to returns it.
TEST(Hidraw, TheHostPumpsWhileTheKernelHoldsACall) {
    HidrawRig rig;
    std::uint16_t version = 0;
    ASSERT_TRUE(rig.link.OpenDevice(kVendor, kProduct, version));
    rig.kernel.hold = true;
    int pumps = 0;
    rig.host.onPump = [&] {
        if (++pumps == 2) rig.kernel.Release();
    };
    std::array<std::uint8_t, 104> section{};
    EXPECT_TRUE(rig.link.ReadSection(0, 0, 104, section));
    EXPECT_GE(pumps, 2);
    EXPECT_EQ(rig.link.FailedReports(), 0);
    EXPECT_TRUE(std::equal(section.begin(), section.end(), rig.mouse.Parameter().begin()));
}

// The window closing from inside the pump gives the call up at once; the node is closed only
// when the kernel lets go of it, so that its number is not reused under the call.
TEST(Hidraw, ClosingGivesUpACallTheKernelStillHolds) {
    HidrawRig rig;
    std::uint16_t version = 0;
    ASSERT_TRUE(rig.link.OpenDevice(kVendor, kProduct, version));
    rig.kernel.hold = true;
    rig.host.onPump = [&] { rig.link.Shutdown(); };
    EXPECT_FALSE(rig.link.SendCommand(0x0D, 0, 0, 0, 0));
    EXPECT_FALSE(rig.link.Connected());
    EXPECT_TRUE(rig.host.messages.empty());
    {
        std::lock_guard lock(rig.kernel.mutex);
        EXPECT_EQ(rig.kernel.open.size(), 1u);
    }
    rig.kernel.Release();
    rig.kernel.WaitAllClosed();
    // Nothing more is sent, nor searched for.
    std::uint16_t again = 0;
    EXPECT_FALSE(rig.link.OpenDevice(kVendor, kProduct, again));
    EXPECT_TRUE(rig.kernel.open.empty());
}

TEST(Hidraw, UnplugMidTransferLeavesTheRestFF) {
    for (int error : {ENODEV, EIO, EPIPE}) {
        HidrawRig rig;
        std::uint16_t version = 0;
        ASSERT_TRUE(rig.link.OpenDevice(kVendor, kProduct, version));
        rig.kernel.failWith = error;
        rig.kernel.failAfterCalls = 1 + 5 + 1;  // the command and five fetches get through
        std::vector<std::uint8_t> page(256, 0);
        EXPECT_TRUE(rig.link.ReadMemory(0x0200, 256, page)) << error;
        for (std::size_t i = 0; i < page.size(); ++i) {
            EXPECT_EQ(page[i], i < 35 ? rig.image[256 + i] : 0xFF) << error << " " << i;
        }
    }
}

TEST(Hidraw, MissingSysfsMeansNoInterfaces) {
    FakeKernel kernel;
    HidrawPort port(HidrawRoots{"/nonexistent/sys", "/nonexistent/dev"}, kernel);
    EXPECT_TRUE(port.ListInterfaces().empty());
    EXPECT_TRUE(port.Describe().empty());
    EXPECT_EQ(port.Open("/nonexistent/dev/hidraw0"), nullptr);
}

}  // namespace
}  // namespace kelv::device
