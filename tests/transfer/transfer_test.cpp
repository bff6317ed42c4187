// Whole-configuration transfers against the virtual mouse with a clock that never waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "config/transfer.h"
#include "resources/bundle.h"
#include "tests/device/test_support.h"

namespace kelv::device {
// Test names carry the layout's letter.
inline void PrintTo(Layout layout, std::ostream* os) {
    *os << LayoutName(layout);
}
}  // namespace kelv::device

namespace kelv::config {
namespace {

using device::Layout;
using device::Report;
namespace mm = device::memory_map;

// A command report as "CC aaaa llll" (code, bytes 2-3 and 4-5), and how many data reports
// followed it (sent or fetched).
struct Step {
    // Text built by Hex from a logged command report. It compares equal to MemoryCommand text
    // because Hex prints bytes 2-3 and 4-5 high byte first: bytes 07 30 00 04 00 give "07 3000
    // 0400".
    std::string command;
    // MemorySteps raises this once for each log entry between this memory command and the next
    // command report.
    int data = 0;
    // Defaulted equality compares the text and the count together, so a step with the right
    // command but a different number of data reports fails.
    friend bool operator==(const Step&, const Step&) = default;
    // gtest uses this to print a mismatched step as, for example, "07 C000 0400 +147" instead of
    // raw bytes.
    friend void PrintTo(const Step& s, std::ostream* os) { *os << s.command << " +" << s.data; }
};

// Only bytes 1 to 5 are formatted. Byte 0, the report id, never appears, so callers that care
// about it check r[0] themselves.
std::string Hex(const Report& r) {
    char text[32];
    std::snprintf(text, sizeof text, "%02X %02X%02X %02X%02X", r[1], r[2], r[3], r[4], r[5]);
    return text;
}

// Expected commands are written in the same text form Hex produces, so whole command lists compare
// as strings. For example, length 256 prints "0100" and length 1024 prints "0400".
std::string MemoryCommand(std::uint8_t code, std::uint16_t address, std::uint16_t length) {
    char text[32];
    std::snprintf(text, sizeof text, "%02X %04X %04X", code, address, length);
    return text;
}

struct Fixture {
    // The image byte depends on the layout: 0xF0 for C and 0xE0 for the others. This is the same
    // pairing the profile-file tests expect as a file's first byte.
    explicit Fixture(Layout layout)
        : rig(Options(layout), device::testing::TestImage(layout == Layout::C ? 0xF0 : 0xE0)),
          service(rig.link, rig.clock, rig.host) {
        // Opening and reading the device info must succeed before any transfer, since the link's
        // layout comes from that exchange. The log and host events are then cleared, so each
        // test's checks see only the traffic of the flow under test.
        EXPECT_TRUE(rig.Open());
        rig.link.ReadDevInfo();
        EXPECT_EQ(rig.link.CurrentLayout(), layout);
        rig.mouse.ClearLog();
        rig.host.events.clear();
    }
    // Only the layout is chosen; every other virtual-mouse option keeps its default.
    static device::VirtualMouseOptions Options(Layout layout) {
        device::VirtualMouseOptions options;
        options.layout = layout;
        return options;
    }
    // Memory commands with their data reports; section pieces are counted per section.
    std::vector<Step> MemorySteps() const {
        // `open` starts false and is set only when a memory command is pushed. steps.back() is
        // therefore never reached on an empty list. Any non-memory command closes the step, so its
        // own reports are not counted.
        std::vector<Step> steps;
        bool open = false;
        for (const auto& e : rig.mouse.Log()) {
            const Report& r = e.request;
            // Entries that are gets, or that carry another report id, fall through to the counting
            // branch. A memory step therefore counts both data sent and replies fetched.
            if (!e.get && r[0] == device::kCommandReportId) {
                open =
                    r[1] == device::command::kReadMemory || r[1] == device::command::kWriteMemory;
                if (open) steps.push_back({Hex(r), 0});
            } else if (open) {
                ++steps.back().data;
            }
        }
        return steps;
    }
    // The comparison yields a bool, which adds as 0 or 1. Only command reports of the piece-write
    // kind whose byte 2 equals the section are counted. The tests expect 35 for section 0 and 37
    // for section 1 when a section is sent whole.
    int Pieces(int section) const {
        int n = 0;
        for (const Report& r : rig.Sent())
            n += r[0] == device::kCommandReportId && r[1] == device::command::kWritePiece &&
                 r[2] == section;
        return n;
    }
    // No bounds check is made, so callers keep address + length within the mouse memory. For
    // example, 0x5F00 + 256 ends exactly at 0x6000.
    std::vector<std::uint8_t> MouseBytes(std::uint16_t address, std::size_t length) const {
        const auto& m = rig.mouse.Memory();
        return {m.begin() + address, m.begin() + address + static_cast<std::ptrdiff_t>(length)};
    }

