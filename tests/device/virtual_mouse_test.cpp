// The virtual mouse's own behaviour: its starting state, the device side of the protocol, restart
// and being kept in a file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "device/logging_port.h"
#include "tests/device/sysfs_fixture.h"
#include "tests/device/test_support.h"

namespace kelv::device {
namespace {

using testing::FakeClock;
using testing::TestImage;

// Builds a mouse from the same test image once per layout. It checks the ids, byte 6 of the
// parameter section, and that the profile equals the image from offset 104. Where the layout has a
// macro address, it also checks that the image from offset 256 onward sits in memory at that
// address.
TEST(VirtualMouse, StartsFromTheImageInEachLayout) {
    const auto image = TestImage();
    struct Case {
        Layout layout;
        std::uint16_t macroAddress;
        std::uint8_t modeFlags;
    };
    // A macroAddress of 0 marks the layout whose memory is not compared with the image; that
    // layout also expects 0xFF rather than 0xBF in parameter byte 6.
    for (const Case c :
         {Case{Layout::A, 0x0200, 0xBF}, Case{Layout::B, 0x4000, 0xBF}, Case{Layout::C, 0, 0xFF}}) {
        FakeClock clock;
        VirtualMouseOptions options;
        options.layout = c.layout;
        VirtualMouse mouse(clock, image, options);
        EXPECT_EQ(mouse.VendorId(), 0xF731);
        EXPECT_EQ(mouse.ProductId(), 0x7307);
        EXPECT_EQ(mouse.Parameter()[6], c.modeFlags);
        EXPECT_TRUE(
            std::equal(mouse.Profile().begin(), mouse.Profile().end(), image.begin() + 104));
        if (c.macroAddress != 0) {
            EXPECT_TRUE(std::equal(image.begin() + 256, image.end(),
                                   mouse.Memory().begin() + c.macroAddress));
        }
        // Sums parameter bytes 0 to 102; for layout C, byte 103 must be the low byte of that sum
        // XORed with 0x5A, so a sum of 0x1234 expects 0x34 ^ 0x5A = 0x6E.
        unsigned sum = 0;
        for (int i = 0; i < 103; ++i) sum += mouse.Parameter()[i];
        if (c.layout == Layout::C) {
            EXPECT_EQ(mouse.Parameter()[103], ((sum & 0xFF) ^ 0x5A));
        }
    }
    // An image of zeros (or a short one) still gives a working mouse.
    FakeClock clock;
    // Ten zero bytes are shorter than the offsets 104 and 256 read above, yet construction must
    // still succeed, and the vendor id then comes out 0.
    VirtualMouse blank(clock, std::vector<std::uint8_t>(10, 0), {});
    EXPECT_EQ(blank.VendorId(), 0);
}

TEST(VirtualMouse, RefusesMalformedReports) {
    FakeClock clock;
    VirtualMouseOptions options;
    // With separate interfaces, interface 0 takes 0x40 command reports and interface 1 takes 0x41
    // data reports, which the last two refused cases rely on.
    options.separateInterfaces = true;
    VirtualMouse mouse(clock, TestImage(), options);
    const std::pair<int, Report> refused[] = {
        {0, {0x40, 0x05, 0, 10, 1, 2, 3, 0}},  // count 0
        {0, {0x40, 0x05, 0, 10, 1, 2, 3, 4}},  // count 4
        {0, {0x40, 0x05, 2, 10, 1, 2, 3, 1}},  // no section 2
        {0, {0x40, 0x06, 3, 0, 0, 10, 0, 0}},
        {0, {0x40, 0x01, 0, 0, 0, 0, 0, 0}},  // unknown command
        {0, {0x42, 0x0D, 0, 0, 0, 0, 0, 0}},  // unknown report
        {1, {0x40, 0x0D, 0, 0, 0, 0, 0, 0}},  // command on the data interface
        {0, {0x41, 1, 2, 3, 4, 5, 6, 7}},     // data on the command interface
    };
    // Copied before the loop so that a refused report that still wrote part of the parameter
    // section makes the later comparison fail.
    const auto before = mouse.Parameter();
    for (const auto& [iface, report] : refused) {
        // Streaming the command byte names the failing case in the test output.
        EXPECT_FALSE(mouse.HandleSetFeature(iface, report)) << int{report[1]};
    }
    EXPECT_EQ(mouse.Parameter(), before);
    // A 0x41 fetch on the command interface is refused as well.
    Report fetch{0x41};
    EXPECT_FALSE(mouse.HandleGetFeature(0, fetch));
    // A piece past the end of the section stores only what fits.
    EXPECT_TRUE(mouse.HandleSetFeature(0, {0x40, 0x05, 1, 143, 9, 8, 7, 6}));
    EXPECT_EQ(mouse.Profile()[143], 9);
    EXPECT_EQ(mouse.Profile()[144], 8);
}

// The 0x0E command restarts the mouse, which then stays absent for exactly restartMicros. The fake
// clock is advanced by hand, so 799999 µs is still gone and 800000 is back, with no real waiting.
TEST(VirtualMouse, RestartLeavesTheBusForTheSetTime) {
    FakeClock clock;
    VirtualMouseOptions options;
    options.restartMicros = 800000;
    VirtualMouse mouse(clock, TestImage(), options);
    VirtualHidPort port(&mouse);
    auto handle = port.Open("virtual:kelv731x/0");
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle->SetFeature({0x40, 0x0E, 0, 0, 0, 0, 0, 0}));
    // During the restart the port lists nothing and refuses to open the mouse's own path.
    EXPECT_TRUE(port.ListInterfaces().empty());
    EXPECT_EQ(port.Open("virtual:kelv731x/0"), nullptr);
    clock.now += 799999;
    EXPECT_FALSE(mouse.Present());
    clock.now += 1;
    EXPECT_TRUE(mouse.Present());
    EXPECT_EQ(port.ListInterfaces(), std::vector<std::string>{"virtual:kelv731x/0"});
    Report fetch{0x41};
    EXPECT_FALSE(handle->GetFeature(fetch));  // the handle from before the restart stays dead
    // A fresh open after the return works where the old handle does not.
    EXPECT_TRUE(port.Open("virtual:kelv731x/0")->GetFeature(fetch));
    // Only interface 0 exists by default, and hidraw paths are not served by this port.
    EXPECT_EQ(port.Open("virtual:kelv731x/1"), nullptr);
    EXPECT_EQ(port.Open("/dev/hidraw0"), nullptr);
}

// The stand-in port says why an open failed as a hidraw node would.
TEST(VirtualMouse, PortOpenKeepsWhyItFailed) {
    FakeClock clock;
    VirtualMouse mouse(clock, TestImage(), {});
    VirtualHidPort virtualPort(&mouse);
    // AddInterface returns the number used in a "virtual:other/<n>" path; the cases expect the one
    // whose last field is false to fail with EACCES.
    const int refusing = virtualPort.AddInterface({"Keyboard", {0x046D, 0xC31C, 0x6400}, 8, false});
    const int opening = virtualPort.AddInterface({"Other", {0x046D, 0xC31D, 0x6400}, 8, true});
    // Through the report log too: -vv must not lose why a node did not open.
    LoggingPort port(virtualPort, [](const std::string&) {});
    const struct {
        std::string path;
        bool unplugged;
        int error;
    } cases[] = {
        {"virtual:kelv731x/0", false, 0},
        {"virtual:other/" + std::to_string(refusing), false, EACCES},
        {"virtual:other/" + std::to_string(opening), false, 0},
        {"virtual:kelv731x/0", true, ENOENT},
        {"virtual:kelv731x/1", false, ENOENT},
        {"virtual:other/99", false, ENOENT},
        {"/dev/hidraw0", false, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The mouse is plugged back after its case, so the cases after it see it present again.
        if (c.unplugged) mouse.Unplug();
        const auto device = port.Open(c.path);
        EXPECT_EQ(device != nullptr, c.error == 0);
        // A successful open must leave the error at 0, not at the value from the case before it.
        EXPECT_EQ(port.LastOpenError(), c.error);
        if (c.unplugged) mouse.Plug();
    }
}

// Uses the fixture only for its temporary folder, which it removes on destruction. Temporaries
// counts entries whose name contains ".kelvtmp-".
class VirtualMouseFile : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) { return dir.Root() + "/" + name; }
    int Temporaries() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
            count += entry.path().filename().string().find(".kelvtmp-") != std::string::npos;
        return count;
    }
    testing::SysfsFixture dir;  // just a temporary folder here
    FakeClock clock;
};

