// Two mice alike on one machine: the link takes both its handles from one of them, and kelvctl's
// --device picks either.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "device/device_choice.h"
#include "device/device_link.h"
#include "resources/bundle.h"
#include "tests/device/descriptor_fixtures.h"
#include "tests/device/fake_kernel.h"
#include "tests/device/sysfs_fixture.h"

namespace kelv::cli {
namespace {

using device::testing::FakeKernel;

// Mice with separate command and data interfaces, told apart by their chip types.
class TwoMice : public ::testing::Test {
  protected:
    struct Interface {
        const char* node;
        int mouse;  // 0 or 1
        int interface;
    };
    // Each mouse a USB device of its own (ports 1 and 2), its interfaces listed in this order.
    void Attach(device::testing::SysfsFixture& tree, const std::vector<Interface>& interfaces) {
        kernel.nodes.clear();
        for (const Interface& i : interfaces) {
            tree.AddNode(i.node, 3, ids.vendorId, ids.productId, "GamingMouse",
                         device::testing::kVendorCommandCollection, "0105",
                         static_cast<std::size_t>(i.mouse + 1));
            kernel.nodes[tree.Dev() + "/" + i.node] = {ids.vendorId, ids.productId, true,
                                                       mice[i.mouse].get(), i.interface};
        }
    }
    static std::unique_ptr<device::VirtualMouse> Mouse(device::Clock& clock, std::uint8_t chip) {
        device::VirtualMouseOptions options;
        options.chipType = chip;
        options.separateInterfaces = true;
        return std::make_unique<device::VirtualMouse>(clock, res::Get("KELV731xData"), options);
    }

    device::DeviceIds ids = device::DeviceIdsFromImage(res::Get("KELV731xData"));
    device::testing::FakeClock clock;
    std::unique_ptr<device::VirtualMouse> mice[2] = {Mouse(clock, 4), Mouse(clock, 1)};
    static constexpr std::uint8_t kChips[2] = {4, 1};
    FakeKernel kernel;
};

class NoHost : public device::Host {};

// Whatever order the kernel lists the interfaces in, the link's handles belong to one mouse:
// the one whose interface is listed first.
TEST_F(TwoMice, TheLinkNeverMixesTheirInterfaces) {
    const struct {
        const char* name;
        std::vector<Interface> interfaces;
        int taken;
    } cases[] = {
        {"one after the other",
         {{"hidraw0", 0, 0}, {"hidraw1", 0, 1}, {"hidraw2", 1, 0}, {"hidraw3", 1, 1}},
         0},
        // The last command interface is the second mouse's, the last data one the first's.
        {"interleaved",
         {{"hidraw0", 1, 1}, {"hidraw1", 0, 0}, {"hidraw2", 0, 1}, {"hidraw3", 1, 0}},
         1},
        {"data first",
         {{"hidraw0", 0, 1}, {"hidraw1", 1, 1}, {"hidraw2", 1, 0}, {"hidraw3", 0, 0}},
         0},
        // A first mouse with its command interface only is no mouse; the second is taken whole.
        {"half a mouse first", {{"hidraw0", 0, 0}, {"hidraw1", 1, 1}, {"hidraw2", 1, 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device::testing::SysfsFixture tree;
        Attach(tree, c.interfaces);
        device::HidrawPort port({tree.Sysfs(), tree.Dev()}, kernel, &clock);
        NoHost host;
        device::DeviceLink link(port, clock, host, device::EnglishLinkTexts());
        link.SetDefaultImage(res::Get("KELV731xData"));
        std::uint16_t release = 0;
        ASSERT_TRUE(link.OpenDevice(ids.vendorId, ids.productId, release));
        for (auto& mouse : mice) mouse->ClearLog();
        EXPECT_EQ(link.ReadDevInfo(), device::DevInfoResult::Accepted);
        EXPECT_EQ(link.ChipType(), kChips[c.taken]);
        EXPECT_FALSE(mice[c.taken]->Log().empty());
        EXPECT_TRUE(mice[1 - c.taken]->Log().empty());
    }
}

TEST_F(TwoMice, DevicePicksEitherAndWithoutItTheFirstIsNamed) {
    device::testing::SysfsFixture tree;
    Attach(tree, {{"hidraw0", 1, 1}, {"hidraw1", 0, 0}, {"hidraw2", 0, 1}, {"hidraw3", 1, 0}});
    const std::string dev = tree.Dev();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string chip;  // part of info's output; "" for a failure
        std::string err;   // part of stderr
    } cases[] = {
        {{"info"},
         0,
         "chip type       1\n",
         "kelvctl: note: 2 mice are attached; this is mouse 1 (" + dev +
             "/hidraw0): choose another with --device N or --device PATH (see kelvctl list)\n"},
        {{"--device", "1", "info"}, 0, "chip type       1\n", ""},
        {{"info", "--device=2"}, 0, "chip type       4\n", ""},
        {{"--device", dev + "/hidraw2", "info"}, 0, "chip type       4\n", ""},
        {{"--device", dev + "/hidraw3", "info"}, 0, "chip type       1\n", ""},
        {{"--device", "hidraw1", "info"}, 0, "chip type       4\n", ""},
        {{"--device", "3", "info"},
         1,
         "",
         "kelvctl: --device 3: there are 2 mice (see kelvctl list)"},
        {{"--device", "0", "info"}, 1, "", "--device 0: there are 2 mice"},
        {{"--device", dev + "/hidraw9", "info"}, 1, "", "no interface of the mouse by that name"},
        {{"--device", "/hidraw1", "info"}, 1, "", "no interface of the mouse by that name"},
        {{"--device"}, 2, "", "--device: 1 required PATH|N missing"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        GlobalOptions options;
        options.sysfsRoot = tree.Sysfs();
        options.devRoot = dev;
        options.hidrawCalls = &kernel;
        options.clock = &clock;
        std::ostringstream out, err;
        EXPECT_EQ(cli::Run(c.args, out, err, options), c.status) << err.str();
        if (c.status == 0) {
            EXPECT_NE(out.str().find(c.chip), std::string::npos) << out.str();
            EXPECT_EQ(err.str(), c.err);
        } else {
            EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        }
    }
    // list numbers them as --device does, whichever is chosen.
    GlobalOptions options;
    options.sysfsRoot = tree.Sysfs();
    options.devRoot = dev;
    options.hidrawCalls = &kernel;
    std::ostringstream out, err;
    ASSERT_EQ(cli::Run({"--device", "2", "list"}, out, err, options), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    const char* numbers[] = {"1", "2", "2", "1"};
    for (const char* number : numbers) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_NE(line.find(std::string(" yes  ") + number + "     GamingMouse"), std::string::npos)
            << line;
    }
}

}  // namespace
}  // namespace kelv::cli