    // rig is declared before service, so it is constructed first. The service's constructor
    // receives the rig's link, clock and host, and these must already exist.
    device::testing::Rig rig;
    TransferService service;
    // image and store start empty. The flows under test fill or send them through references, so
    // they outlive every call on the service.
    ConfigImage image;
    macros::MacroStore store;
};

// The macro blocks of a layout, in the order they are read or written.
std::vector<std::string> MacroBlocks(Layout layout, std::uint8_t code) {
    // For C, a write sends the four 256-byte name-table pages first and then the 32 macro pages. A
    // read skips those pages and fetches the single 1024-byte block at 0x3000 after the macro
    // pages. Other layouts use one 256-byte command per half of the packed area.
    std::vector<std::string> blocks;
    if (layout == Layout::C) {
        const bool write = code == device::command::kWriteMemory;
        if (write)
            for (int i = 0; i < 4; ++i)
                blocks.push_back(MemoryCommand(code, mm::NameTablePageAddress(i), 256));
        for (int i = 0; i < 32; ++i)
            blocks.push_back(MemoryCommand(code, mm::MacroPageAddress(i), 256));
        // 1024 is 0x400, so this step's text ends in "0400". That is how the read-all test tells
        // it apart to expect 147 data reports instead of 37.
        if (!write) blocks.push_back(MemoryCommand(code, 0x3000, 1024));
    } else {
        for (std::uint16_t half : mm::PackedAreaHalves(layout))
            blocks.push_back(MemoryCommand(code, half, 256));
    }
    return blocks;
}

std::vector<std::string> Commands(const std::vector<Step>& steps) {
    std::vector<std::string> commands;
    for (const auto& s : steps) commands.push_back(s.command);
    return commands;
}

// Every TEST_P below runs once for each of layouts A, B and C. Test names take the layout's letter
// through the name generator.
class PerLayout : public ::testing::TestWithParam<Layout> {};
INSTANTIATE_TEST_SUITE_P(Layouts, PerLayout, ::testing::Values(Layout::A, Layout::B, Layout::C),
                         [](const auto& p) { return std::string(device::LayoutName(p.param)); });

TEST_P(PerLayout, ReadAllFetchesSectionsThenMacroBlocksAndFillsTheStore) {
    Fixture f(GetParam());
    auto& memory = f.rig.mouse.Memory();
    // The two patterns differ per byte, so a block read from a shifted address or stored in the
    // wrong page fails the equality checks below. They cover 0x3000-0x6000, where C keeps its name
    // block and pages, and 0x0200-0x0400.
    for (std::size_t i = 0x3000; i < 0x6000; ++i) memory[i] = static_cast<std::uint8_t>(i * 13 + 1);
    for (std::size_t i = 0x0200; i < 0x0400; ++i) memory[i] = static_cast<std::uint8_t>(i * 5);
    f.service.ReadAll(f.image, f.store);

    const std::vector<Report> sent = f.rig.Sent();
    ASSERT_GE(sent.size(), 2u);
    // The two section reads come before any memory command. The fetch total below adds 15 and 21
    // reports for them.
    EXPECT_EQ(Hex(sent[0]), "06 0000 0068");
    EXPECT_EQ(Hex(sent[1]), "06 0100 0091");
    const auto steps = f.MemorySteps();
    EXPECT_EQ(Commands(steps), MacroBlocks(GetParam(), device::command::kReadMemory));
    // 256-byte blocks take 37 data reports and the 1024-byte block takes 147. For C that gives 32
    // × 37 + 147 = 1331 macro fetches, plus 36 for the sections, 1367 in all. The packed layouts
    // have 2 × 37 + 36 = 110.
    for (const auto& s : steps) EXPECT_EQ(s.data, s.command.ends_with("0400") ? 147 : 37);
    const int macroFetches = GetParam() == Layout::C ? 32 * 37 + 147 : 2 * 37;
    EXPECT_EQ(f.rig.Fetches(), 15 + 21 + macroFetches);
    // A read never writes pieces to either section.
    EXPECT_EQ(f.Pieces(0) + f.Pieces(1), 0);

    EXPECT_EQ(f.image.ParameterBuffer(), f.rig.mouse.Parameter());
    EXPECT_EQ(f.image.PageProfile(), f.rig.mouse.Profile());
    if (GetParam() == Layout::C) {
        EXPECT_TRUE(std::ranges::equal(f.store.NameBlock(), f.MouseBytes(0x3000, 1024)));
        // Page i sits at 0x4000 + 256 × i, so page 31 is at 0x5F00, the last page below 0x6000.
        EXPECT_TRUE(std::ranges::equal(f.store.Page(31), f.MouseBytes(0x5F00, 256)));
    } else {
        EXPECT_EQ(f.store.PackedBase(), mm::PackedAreaAddress(GetParam()));
    }
    // After the read, the presence timer runs again. The host saw "busy" first and "hide" as its
    // next-to-last event.
    EXPECT_TRUE(f.rig.link.DevTimerRunning());
    EXPECT_EQ(f.rig.host.events.front(), "busy");
    EXPECT_EQ(f.rig.host.events[f.rig.host.events.size() - 2], "hide");
}

// The mouse leaves after the Nth report of the read: whatever arrived before is not taken,
// the link shows the no-device state at once, and the pages are not told to refresh.
TEST_P(PerLayout, AMouseLeavingDuringTheReadChangesNothing) {
    // A listener that counts both refresh callbacks. Any nonzero count would mean the pages were
    // told to refresh after a lost read.
    class Pages : public TransferListener {
      public:
        void PagesChanged() override { ++refreshed; }
        void MacrosChanged() override { ++refreshed; }
        int refreshed = 0;
    } pages;
    // The loss is placed at several depths: early in the section reads, and well into the macro
    // blocks. Each depth must leave the image and the store alike.
    for (const int after : {1, 20, 40, 100}) {
        SCOPED_TRACE(after);
        Fixture f(GetParam());
        f.service.SetListener(&pages);
        // One tick of the presence timer makes the link count one HID device. The test can then
        // see that count fall to 0 after the loss.
        f.rig.link.DevTimerTimer();  // the presence timer has counted the mouse
        ASSERT_EQ(f.rig.link.LastHidCount(), 1);
        f.rig.listener.events.clear();
        f.rig.host.messages.clear();
        pages.refreshed = 0;
        // The snapshots are taken before the mouse changes, so the comparisons below fail if any
        // partial data was taken in.
        const ConfigImage image = f.image;
        const MacroData macros = MacroDataFromStore(f.store);
        // The mouse's parameter now differs from the image, so taking even part of it would show.
        std::ranges::fill(f.rig.mouse.Parameter(), 0x12);
        // The limit is counted from the reports already exchanged during setup, so `after` counts
        // only reports of this read.
        f.rig.mouse.Faults().vanishAfterReports = f.rig.mouse.ReportCount() + after;

        f.service.ReadAll(f.image, f.store);
        EXPECT_EQ(f.image.ParameterBuffer(), image.ParameterBuffer());
        EXPECT_EQ(f.image.ProfileBuffer(), image.ProfileBuffer());
        EXPECT_EQ(f.image.PageParameter(), image.PageParameter());
        EXPECT_TRUE(MacroDataFromStore(f.store) == macros);
        EXPECT_EQ(pages.refreshed, 0);
        // Exactly one "lost" event and one host message are expected. The link must end
        // disconnected, with the timer running and "pump" as the last host event.
        EXPECT_EQ(f.rig.listener.events, std::vector<std::string>{"lost"});
        EXPECT_EQ(f.rig.host.messages.size(), 1u);
        EXPECT_FALSE(f.rig.link.Connected());
        EXPECT_EQ(f.rig.link.LastHidCount(), 0);
        EXPECT_TRUE(f.rig.link.DevTimerRunning());
        EXPECT_EQ(f.rig.host.events.back(), "pump");
    }
}

// Once the block named here has been asked for, every later memory read is refused: the
// blocks after it must keep what the store held.
TEST_P(PerLayout, RefusedBlockReadKeepsThePreviousContents) {
    Fixture f(GetParam());
    const Layout layout = GetParam();
    // Previous contents of the store, and different contents in the mouse.
    f.store = StoreFor(layout);
    auto& memory = f.rig.mouse.Memory();
    std::fill(memory.begin(), memory.end(), 0);
    const std::uint16_t base = mm::PackedAreaAddress(layout);
    if (layout == Layout::C) {
        f.store.SetNameBlock(std::vector<std::uint8_t>(1024, 0x44));
        for (int i = 0; i < 32; ++i) f.store.SetPage(i, std::vector<std::uint8_t>(256, 0x33));
        // Only the first byte of each mouse page is marked 0x55. This is enough to tell a read
        // page from the store's 0x33 pages.
        for (int i = 0; i < 32; ++i) memory[static_cast<std::size_t>(0x4000 + 256 * i)] = 0x55;
    } else {
        // One macro whose 125 key presses run on into the second half, ending at byte 282.
        std::vector<std::uint8_t> area(512, 0);
        area[1] = 'A';
        // Pairs start at byte 32 and step by 2 up to 280: 125 pairs, 250 bytes, the last at
        // 280-281. Byte 282 stays 0, past the first half's 256 bytes.
        for (std::size_t i = 32; i < 282; i += 2) {
            area[i] = 0x82;
            area[i + 1] = 0x04;
        }
        f.store.SetArea(area);
        // The mouse's first half names it "B"; its zero second half would cut it at 256.
        area[1] = 'B';
        std::copy_n(area.begin(), 256, memory.begin() + base);
    }
    // For C the trigger is the last page read before the name block. For the packed layouts it is
    // the first half. In both cases the block read next is the one refused.
    const std::uint16_t trigger = layout == Layout::C ? 0x5F00 : base;
    // The host runs this on each pump. The refusal begins only at a pump after the trigger read
    // was sent, so the trigger block itself is still answered.
    f.rig.host.onPump = [&] {
        for (const Report& r : f.rig.Sent())
            if (r[1] == device::command::kReadMemory && (r[2] << 8 | r[3]) == trigger)
                f.rig.mouse.Faults().refusedCommands = {device::command::kReadMemory};
    };
    f.service.ReadAll(f.image, f.store);

    if (layout == Layout::C) {
        // Pages were read; the name table was refused and kept.
        EXPECT_EQ(f.store.Page(31)[0], 0x55);
        EXPECT_TRUE(std::ranges::all_of(f.store.NameBlock(), [](auto b) { return b == 0x44; }));
    } else {
        // First half read (name "B"), second half refused and kept (events to byte 282).
        ASSERT_EQ(f.store.MacroCount(), 1);
        EXPECT_EQ(f.store.Name(0), "B");
        // A length of 283 reaches past byte 256. That is possible only if the store's kept second
        // half was joined to the first half read from the mouse.
        EXPECT_EQ(f.store.Length(0), 283);
    }
}

// A save of what changed since the read leaves the mouse as the whole save does, and sends only
// the profile pieces and macro blocks that differ from what the mouse sent.
TEST_P(PerLayout, SavingTheChangesLeavesTheMouseAsTheWholeSaveDoes) {
    const Layout layout = GetParam();
    // Two separate mice of the same layout get the same read and the same edits. Only the save
    // call differs, so their final memory and profile can be compared.
    Fixture whole(layout), changes(layout);
    for (Fixture* f : {&whole, &changes}) {
        // An empty macro memory, which a packed area's parse keeps as it is.
        auto& memory = f->rig.mouse.Memory();
        // Zeroed macro regions make both reads bring in an empty macro memory. The only macro
        // difference after the edits is then the one made here.
        std::fill(memory.begin() + 0x0200, memory.begin() + 0x0400, 0);
        std::fill(memory.begin() + 0x3000, memory.begin() + 0x6000, 0);
        f->service.ReadAll(f->image, f->store);
        ASSERT_EQ(f->rig.link.FailedReports(), 0);
        // One key slot changes, so the change save should send that slot's piece and the checksum
        // piece: 2 pieces, against the 37 a whole profile takes.
        f->image.SetKeySlot(0, 2, {0x01, 0x04, 0x00, 0x00});
        if (layout == Layout::C) {
            f->store.SetPage(5, std::vector<std::uint8_t>{0x82, 0x04, 0x02, 0x04, 0x00});
        } else {
            std::vector<std::uint8_t> area(512, 0);
            area[1] = 'A';
            f->store.SetArea(area);
            // Used only for the packed layouts, after the area is replaced, in both fixtures
            // alike.
            f->store.ReadAndRefreshMacro7311();
        }
        f->rig.mouse.ClearLog();
    }
    // The profile as the read left it, taken before any save. SaveMacroChanges compares against it
    // to choose which pieces to send.
    const ProfileSection asRead = changes.image.ProfileBuffer();
    whole.service.SaveMacros(whole.image, whole.store);
    changes.service.SaveMacroChanges(changes.image, changes.store, asRead);

    EXPECT_EQ(changes.rig.mouse.Profile(), whole.rig.mouse.Profile());
    EXPECT_EQ(changes.rig.mouse.Memory(), whole.rig.mouse.Memory());
    // The slot and the checksum; one block.
    EXPECT_EQ(changes.Pieces(1), 2);
    const std::uint16_t block =
        layout == Layout::C ? mm::MacroPageAddress(5) : mm::PackedAreaAddress(layout);
    // Only the edited block is written: page 5 (0x4500) for C, or the first packed half for the
    // others.
    EXPECT_EQ(Commands(changes.MemorySteps()),
              std::vector<std::string>{MemoryCommand(device::command::kWriteMemory, block, 256)});
}

TEST_P(PerLayout, WriteFlowsSendTheSectionsThenTheMacroBlocksInOrder) {
    // parameterPieces is the expected Pieces(0). Applying sends all 35 parameter pieces; saving
    // macros sends none.
    struct Case {
        const char* name;
        void (*run)(Fixture&);
        int parameterPieces;
    };
    const Case cases[] = {
        {"apply", [](Fixture& f) { f.service.ApplyLoaded(f.image, f.store); }, 35},
        {"save macros", [](Fixture& f) { f.service.SaveMacros(f.image, f.store); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(GetParam());
        f.store = StoreFor(GetParam());
        for (int i = 0; i < 32; ++i)
            f.store.SetPage(i, std::vector<std::uint8_t>(256, static_cast<std::uint8_t>(i + 1)));
        f.store.SetNameBlock(std::vector<std::uint8_t>(1024, 0x61));
        ParameterSection parameter{};
        parameter[0] = 0xE0;
        f.image.ParameterBuffer() = parameter;
        ProfileSection profile{};
        profile[0] = 0x01;
        profile[1] = 0x02;
        f.image.SetPageProfile(profile);  // saving macros checksums and sends this one
        ProfileChecksum(profile);
        f.image.ProfileBuffer() = profile;  // applying sends this one
        // For saving macros, the profile buffer is spoiled with 0x77. The checks on the mouse's
        // byte 1 and checksum can then pass only if the page profile was the one sent.
        if (c.parameterPieces == 0) f.image.ProfileBuffer().fill(0x77);
        c.run(f);

        EXPECT_EQ(f.Pieces(0), c.parameterPieces);
        EXPECT_EQ(f.Pieces(1), 37);
        const auto sent = f.rig.Sent();
        const auto firstMemory = std::find_if(sent.begin(), sent.end(), [](const Report& r) {
            return r[1] == device::command::kWriteMemory;
        });
        const auto lastPiece = std::find_if(sent.rbegin(), sent.rend(), [](const Report& r) {
            return r[0] == device::kCommandReportId && r[1] == device::command::kWritePiece;
        });
        // lastPiece.base() is one past the last piece write. Its offset must not pass the first
        // memory write, so every piece goes out before any macro block.
        EXPECT_LE(lastPiece.base() - sent.begin(), firstMemory - sent.begin());
        const auto steps = f.MemorySteps();
        EXPECT_EQ(Commands(steps), MacroBlocks(GetParam(), device::command::kWriteMemory));
        for (const auto& s : steps) EXPECT_EQ(s.data, 37);

        EXPECT_TRUE(ProfileChecksumValid(f.rig.mouse.Profile()));
        EXPECT_EQ(f.rig.mouse.Profile()[1], 0x02);
        if (GetParam() == Layout::C) {
            EXPECT_EQ(f.MouseBytes(0x3000, 1024), std::vector<std::uint8_t>(1024, 0x61));
            // Page i was filled with i + 1, so page 31 at 0x5F00 holds 32.
            EXPECT_EQ(f.MouseBytes(0x5F00, 256), std::vector<std::uint8_t>(256, 32));
        } else {
            EXPECT_TRUE(std::ranges::equal(f.store.Area(),
                                           f.MouseBytes(mm::PackedAreaAddress(GetParam()), 512)));
        }
        EXPECT_TRUE(f.rig.link.DevTimerRunning());
    }
}

TEST_P(PerLayout, ResetWritesTheDefaultsAndTheWholeMacroArea) {
    Fixture f(GetParam());
    // The defaults come from the bundled resource. Setting active profile 2 in the image lets the
    // check below show the reset brought the page parameter back to profile 0.
    const DefaultImage defaults = ParseDefaultImage(res::Get("KELV731xData"));
    ParameterSection edited = defaults.parameter;
    SetActiveProfile(edited, 2);
    f.image.ParameterBuffer() = edited;
    f.image.LoadPagesFromDevice();
    f.service.ResetToDefaults(f.image, f.store, defaults);

    // A reset sends both sections whole and every macro write block, even where the defaults hold
    // no macro.
    EXPECT_EQ(f.Pieces(0), 35);
    EXPECT_EQ(f.Pieces(1), 37);
    EXPECT_EQ(Commands(f.MemorySteps()), MacroBlocks(GetParam(), device::command::kWriteMemory));
    EXPECT_EQ(f.rig.mouse.Parameter(), defaults.parameter);
    EXPECT_EQ(f.rig.mouse.Profile(), defaults.profile);
    EXPECT_EQ(ActiveProfile(f.image.PageParameter()), 0);
    if (GetParam() == Layout::C) {
        // No default macro for this kind: the erased table and pages go out all the same.
        EXPECT_EQ(f.MouseBytes(0x3000, 1024), std::vector<std::uint8_t>(1024, 0));
        // Pages 0x4000 to 0x6000 are 32 × 256 = 0x2000 bytes, all zero.
        EXPECT_EQ(f.MouseBytes(0x4000, 0x2000), std::vector<std::uint8_t>(0x2000, 0));
    } else {
        EXPECT_TRUE(std::ranges::equal(f.MouseBytes(mm::PackedAreaAddress(GetParam()), 512),
                                       defaults.macros.packedArea));
        EXPECT_EQ(f.store.MacroCount(), 4);
    }
}

// Records each callback in the order it arrives. BeforeMacroSave also edits slot (0, 0); the
// save-macros case checks that profile byte 0 on the mouse then reads 0x02 with a valid checksum.
class StepListener : public TransferListener {
  public:
    void BlockPages() override { steps.push_back("block"); }
    void UnblockPages() override { steps.push_back("unblock"); }
    void PagesChanged() override { steps.push_back("pages"); }
    void MacrosChanged() override { steps.push_back("macros"); }
    void BeforeMacroSave(ConfigImage& image, macros::MacroStore&) override {
        steps.push_back("before save");
        image.SetKeySlot(0, 0, {0x02, 0x00, 0x04, 0x00});  // must reach the mouse
    }
    std::vector<std::string> steps;
};

// The window's steps come in the order the pages need them, and the presence timer stays
// stopped for as long as reports are exchanged.
TEST(Flows, WindowStepsAndTimerAroundEachTransfer) {
    const DefaultImage defaults = ParseDefaultImage(res::Get("KELV731xData"));
    const struct {
        const char* name;
        void (*run)(Fixture&, const DefaultImage&);
        std::vector<std::string> steps;
    } cases[] = {
        {"read",
         [](Fixture& f, const DefaultImage&) { f.service.ReadAll(f.image, f.store); },
         {"block", "macros", "pages", "unblock"}},
        {"reset",
         [](Fixture& f, const DefaultImage& d) { f.service.ResetToDefaults(f.image, f.store, d); },
         {"block", "macros", "pages", "unblock"}},
        {"apply",
         [](Fixture& f, const DefaultImage&) { f.service.ApplyLoaded(f.image, f.store); },
         {"block", "macros", "pages", "unblock"}},
        {"save macros",
         [](Fixture& f, const DefaultImage&) { f.service.SaveMacros(f.image, f.store); },
         {"block", "before save", "unblock"}},
        {"patch",
         [](Fixture& f, const DefaultImage&) { f.service.ProgramPatch(PatchCode{}); },
         {"block", "unblock"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(Layout::A);
        StepListener listener;
        f.service.SetListener(&listener);
        bool timerRanDuringTransfer = false;
        // The log is non-empty once any report has gone out. Any pump seen while the timer runs
        // after that point fails the case, so reports must only be exchanged with the timer
        // stopped.
        f.rig.host.onPump = [&] {
            if (!f.rig.mouse.Log().empty() && f.rig.link.DevTimerRunning())
                timerRanDuringTransfer = true;
        };
        c.run(f, defaults);
        EXPECT_EQ(listener.steps, c.steps);
        EXPECT_FALSE(timerRanDuringTransfer);
        EXPECT_TRUE(f.rig.link.DevTimerRunning());
        EXPECT_EQ(f.rig.host.events.front(), "busy");
        if (std::string(c.name) == "save macros") {
            EXPECT_EQ(f.rig.mouse.Profile()[0], 0x02);
            EXPECT_TRUE(ProfileChecksumValid(f.rig.mouse.Profile()));
        }
    }
}

TEST(ProfileFiles, SavedI2CFileIsTheLayoutAndLoadsBackByteForByte) {
    Fixture source(Layout::A);
    source.service.ReadAll(source.image, source.store);
    // The change exists only in the page copy. The file must still carry it, as the report-rate
    // check on the target shows.
    SetReportRateCode(source.image.PageParameter(), 1);  // a page change not yet stored
    const auto file = BuildProfileFile(source.image, source.store, StorageKind::I2C);
    ASSERT_EQ(file.size(), 768u);
    // Bytes 249 to 255 of the 768-byte file must be 0xFF.
    EXPECT_TRUE(
        std::all_of(file.begin() + 249, file.begin() + 256, [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(file[0], 0xE0);
    // After the file is built, the source's parameter buffer holds the change with a valid
    // checksum. The target is later compared to this buffer.
    EXPECT_TRUE(ParameterChecksumValid(source.image.ParameterBuffer()));

    Fixture target(Layout::A);
    target.service.ReadAll(target.image, target.store);
    target.rig.mouse.ClearLog();
    ASSERT_TRUE(target.service.LoadProfile(file, target.image, target.store).ok);
    // The parameter pieces go out whole even where target and file agree.
    EXPECT_EQ(target.Pieces(0), 35);  // written even where nothing differs
    EXPECT_EQ(target.rig.mouse.Parameter(), source.image.ParameterBuffer());
    EXPECT_EQ(ReportRateCode(target.rig.mouse.Parameter()), 1);
    EXPECT_EQ(target.rig.mouse.Profile(), source.image.ProfileBuffer());
    EXPECT_TRUE(std::ranges::equal(target.MouseBytes(0x0200, 512), source.store.Area()));
    // Rebuilding the file from the loaded target gives back the same 768 bytes.
    EXPECT_EQ(BuildProfileFile(target.image, target.store, StorageKind::I2C), file);
}

TEST(ProfileFiles, RefusedLoadSendsNothing) {
    for (const Layout layout : {Layout::A, Layout::C}) {
        Fixture f(layout);
        f.service.ReadAll(f.image, f.store);
        const ConfigImage before = f.image;
        // A 9472-byte file whose first byte is the other kind's marker: 0xE0 for C, 0xF0 for A.
        // Its refusal must come before any report is sent.
        std::vector<std::uint8_t> file(9472, 0);
        file[0] = layout == Layout::C ? 0xE0 : 0xF0;
        f.rig.mouse.ClearLog();
        EXPECT_FALSE(f.service.LoadProfile(file, f.image, f.store).ok);
        EXPECT_TRUE(f.rig.mouse.Log().empty());
        EXPECT_EQ(f.image.ParameterBuffer(), before.ParameterBuffer());
        EXPECT_EQ(f.image.PageProfile(), before.PageProfile());
        // Nor is a store of another layout replaced by one for the mouse's.
        const Layout other = layout == Layout::C ? Layout::A : Layout::C;
        // The store now belongs to the other layout. The refused load must leave that layout in
        // place rather than replace the store with one for the mouse's layout.
        f.store = StoreFor(other);
        EXPECT_FALSE(f.service.LoadProfile(file, f.image, f.store).ok);
        EXPECT_EQ(f.store.Layout(), StoreFor(other).Layout());
    }
}

TEST(ProfileFiles, WrongMarkerChangesNothing) {
    const struct {
        StorageKind storage;
        std::uint8_t marker;
    } cases[] = {{StorageKind::I2C, 0xF0}, {StorageKind::Flash, 0xE0}, {StorageKind::I2C, 0x00}};
    for (const auto& c : cases) {
        ConfigImage image;
        image.ParameterBuffer().fill(0x12);
        macros::MacroStore store = StoreFor(c.storage == StorageKind::I2C ? Layout::A : Layout::C);
        const MacroData before = MacroDataFromStore(store);
        std::vector<std::uint8_t> file(9472, 0x99);
        file[0] = c.marker;
        const ProfileLoadResult result = TakeProfileFile(file, c.storage, image, store);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "Loading .bin is error!");
        // Byte 5 keeps the 0x12 fill, so the parameter buffer was not touched before the refusal.
        EXPECT_EQ(image.ParameterBuffer()[5], 0x12);
        EXPECT_EQ(MacroDataFromStore(store), before);
    }
}

TEST(Patch, DescriptorDataReportsRestartAndSearch) {
    const struct {
        std::uint8_t fill;
        std::uint8_t high, low;
    } cases[] = {{0x00, 0x01, 0x5A}, {0xFF, 0xFD, 0x5A}};
    for (const auto& c : cases) {
        Fixture f(Layout::C);
        PatchCode code;
        code.fill(c.fill);
        // Filling the code with 0x00 and then with 0xFF makes the descriptor's last two bytes
        // differ. This shows they are computed from the code written.
        EXPECT_EQ(f.service.ProgramPatch(code), PatchResult::MouseBack);

        const std::vector<std::uint8_t> descriptor = {
            0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x04, 0x00, 0x00, 0x1A, c.high, c.low};
        EXPECT_EQ(f.MouseBytes(0x1000, 16), descriptor);
        EXPECT_EQ(f.MouseBytes(0xC000, 1024), std::vector<std::uint8_t>(1024, c.fill));
        const auto steps = f.MemorySteps();
        ASSERT_GE(steps.size(), 2u);
        // The 1024-byte code block goes first in 147 data reports, then the 16-byte descriptor in
        // 3.
        EXPECT_EQ(steps[0], (Step{"07 C000 0400", 147}));
        EXPECT_EQ(steps[1], (Step{"07 1000 0010", 3}));
        const auto sent = f.rig.Sent();
        const auto restart = std::find_if(sent.begin(), sent.end(), [](const Report& r) {
            return r[0] == device::kCommandReportId && r[1] == device::command::kRestart;
        });
        ASSERT_NE(restart, sent.end());
        EXPECT_EQ(*restart, (Report{0x40, 0x0E, 0, 0, 0, 0, 0, 0}));
        // 100 ms before the restart, then 51 steps of 100 ms before searching again.
        const auto& sleeps = f.rig.clock.sleeps;
        // 100000 µs is 100 ms: one wait before the restart and 51 while searching, so 52 in all.
        EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 100000u), 52);
        EXPECT_NE(std::find(f.rig.listener.events.begin(), f.rig.listener.events.end(), "lost"),
                  f.rig.listener.events.end());
        // The mouse is seen leaving and then identified again; the last listener event is "read".
        EXPECT_EQ(f.rig.listener.events.back(), "read");  // identified again
        EXPECT_TRUE(f.rig.link.Connected());
    }
}

// The flow goes on past refused reports as it always has; what was refused is told, so that
// a caller does not take a mouse that never restarted, or half a patch, for done.
TEST(Patch, RefusedWritesAndARefusedRestartAreTold) {
    const struct {
        const char* name;
        std::uint8_t refused;  // command code
        int failed;
        bool restarted;
    } cases[] = {
        {"none", 0, 0, true},
        {"code and descriptor", device::command::kWriteMemory, 2, true},
        {"restart", device::command::kRestart, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(Layout::C);
        if (c.refused != 0) f.rig.mouse.Faults().refusedCommands = {c.refused};
        EXPECT_EQ(f.service.ProgramPatch(PatchCode{}), PatchResult::MouseBack);
        EXPECT_EQ(f.service.PatchWritesFailed(), c.failed);
        EXPECT_EQ(f.service.RestartAccepted(), c.restarted);
    }
}

TEST(Patch, MouseThatStaysAwayEndsWithTheTimerRunningAndThePopupHidden) {
    Fixture f(Layout::C);
    // 60 s is far beyond the 51 waits of 100 ms spent searching, so the search ends without the
    // mouse.
    f.rig.mouse.Options().restartMicros = 60'000'000;
    EXPECT_EQ(f.service.ProgramPatch(PatchCode{}), PatchResult::MouseGone);
    EXPECT_TRUE(f.rig.link.DevTimerRunning());
    EXPECT_EQ(f.rig.host.messages.size(), 2u);  // the notice before the wait and after it
    const auto& events = f.rig.host.events;
    // The last of "busy" or "hide" must be "hide", so the busy popup is not left shown.
    EXPECT_EQ(*std::find_if(events.rbegin(), events.rend(),
                            [](const std::string& e) { return e == "busy" || e == "hide"; }),
              "hide");

    Fixture none(Layout::C);
    none.rig.link.CloseDevice();
    // With the device closed, no report is exchanged at all.
    EXPECT_EQ(none.service.ProgramPatch(PatchCode{}), PatchResult::NotConnected);
    EXPECT_TRUE(none.rig.mouse.Log().empty());
}

TEST(MacroCodes, RemapFollowsEachSlotToItsNewAddress) {
    macros::MacroStore store = StoreFor(Layout::A);
    ASSERT_EQ(store.AddMacro("a", 512), macros::StoreResult::kOk);
    ASSERT_EQ(store.AddMacro("b", 512), macros::StoreResult::kOk);
    // Entries hold each macro's address before the edit. RemapMacroCodes uses them to find which
    // slots pointed at which macro.
    const auto before = store.Entries();  // a at 0x0220, b at 0x0241
    ASSERT_EQ(store.StoreEvents(0, std::vector<std::uint8_t>{0x82, 0x04, 0x02, 0x04, 0x00}),
              macros::StoreResult::kOk);  // b moves up by 4
    ConfigImage image;
    image.SetKeySlot(0, 3, macros::MacroCodeForAddress(before[1].address));
    image.SetKeySlot(2, 0, macros::MacroCodeForAddress(before[0].address));
    image.SetKeySlot(1, 1, {0x10, 0x12, 0x34, 0x00});  // no macro there: left alone
    // Only slot (0, 3) changes: b moves from 0x0241 to 0x0245, giving "10024500". a stays at
    // 0x0220, and the non-macro code is kept, so the count is 1.
    EXPECT_EQ(RemapMacroCodes(image, before, store), 1);
    EXPECT_EQ(image.ProfileCode(0, 3), "10024500");
    EXPECT_EQ(image.ProfileCode(2, 0), "10022000");
    EXPECT_EQ(image.ProfileCode(1, 1), "10123400");
}

}  // namespace
}  // namespace kelv::config