TEST_F(VirtualMouseFile, KeepsSectionsMemoryAndLayout) {
    VirtualMouseOptions options;
    options.layout = Layout::C;
    options.chipType = 17;
    VirtualMouse mouse(clock, TestImage(), options);
    mouse.Parameter()[33] = 2;
    mouse.Profile()[0] = 0x10;
    mouse.Memory()[0x5FFF] = 0xAB;
    std::string error;
    // The second save checks that replacing an existing file works too.
    ASSERT_TRUE(SaveVirtualMouse(mouse, Path("mouse.kvm"), error)) << error;
    ASSERT_TRUE(SaveVirtualMouse(mouse, Path("mouse.kvm"), error)) << error;  // replaces it

    // Starts from an empty image and default options, so every value matched below must come from
    // the file; missing starts true so the test sees the load clear it.
    VirtualMouse loaded(clock, {}, {});
    bool missing = true;
    ASSERT_TRUE(LoadVirtualMouse(loaded, Path("mouse.kvm"), missing, error)) << error;
    EXPECT_FALSE(missing);
    EXPECT_EQ(loaded.Options().layout, Layout::C);
    EXPECT_EQ(loaded.Options().chipType, 17);
    EXPECT_EQ(loaded.Parameter(), mouse.Parameter());
    EXPECT_EQ(loaded.Profile(), mouse.Profile());
    EXPECT_EQ(loaded.Memory(), mouse.Memory());
    int files = 0;
    // Counts regular files only, because the fixture's sys and dev folders also live in the root;
    // one file means no temporary was left.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root())) {
        files += entry.is_regular_file();
    }
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

