// The Update page of the Flash build: a patch file chosen, programmed, and the mouse restarted
// and found again.
#include "files_fixture.h"

namespace kelv::app {
namespace {

using test::FilesTest;
using test::T;
using Bytes = std::vector<std::uint8_t>;

class UpdatePageTest : public FilesTest {
  protected:
    void SetUp() override { ASSERT_TRUE(test::FlashBuild()) << "built for the Flash flavour"; }
    // A patch file: filler, then 1024 bytes 0xFF at offset 0x8000.
    void WritePatch(const std::string& name) {
        Bytes file(0x8000 + 1024, 0x11);
        std::fill(file.begin() + 0x8000, file.end(), 0xFF);
        Write(name, file);
    }
};

TEST_F(UpdatePageTest, ProgramsTheChosenPatchAndFindsTheMouseAgain) {
    Connect();
    for (int n = 1; n <= 5; ++n) ASSERT_TRUE(Shown(("Btn_Update_" + std::to_string(n)).c_str()));
    Click("Btn_Update_1");
    ASSERT_EQ(Window().State().currentPage, Page::Update);
    ASSERT_EQ(VisibleGroup(), 5);
    Click("Btn_Program");  // no file yet: said, nothing sent
    EXPECT_TRUE(mouse.Log().empty());
    EXPECT_EQ(prompt.messages, std::vector<QString>{T(1, "Str443")});
    prompt.messages.clear();

    WritePatch("patch.bin");
    files.answers = {Path("patch.bin")};
    Click("Btn_LoadBIN");
    EXPECT_EQ(files.asked, std::vector<std::string>{"open LoadFile (*.bin)"});
    EXPECT_EQ(Caption("lbl_LoadBIN"), QString::fromStdString(Path("patch.bin")));
    EXPECT_TRUE(mouse.Log().empty());

    int waits = 0;
    clock.onSleep = [&] { waits += Window().Busy()->isVisible() && !Shown("Disable_All_5"); };
    Click("Btn_Program");
    clock.onSleep = nullptr;

    const auto writes = MemoryWrites();
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[0], std::make_pair(std::string("07 C000 0400"), 147));
    EXPECT_EQ(writes[1], std::make_pair(std::string("07 1000 0010"), 3));
    EXPECT_EQ(Bytes(mouse.Memory().begin() + 0xC000, mouse.Memory().begin() + 0xC400),
              Bytes(1024, 0xFF));
    EXPECT_EQ(mouse.Memory()[0x100E], 0xFD);
    EXPECT_EQ(mouse.Memory()[0x100F], 0x5A);
    EXPECT_EQ(Commands(0x0E), 1);
    EXPECT_GE(waits, 51);  // the wait for the restart, with the pop-up up and the pages free
    // Found again, identified and read: the no-device notice came once, before the wait.
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(Window().Link().Connected());
    EXPECT_GT(Commands(0x06), 0);
    EXPECT_FALSE(Window().State().deviceLostView);
    EXPECT_TRUE(Window().Busy()->isHidden());
    EXPECT_TRUE(Window().DevTimer().isActive());
    EXPECT_TRUE(Shown("Btn_Update_1"));
}

TEST_F(UpdatePageTest, OpeningThePageAgainForgetsTheFile) {
    Connect();
    Click("Btn_Update_2");
    WritePatch("patch.bin");
    files.answers = {Path("patch.bin")};
    Click("Btn_LoadBIN");
    ASSERT_FALSE(Caption("lbl_LoadBIN").isEmpty());
    Click("Btn_Main_5");
    Click("Btn_Update_1");
    EXPECT_TRUE(Caption("lbl_LoadBIN").isEmpty());
    mouse.ClearLog();
    Click("Btn_Program");
    EXPECT_TRUE(mouse.Log().empty());
    EXPECT_EQ(prompt.messages, std::vector<QString>{T(1, "Str443")});
}

// Offered once a Flash mouse is read, in every language, and taken away with the mouse: not
// during start-up, not after it left.
TEST_F(UpdatePageTest, OfferedOnlyWhileTheFlashMouseIsThere) {
    const auto shown = [this] {
        int n = 0;
        for (int c = 1; c <= 5; ++c) {
            n += Shown(("Btn_Update_" + std::to_string(c)).c_str());
            n += Shown(("Img_Update_" + std::to_string(c)).c_str());
        }
        return n;
    };
    for (const int language : {1, 2, 3}) {
        Window().LanguageSwitch(language);
        EXPECT_EQ(shown(), 0) << "before the mouse, language " << language;
    }
    Connect();
    for (const int language : {1, 2, 3, 1}) {
        Window().LanguageSwitch(language);
        EXPECT_EQ(shown(), 10) << "language " << language;
    }
    Click("Btn_Update_1");
    ASSERT_EQ(VisibleGroup(), 5);
    mouse.Unplug();
    Tick();
    ASSERT_FALSE(Window().Link().Connected());
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(VisibleGroup(), 1);
    Window().LanguageSwitch(2);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(VisibleGroup(), 1);
    // Back and read: offered again, on the first page.
    mouse.Plug();
    Tick();
    ASSERT_TRUE(Window().Link().Connected());
    EXPECT_EQ(shown(), 10);
}

}  // namespace
}  // namespace kelv::app
