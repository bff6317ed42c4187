// What the device-info reply and parameter byte 6 make of a mouse, and the memory map.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/device/test_support.h"

namespace kelv::device {
namespace {

using testing::Rig;
using testing::TestImage;

// Faults of the query's own reports: the mode byte's fetch failing or its read refused, noise
// for the device-info answer or for the mode byte.
enum class Fault { None, FailByteFetch, RefuseSectionRead, NoisyAnswer, NoisyModeByte };

// Shown when the identification ends Unanswered because the mode byte's fetch failed or its
// section read was refused, that is, when the mouse gave no answer at all.
constexpr const char* kNoAnswerNotice =
    "The mouse did not answer while it was read, so nothing was taken from it. Please plug it in "
    "again.";
// Shown for every other Unanswered case: a garbled device-info answer or mode byte, mode bits 00
// or 01, or a storage byte other than 0x80 or 0xC0.
constexpr const char* kNoiseNotice =
    "The mouse answered noise while it was read, so nothing was taken from it. Please plug it in "
    "again.";

// One table row: how the virtual mouse is set up (layout, storage byte, byte 6, injected fault,
// the build image's marker), then what ReadDevInfo must return and what the link must report
// afterwards. An empty storageByte leaves the mouse's own default, which the sent-report check
// below takes as 0xC0 for layout A and 0x80 otherwise.
struct IdentityCase {
    const char* name;
    Layout mouseLayout;
    std::optional<std::uint8_t> storageByte;
    std::optional<std::uint8_t> modeFlags;  // parameter byte 6 as the mouse holds it
    Fault fault;
    // Passed to TestImage; as DefaultImageGivesIdsAndBuildStorage checks, 0xE0 makes an I2C build,
    // 0xF0 a Flash build and any other value a build with no storage kind.
    std::uint8_t imageMarker;
    DevInfoResult result;
    const char* chip;
    const char* macro;
    Layout layout;
};

class Identity : public ::testing::TestWithParam<IdentityCase> {};

// Lets gtest name a failing row by its name alone instead of dumping the struct's bytes.
void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(Identity, ChoosesLayoutAndReadsOnlyWhenBuildAndMouseAgree) {
    const IdentityCase& c = GetParam();
    VirtualMouseOptions options;
    options.layout = c.mouseLayout;
    options.storageByte = c.storageByte;
    Rig rig(options, TestImage(c.imageMarker));
    // Written before Open so that the mode byte is already in place when ReadDevInfo fetches it.
    if (c.modeFlags) rig.mouse.Parameter()[6] = *c.modeFlags;
    ASSERT_TRUE(rig.Open());
    // Fetch numbers count on from those Open used: fetch +1 carries the device-info answer, and
    // fetch +2 carries the mode byte that a Flash chip is asked for next.
    if (c.fault == Fault::FailByteFetch)
        rig.mouse.Faults().failFetchNumber = rig.mouse.FetchCount() + 2;
    if (c.fault == Fault::RefuseSectionRead) rig.mouse.Faults().refusedCommands = {0x06};
    if (c.fault == Fault::NoisyAnswer || c.fault == Fault::NoisyModeByte) {
        rig.mouse.Faults().garbageFetchNumber =
            rig.mouse.FetchCount() + (c.fault == Fault::NoisyAnswer ? 1 : 2);
    }
    // Clears the log so that Sent() below holds only the reports ReadDevInfo sends.
    rig.mouse.ClearLog();

    EXPECT_EQ(rig.link.ReadDevInfo(), c.result);
    EXPECT_EQ(rig.link.ChipStorage(), c.chip);
    EXPECT_EQ(rig.link.MacroStorage(), c.macro);
    EXPECT_EQ(rig.link.CurrentLayout(), c.layout);

    // Nothing is decided from a missing answer: the mouse is shown as not read, and why.
    // The chip type of an answer that is no answer is not used either.
    const bool noAnswer = c.fault == Fault::NoisyAnswer ||
                          (c.storageByte && *c.storageByte != 0x80 && *c.storageByte != 0xC0);
    // The expected listener events, in order: the menu height unless the answer was no answer,
    // then exactly one outcome event.
    std::vector<std::string> events;
    if (!noAnswer) events.push_back("height 170");
    if (c.result == DevInfoResult::Accepted) events.push_back("read");
    if (c.result == DevInfoResult::Mismatch) events.push_back("mismatch");
    if (c.result == DevInfoResult::Unanswered) events.push_back("lost");
    EXPECT_EQ(rig.listener.events, events);
    if (c.result == DevInfoResult::Mismatch) {
        EXPECT_EQ(rig.host.messages, std::vector<std::string>{"KELV731xData.bin file type error"});
    } else if (c.result == DevInfoResult::Unanswered) {
        // Only a fetch failure or a refused section read counts as silence; every other Unanswered
        // row (noisy answer, noisy byte, bad mode bits, unknown storage byte) is noise.
        const bool noise = c.fault != Fault::FailByteFetch && c.fault != Fault::RefuseSectionRead;
        EXPECT_EQ(rig.host.messages,
                  std::vector<std::string>{noise ? kNoiseNotice : kNoAnswerNotice});
        EXPECT_FALSE(rig.link.Connected());
    } else {
        EXPECT_TRUE(rig.host.messages.empty());
    }
    // A Flash chip is asked for exactly one byte of the parameter section, at offset 6.
    const auto sent = rig.Sent();
    // For example, the I2cChip row (layout A, no storage byte) gives 0xC0, so one report is
    // expected; FlashChipBF (layout B) gives 0x80, so two. UnknownStorageByte's 0x00 is not Flash,
    // so it sends only the query.
    const bool flashChip = c.storageByte.value_or(c.mouseLayout == Layout::A ? 0xC0 : 0x80) == 0x80;
    ASSERT_EQ(sent.size(), flashChip ? 2u : 1u);
    if (flashChip) {
        // The second report reads the parameter section, 0, at offset 6 with a length of 1, in the
        // same field order as ReadSection(1, 0, 145) in the hidraw tests.
        EXPECT_EQ(sent[1], (Report{0x40, 0x06, 0, 6, 0, 1, 0, 0}));
    }
}

// Short aliases keep the rows of the table below readable.
constexpr auto kOk = DevInfoResult::Accepted;
constexpr auto kMismatch = DevInfoResult::Mismatch;
constexpr auto kUnanswered = DevInfoResult::Unanswered;

// The top two bits of byte 6 choose the macro storage, as these rows show: 0xBF (10) means I2C
// macros and 0xC0 (11) Flash macros, while 0x3F (00) and 0x7F (01) are noise. A mismatch arises
// when the build's storage differs from the mouse's macro storage, for example an I2C chip under
// an 0xF0 Flash build; an empty build storage matches anything.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Identity,
    ::testing::Values(
        IdentityCase{"I2cChip", Layout::A, {}, {}, Fault::None, 0xE0, kOk, "I2C", "", Layout::A},
        IdentityCase{
            "FlashChipBF", Layout::B, {}, 0xBF, Fault::None, 0xE0, kOk, "Flash", "I2C", Layout::B},
        IdentityCase{"FlashChipC0",
                     Layout::C,
                     {},
                     0xC0,
                     Fault::None,
                     0xF0,
                     kOk,
                     "Flash",
                     "Flash",
                     Layout::C},
        // The byte would read as 0xFF, Flash macro storage, and a layout B mouse would get
        // macro pages written over its memory.
        IdentityCase{"UnreadableModeByteLeavesTheLayoutUnknown",
                     Layout::B,
                     {},
                     0xBF,
                     Fault::FailByteFetch,
                     0xF0,
                     kUnanswered,
                     "",
                     "",
                     Layout::None},
        IdentityCase{"RefusedModeByteReadLeavesTheLayoutUnknown",
                     Layout::B,
                     {},
                     0xBF,
                     Fault::RefuseSectionRead,
                     0xF0,
                     kUnanswered,
                     "",
                     "",
                     Layout::None},
        IdentityCase{"NoisyModeByte",
                     Layout::B,
                     {},
                     0xBF,
                     Fault::NoisyModeByte,
                     0xE0,
                     kUnanswered,
                     "",
                     "",
                     Layout::None},
        IdentityCase{"NoisyAnswerIsNoStorageKind",
                     Layout::A,
                     {},
                     {},
                     Fault::NoisyAnswer,
                     0xE0,
                     kUnanswered,
                     "",
                     "",
                     Layout::None},
        IdentityCase{"EmptyBuildStorageNeverMismatches",
                     Layout::C,
                     {},
                     {},
                     Fault::None,
                     0x00,
                     kOk,
                     "Flash",
                     "Flash",
                     Layout::C},
        IdentityCase{"I2cChipFlashBuild",
                     Layout::A,
                     {},
                     {},
                     Fault::None,
                     0xF0,
                     kMismatch,
                     "I2C",
                     "",
                     Layout::A},
        IdentityCase{"FlashMacrosI2cBuild",
                     Layout::C,
                     {},
                     {},
                     Fault::None,
                     0xE0,
                     kMismatch,
                     "Flash",
                     "Flash",
                     Layout::C},
        IdentityCase{"I2cMacrosFlashBuild",
                     Layout::B,
                     {},
                     {},
                     Fault::None,
                     0xF0,
                     kMismatch,
                     "Flash",
                     "I2C",
                     Layout::B},
        // Values the mouse does not give are no answer: noise.
        IdentityCase{"ModeBits00",
                     Layout::B,
                     {},
                     0x3F,
                     Fault::None,
                     0xE0,
                     kUnanswered,
                     "",
                     "",
                     Layout::None},
        IdentityCase{"ModeBits01",
                     Layout::B,
                     {},
                     0x7F,
                     Fault::None,
                     0xE0,
                     kUnanswered,
                     "",
                     "",
                     Layout::None},
        IdentityCase{"UnknownStorageByte",
                     Layout::A,
                     0x00,
                     {},
                     Fault::None,
                     0xE0,
                     kUnanswered,
                     "",
                     "",
                     Layout::None}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Chip type 1 gives a height of 146 and types 4, 16, 17 and 22 give 170; the other types tried
// send no height event at all.
TEST(Identity, ChipTypeSetsKeyMenuHeight) {
    const std::pair<std::uint8_t, std::optional<int>> cases[] = {
        {1, 146}, {4, 170}, {16, 170}, {17, 170}, {22, 170}, {0, {}}, {2, {}}, {255, {}}};
    for (const auto& [chip, height] : cases) {
        VirtualMouseOptions options;
        options.chipType = chip;
        Rig rig(options);
        ASSERT_TRUE(rig.Open());
        rig.link.ReadDevInfo();
        EXPECT_EQ(rig.link.ChipType(), chip);
        // A prefix test: rfind from position 0 matches only if the first event starts with
        // "height".
        const bool told =
            !rig.listener.events.empty() && rig.listener.events.front().rfind("height", 0) == 0;
        EXPECT_EQ(told, height.has_value()) << int{chip};
        if (height) {
            EXPECT_EQ(rig.listener.events.front(), "height " + std::to_string(*height));
        }
    }
}

// A first successful read sets layout A; once 0x0D is refused, the link stays connected but drops
// that layout, and the listener gets no new event after the first "height 170" and "read".
TEST(Identity, RefusedQueryLeavesTheMouseOpenAndUnread) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    rig.link.ReadDevInfo();
    ASSERT_EQ(rig.link.CurrentLayout(), Layout::A);
    rig.mouse.Faults().refusedCommands = {0x0D};
    EXPECT_EQ(rig.link.ReadDevInfo(), DevInfoResult::CommandRefused);
    EXPECT_TRUE(rig.link.Connected());
    EXPECT_EQ(rig.link.CurrentLayout(), Layout::None);  // the old answer is not reused
    EXPECT_EQ(rig.listener.events, (std::vector<std::string>{"height 170", "read"}));
}

// The mouse leaves after the Nth report of its identification. Its missing answers read as 0xFF,
// which would mean an unknown chip or, for a Flash chip, Flash macro storage and so a mismatch with
// this I2C build: neither is said, only that it is gone.
TEST(Identity, AMouseLeavingWhileAskedGetsTheNoDeviceNoticeOnly) {
    // Each case makes the mouse vanish at a different step of its identification: during the
    // query, after the answer of a Flash chip, or while the mode byte is being read.
    const struct {
        const char* name;
        Layout layout;
        int vanishAfter;  // reports of ReadDevInfo: 0x0D, its fetch, then (Flash) 0x06, its fetch
    } cases[] = {
        {"after the query", Layout::A, 1},
        {"after the answer, Flash chip", Layout::B, 2},
        {"after asking for the mode byte", Layout::B, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualMouseOptions options;
        options.layout = c.layout;
        Rig rig(options);
        // A single presence tick opens and identifies the mouse, so the count starts at 1 before
        // the fault is set.
        rig.link.DevTimerTimer();  // found, identified and counted
        ASSERT_TRUE(rig.link.Connected());
        ASSERT_EQ(rig.link.LastHidCount(), 1);
        rig.listener.events.clear();
        // Counted on from the reports the presence tick already used, so vanishAfter numbers only
        // ReadDevInfo's own reports.
        rig.mouse.Faults().vanishAfterReports = rig.mouse.ReportCount() + c.vanishAfter;

        EXPECT_EQ(rig.link.ReadDevInfo(), DevInfoResult::MouseLeft);
        EXPECT_FALSE(rig.link.Connected());
        // The interface count is reset along with the connection.
        EXPECT_EQ(rig.link.LastHidCount(), 0);
        // "lost" must be the last event; no mismatch or chip event may come after it, even though
        // the missing bytes read as 0xFF.
        EXPECT_EQ(rig.listener.events.back(), "lost");
        EXPECT_EQ(rig.host.messages,
                  std::vector<std::string>{
                      "No Device Found\rPlease check your device is attached to USB port"});
    }
}

TEST(Identity, DefaultImageGivesIdsAndBuildStorage) {
    const std::pair<std::uint8_t, const char*> markers[] = {
        {0xE0, "I2C"}, {0xF0, "Flash"}, {0x00, ""}, {0xE1, ""}};
    for (const auto& [marker, storage] : markers) {
        const auto image = TestImage(marker);
        EXPECT_EQ(ImageStorageFromImage(image), storage);
        const DeviceIds ids = DeviceIdsFromImage(image);
        EXPECT_EQ(ids.vendorId, 0xF731);
        EXPECT_EQ(ids.productId, 0x7307);
    }
    // Five bytes are too few to hold the IDs, and a vendor ID of 0 is what results.
    EXPECT_EQ(DeviceIdsFromImage(std::vector<std::uint8_t>(5, 0xAA)).vendorId, 0);
    EXPECT_EQ(ImageStorageFromImage({}), "");
}

// Macro pages lie 0x100 apart from 0x4000, so page 31 is at 0x4000 + 31 × 0x100 = 0x5F00. The two
// halves of the packed area are also 0x100 apart, and layout C has no packed area, so its address
// is 0.
TEST(MemoryMap, AddressesPerLayout) {
    using namespace memory_map;
    EXPECT_EQ(PackedAreaHalves(Layout::A), (std::array<std::uint16_t, 2>{0x0200, 0x0300}));
    EXPECT_EQ(PackedAreaHalves(Layout::B), (std::array<std::uint16_t, 2>{0x4000, 0x4100}));
    EXPECT_EQ(PackedAreaAddress(Layout::C), 0);
    EXPECT_EQ(MacroPageAddress(0), 0x4000);
    EXPECT_EQ(MacroPageAddress(31), 0x5F00);
    EXPECT_EQ(NameTablePageAddress(3), 0x3300);
    EXPECT_TRUE(IsI2cMacroStorage(Layout::B));
    EXPECT_FALSE(IsI2cMacroStorage(Layout::C));
    EXPECT_TRUE(IsFlashMacroStorage(Layout::C));
    EXPECT_FALSE(IsFlashMacroStorage(Layout::None));
}

}  // namespace
}  // namespace kelv::device
