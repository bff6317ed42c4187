// Why a node of this user cannot be opened, as list, info and a command that gives up on the
// mouse say it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <sstream>

#include "cli/cli.h"
#include "device/device_choice.h"
#include "resources/bundle.h"
#include "tests/device/descriptor_fixtures.h"
#include "tests/device/fake_kernel.h"
#include "tests/device/sysfs_fixture.h"

namespace kelv::cli {
namespace {

// What one in-process run of the command line leaves behind: its exit status and all it wrote to
// each of the two streams.
struct Output {
    int status;
    std::string out, err;
};

// The mouse on one node the kernel refuses with the given error.
class UnopenedMouse : public ::testing::Test {
  protected:
    // Builds a fresh sysfs tree and fake kernel on every call, so runs share only the clock. The
    // single node hidraw0 carries the mouse's ids but is marked unopenable, so each open attempt
    // gets openError back.
    Output Run(int openError, const std::vector<std::string>& args) {
        device::testing::SysfsFixture tree;
        tree.AddNode("hidraw0", 3, ids.vendorId, ids.productId, "GamingMouse",
                     device::testing::kVendorCommandCollection, "0105");
        device::testing::FakeKernel kernel;
        device::testing::FakeKernel::Node node;
        node.vendor = ids.vendorId;
        node.product = ids.productId;
        node.openable = false;
        node.openError = openError;
        // The fake kernel keys nodes by full device path, so the key must be built from the same
        // Dev() root that is passed as devRoot below.
        kernel.nodes[tree.Dev() + "/hidraw0"] = node;
        GlobalOptions options;
        options.sysfsRoot = tree.Sysfs();
        options.devRoot = tree.Dev();
        options.hidrawCalls = &kernel;
        options.clock = &clock;
        std::ostringstream out, err;
        const int status = cli::Run(args, out, err, options);
        return {status, out.str(), err.str()};
    }
    // The ids come from the bundled image, so the fixture node matches whatever mouse that image
    // describes.
    device::DeviceIds ids = device::DeviceIdsFromImage(res::Get("KELV731xData"));
    device::testing::FakeClock clock;
};

// Each errno goes through five runs: list, list --json, info, dump and info --json. EACCES and
// EPERM map to the same reason text.
TEST_F(UnopenedMouse, ListInfoAndDumpSayWhy) {
    const struct {
        int error;
        std::string why;
    } cases[] = {
        {EACCES, "permission denied"},      {EPERM, "permission denied"},
        {EBUSY, "held by another program"}, {ENODEV, "gone"},
        {EIO, "input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Output list = Run(c.error, {"list"});
        // A node that cannot be opened is still listed, so list itself succeeds with status 0.
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_NE(list.out.find("/hidraw0: cannot be opened: " + c.why + "\n"), std::string::npos)
            << list.out;

        const Output listJson = Run(c.error, {"list", "--json"});
        ASSERT_EQ(listJson.status, 0) << listJson.err;
        // The fixture has one node, so it is the first and only row of interfaces.
        const auto row = nlohmann::json::parse(listJson.out).at("interfaces").at(0);
        EXPECT_EQ(row.at("openable"), false);
        EXPECT_EQ(row.at("openError"), c.why);

        // Permission has its own text naming the udev rule; every other reason is named.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info"}, std::vector<std::string>{"dump"}}) {
            const Output r = Run(c.error, args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            // The message is a single line: its only newline is its last character.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            // For example, EBUSY expects "it cannot be opened: held by another program", while
            // EACCES expects only the permission text.
            const std::string expected = c.error == EACCES || c.error == EPERM
                                             ? "this user may not open it"
                                             : "it cannot be opened: " + c.why;
            EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        }

        // info --json still prints a document while exiting 1. The vendor id is known from sysfs,
        // but nothing was opened, so it is not identified and layout is null.
        const Output info = Run(c.error, {"info", "--json"});
        EXPECT_EQ(info.status, 1);
        const auto doc = nlohmann::json::parse(info.out);
        EXPECT_EQ(doc.at("openError"), c.why);
        EXPECT_EQ(doc.at("identified"), false);
        EXPECT_EQ(doc.at("vendorId"), ids.vendorId);
        EXPECT_TRUE(doc.at("layout").is_null());
    }
}

// An interface that opens has no reason, in list and info alike.
TEST(OpenError, NoneForWhatOpens) {
    std::ostringstream out, err;
    device::testing::FakeClock clock;
    // The built-in virtual mouse with decoy interfaces: every listed interface opens, so every
    // openError must be null.
    ASSERT_EQ(cli::Run({"--virtual-mouse", "--virtual-decoys", "list", "--json"}, out, err, clock),
              0)
        << err.str();
    // Kept whole: a range-for over a member of the parsed temporary reads freed memory.
    const nlohmann::json listing = nlohmann::json::parse(out.str());
    for (const auto& row : listing.at("interfaces")) {
        EXPECT_EQ(row.at("openable"), true);
        EXPECT_TRUE(row.at("openError").is_null());
    }
    std::ostringstream info, infoErr;
    // info on the virtual mouse succeeds, and its JSON likewise has a null openError.
    ASSERT_EQ(cli::Run({"--virtual-mouse", "info", "--json"}, info, infoErr, clock), 0);
    EXPECT_TRUE(nlohmann::json::parse(info.str()).at("openError").is_null());
}

}  // namespace
}  // namespace kelv::cli