TEST_F(VirtualMouseFile, MissingDamagedAndForeignFilesAreToldApart) {
    VirtualMouse mouse(clock, TestImage(), {});
    std::string error;
    ASSERT_TRUE(SaveVirtualMouse(mouse, Path("good.kvm"), error));
    const auto good = std::filesystem::file_size(Path("good.kvm"));
    std::filesystem::copy_file(Path("good.kvm"), Path("short.kvm"));
    // A good file cut by one byte, and a five-byte text file, must give different reasons, each
    // naming the path.
    std::filesystem::resize_file(Path("short.kvm"), good - 1);
    std::ofstream(Path("foreign.kvm")) << "hello";

    // missing starts false, so only the load of the absent file can set it.
    bool missing = false;
    EXPECT_FALSE(LoadVirtualMouse(mouse, Path("absent.kvm"), missing, error));
    EXPECT_TRUE(missing);
    const std::pair<const char*, const char*> bad[] = {{"short.kvm", "damaged"},
                                                       {"foreign.kvm", "not a virtual mouse"}};
    for (const auto& [name, why] : bad) {
        error.clear();
        EXPECT_FALSE(LoadVirtualMouse(mouse, Path(name), missing, error));
        EXPECT_FALSE(missing);
        EXPECT_NE(error.find(Path(name)), std::string::npos) << error;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
    // A save into a folder that does not exist must fail with a message, not create the folders.
    EXPECT_FALSE(SaveVirtualMouse(mouse, Path("no/such/folder/m.kvm"), error));
    EXPECT_NE(error.find("cannot save"), std::string::npos);
}

// A save killed at any moment, many times: the file is always one of the saved states whole,
// and the temporary file a killed save leaves goes with the next one. The child tells after each
// save, so the kill lands somewhere in the saves that follow, with no waiting on a clock.
TEST_F(VirtualMouseFile, ASaveKilledAnywhereLeavesAWholeFile) {
    std::vector<std::vector<std::uint8_t>> states;
    VirtualMouse mouse(clock, TestImage(), {});
    std::string error;
    // The three states are cumulative edits of memory bytes 0, 1000 and 2000. The child repeats
    // the same edits in the same order, so every file it saves equals one of these three.
    for (std::uint8_t k = 0; k < 3; ++k) {
        mouse.Memory()[k * 1000u] = static_cast<std::uint8_t>(k + 1);
        states.push_back(VirtualMouseFileBytes(mouse));
    }
    // A first whole file, so each load below has something saved to find.
    ASSERT_TRUE(SaveVirtualMouse(mouse, Path("mouse.kvm"), error)) << error;
    // A fixed seed makes every run wait for the same numbers of saves.
    std::mt19937 random(7);
    int caught = 0;
    for (int round = 0; round < 60; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            VirtualMouse saved(clock, TestImage(), {});
            // The loop never ends; the child stops only by SIGKILL.
            for (std::size_t k = 0;; k = (k + 1) % 3) {
                saved.Memory()[k * 1000u] = static_cast<std::uint8_t>(k + 1);
                std::string why;
                SaveVirtualMouse(saved, Path("mouse.kvm"), why);
                [[maybe_unused]] const auto n = ::write(ready[1], "s", 1);
            }
        }
        ::close(ready[1]);
        char mark;
        // Waits for one to four finished saves, so the kill lands inside a later save of this
        // child.
        for (unsigned saves = random() % 4 + 1; saves > 0; --saves)
            ASSERT_EQ(::read(ready[0], &mark, 1), 1);
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        ::close(ready[0]);

        VirtualMouse loaded(clock, {}, {});
        bool missing = false;
        // The load must succeed every round: a torn file would fail here or at the comparison
        // below.
        ASSERT_TRUE(LoadVirtualMouse(loaded, Path("mouse.kvm"), missing, error))
            << "round " << round << ": " << error;
        ASSERT_NE(std::find(states.begin(), states.end(), VirtualMouseFileBytes(loaded)),
                  states.end())
            << "round " << round;
        const int temporaries = Temporaries();
        // Of this saver alone: its first save removed those of the savers before.
        ASSERT_LE(temporaries, 1) << round;
        caught += temporaries > 0;
    }
    std::printf("%d of 60 saves were killed with their temporary file written\n", caught);
    // A last save from the parent must remove the temporary that the final killed child may have
    // left.
    ASSERT_TRUE(SaveVirtualMouse(mouse, Path("mouse.kvm"), error)) << error;
    EXPECT_EQ(Temporaries(), 0);
}

}  // namespace
}  // namespace kelv::device
