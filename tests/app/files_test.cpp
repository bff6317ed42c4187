// Save Profile and Load Profile in the window, for the build's kind of macro storage.
#include <QLabel>
#include <QLineEdit>

#include <cstring>

#include "config/sections.h"
#include "files_fixture.h"
#include "resources/bundle.h"

namespace kelv::app {
namespace {

using test::FilesTest;
using test::FlashBuild;
using test::T;
using Bytes = std::vector<std::uint8_t>;

std::size_t FileSizeOfTheBuild() {
    return FlashBuild() ? 9472 : 768;
}

// The build's default image is of its storage kind, and its profile 2 runs the first default
// macro on button 9 by that kind's address.
TEST_F(FilesTest, TheDefaultsFitTheStorageOfTheBuild) {
    const auto image = res::Get("KELV731xData");
    EXPECT_EQ(image.size(), FileSizeOfTheBuild());
    Window();
    const macros::MacroStore& store = Window().PageContext().Store();
    ASSERT_FALSE(store.Names().empty());
    EXPECT_EQ(store.Names()[0], "光速QA");
    EXPECT_EQ(config::KeySlot(Window().Image().PageProfile(), 1, 8), store.MacroCode(0));
}

// The Advanced page changes a DPI value on its page and sends it as a piece write; the page
// copy of the section does not hear of it until the pages are written back.
TEST_F(FilesTest, SavedFileHoldsAChangeMadeOnlyByAPieceWrite) {
    Connect();
    const std::uint8_t old = Window().Image().PageParameter()[39];
    ASSERT_NE(old & 0x0F, 5);
    // Level 1 to code 5: its pair byte, then the current level moved away and back.
    Click("Img_DPI1_6");
    ASSERT_EQ(Window().Image().PageParameter()[39], old);
    Click("Key3");
    ASSERT_TRUE(Shown("Pnl_Main"));
    files.answers = {Path("mine")};
    Click("Btn_Save_2");

    EXPECT_FALSE(Shown("Pnl_Main"));
    EXPECT_EQ(files.asked, std::vector<std::string>{"save SaveFile (*.bin)"});
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Picture("Img_Save_" + QString::number(n)), "SetS_02");
    const Bytes saved = Read("mine.bin");
    ASSERT_EQ(saved.size(), FileSizeOfTheBuild());
    config::ParameterSection parameter{};
    std::copy_n(saved.begin(), parameter.size(), parameter.begin());
    EXPECT_EQ(config::DpiValueCode(parameter, 1), 5);
    EXPECT_TRUE(config::ParameterChecksumValid(parameter));
    EXPECT_EQ(saved[0], FlashBuild() ? 0xF0 : 0xE0);
    EXPECT_EQ(Bytes(saved.begin() + 249, saved.begin() + 256), Bytes(7, 0xFF));
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(Pieces(0), 3);  // the click's piece writes; saving sends nothing
    EXPECT_TRUE(MemoryWrites().empty());
}

// Loading from the Advanced page: the file's configuration reaches the mouse whole (both
// sections, all macro data) and the pages, and its profile page is shown.
TEST_F(FilesTest, LoadSendsBothSectionsAndTheWholeMacroDataAndShowsTheFile) {
    Connect();
    ASSERT_EQ(Window().UpdatePage().Page().PatchLoaded(), false);
    files.answers = {Path("p")};
    Click("Btn_Save_1");
    Bytes file = Read("p.bin");
    ASSERT_EQ(file.size(), FileSizeOfTheBuild());
    config::ParameterSection parameter{};
    std::copy_n(file.begin(), parameter.size(), parameter.begin());
    config::SetDpiValueCode(parameter, 1, 7);
    std::copy(parameter.begin(), parameter.end(), file.begin());
    Write("edited.bin", file);
    Window().PageSwitch(Page::Advanced);
    mouse.ClearLog();

    bool blockedWhileSending = true;
    clock.onSleep = [&] { blockedWhileSending &= Shown("Disable_All_2"); };
    files.answers = {Path("edited.bin")};
    Click("Btn_Load_4");
    clock.onSleep = nullptr;

    EXPECT_EQ(files.asked.back(), "open LoadFile (*.bin)");
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(Pieces(0), 35);  // 104 bytes, three a piece
    EXPECT_EQ(Pieces(1), 37);  // 145 bytes, four a piece
    std::vector<std::pair<std::string, int>> expected;
    if (FlashBuild()) {
        for (int i = 0; i < 4; ++i)
            expected.push_back({"07 3" + std::to_string(i) + "00 0100", 37});
        for (int i = 0; i < 32; ++i) {
            char block[16];
            std::snprintf(block, sizeof block, "07 %04X 0100", 0x4000 + 0x100 * i);
            expected.push_back({block, 37});
        }
    } else {
        expected = {{"07 0200 0100", 37}, {"07 0300 0100", 37}};
    }
    EXPECT_EQ(MemoryWrites(), expected);
    EXPECT_EQ(config::DpiValueCode(mouse.Parameter(), 1), 7);
    EXPECT_EQ(Caption("lbl_DPI1Value"), T(1, "Str307"));
    EXPECT_TRUE(blockedWhileSending);
    EXPECT_FALSE(Shown("Disable_All_2"));
    EXPECT_TRUE(Window().Busy()->isHidden());
    EXPECT_TRUE(Window().DevTimer().isActive());
    EXPECT_EQ(Window().State().currentPage, Page::Main);
    EXPECT_EQ(VisibleGroup(), 1);
}

// A file of the other kind of macro storage (I2C into Flash, Flash into I2C), or one that
// cannot be read, is refused with a message before anything changes; so is every click
// without a mouse, and a cancelled dialog changes nothing at all.
TEST_F(FilesTest, RefusedOrCancelledLoadsAndSavesChangeNothing) {
    struct Case {
        const char* name;
        bool save;
        bool connected;
        std::function<void()> pick;  // answers the dialog
        QString message;             // "" for none
    };
    Bytes other(FlashBuild() ? 768 : 9472, 0x21);
    other[0] = FlashBuild() ? 0xE0 : 0xF0;
    const Case cases[] = {
        {"other storage kind", false, true,
         [&] {
             Write("other.bin", other);
             files.answers = {Path("other.bin")};
         },
         "Loading .bin is error!"},
        {"directory", false, true, [this] { files.answers = {Path("")}; },
         QString::fromStdString((dir / "").string()) + ": " + std::strerror(EISDIR)},
        {"vanished", false, true, [this] { files.answers = {Path("gone.bin")}; },
         QString::fromStdString(Path("gone.bin")) + ": " + std::strerror(ENOENT)},
        {"over-large", false, true,
         [this] {
             Bytes huge(1 << 20, 0);
             huge[0] = FlashBuild() ? 0xF0 : 0xE0;
             Write("huge.bin", huge);
             files.answers = {Path("huge.bin")};
         },
         QString::fromStdString(Path("huge.bin")) + ": larger than a profile file (" +
             QString::number(FileSizeOfTheBuild()) + " bytes at most)"},
        {"no folder", true, true, [this] { files.answers = {Path("none/p")}; },
         QString::fromStdString(Path("none/p.bin")) + ": " + std::strerror(ENOENT)},
        {"load cancelled", false, true, [] {}, ""},
        {"save cancelled", true, true, [] {}, ""},
        {"load without a mouse", false, false, [] {}, T(1, "Str022")},
        {"save without a mouse", true, false, [] {}, T(1, "Str022")},
    };
    Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.connected != Window().Link().Connected()) {
            if (c.connected) {
                mouse.Plug();
            } else {
                mouse.Unplug();
            }
            Tick();
            ASSERT_EQ(Window().Link().Connected(), c.connected);
        }
        Window().PageSwitch(Page::Main);
        mouse.ClearLog();
        prompt.messages.clear();
        files.asked.clear();
        c.pick();
        const config::ConfigImage before = Window().Image();
        const QString caption = Caption("Key1");
        Click(c.save ? "Btn_Save_1" : "Btn_Load_1");

        EXPECT_EQ(prompt.messages,
                  c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
        EXPECT_EQ(files.asked.size(), c.connected ? 1u : 0u);
        EXPECT_TRUE(mouse.Log().empty());
        EXPECT_EQ(Window().Image().ParameterBuffer(), before.ParameterBuffer());
        EXPECT_EQ(Window().Image().PageProfile(), before.PageProfile());
        EXPECT_EQ(Caption("Key1"), caption);
        EXPECT_FALSE(Shown("Disable_All_1"));
        EXPECT_FALSE(std::filesystem::exists(dir / "p.bin"));
    }
}

}  // namespace
}  // namespace kelv::app
