// Save Profile, Load Profile and the Update page's controller over the virtual mouse, with the
// dialogs answered by a script and real files in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "config/file_io.h"
#include "config/profile_files.h"
#include "tests/device/test_support.h"

namespace kelv::config {
namespace {

namespace fs = std::filesystem;
using device::Layout;
using Bytes = std::vector<std::uint8_t>;

// Holds the rig, the service over it and the page context with its fakes; members are built in
// declaration order, so rig exists before service, and image, store, texts, pieces and prompt
// exist before context binds to them.
class FilesFixture {
  public:
    explicit FilesFixture(Layout layout)
        : rig(Options(layout), device::testing::TestImage(layout == Layout::C ? 0xF0 : 0xE0)),
          service(rig.link, rig.clock, rig.host),
          context(image, store, texts, pieces, prompt) {
        // The folder name carries the process id and the test name, so runs and tests do not share
        // files.
        dir = fs::temp_directory_path() /
              ("kelv_files_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything left under the same name by an earlier run is cleared before the folder is made
        // afresh.
        fs::remove_all(dir);
        fs::create_directories(dir);
        context.SetFiles(files);
        // Setup runs in order: open the link, read the device info, read everything into image and
        // store, take the layout the link reports, then clear the mouse's log.
        EXPECT_TRUE(rig.Open());
        rig.link.ReadDevInfo();
        service.ReadAll(image, store);
        context.layout = rig.link.CurrentLayout();
        rig.mouse.ClearLog();
    }
    ~FilesFixture() { fs::remove_all(dir); }

    static device::VirtualMouseOptions Options(Layout layout) {
        device::VirtualMouseOptions o;
        o.layout = layout;
        return o;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const Bytes& bytes) const {
        // ASSERT_TRUE returns only from this helper, so a failed write marks the test failed but
        // lets the caller continue.
        ASSERT_TRUE(WriteFileAtomic(dir / name, bytes).ok);
    }
    int Sent() const { return static_cast<int>(rig.Sent().size()); }

    device::testing::Rig rig;
    TransferService service;
    ConfigImage image;
    macros::MacroStore store;
    res::MapStringTable texts;
    RecordingPieceWriter pieces;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    BasicPageContext context;
    fs::path dir;
};

class ProfileFilesTest : public ::testing::TestWithParam<Layout> {};
INSTANTIATE_TEST_SUITE_P(Layouts, ProfileFilesTest, ::testing::Values(Layout::A, Layout::C),
                         [](const auto& p) { return std::string(device::LayoutName(p.param)); });

TEST_P(ProfileFilesTest, SaveWritesThePagesAfterWritingThemBackUnderTheNamePlusBin) {
    FilesFixture f(GetParam());
    std::vector<std::string> steps;
    // The first callback only records itself, while the second writes 0x99 into the page copy of
    // byte 39, so the file shows whether the save read the pages after writing them back.
    ProfileFiles page(f.context, f.service,
                      {[&] { steps.push_back("menus"); },
                       [&] {
                           steps.push_back("pages back");
                           f.image.PageParameter()[39] = 0x99;  // a DPI value on its page only
                       }});
    f.files.answers = {f.Path("profile.bin")};
    ASSERT_EQ(page.Save(), FileOutcome::Done);

    EXPECT_EQ(steps, (std::vector<std::string>{"menus", "pages back"}));
    EXPECT_EQ(f.files.asked, std::vector<std::string>{"save SaveFile (*.bin)"});
    // ".bin" is appended even to a name that already ends in .bin.
    EXPECT_EQ(page.SavedPath(), f.Path("profile.bin.bin"));
    const ReadFileResult saved = ReadFile(page.SavedPath(), 1 << 20);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.bytes.size(), GetParam() == Layout::C ? 9472u : 768u);
    // Byte 0 holds the layout's marker and byte 39 holds the value that the second callback wrote.
    EXPECT_EQ(saved.bytes[0], GetParam() == Layout::C ? 0xF0 : 0xE0);
    EXPECT_EQ(saved.bytes[39], 0x99);
    ParameterSection parameter{};
    std::copy_n(saved.bytes.begin(), parameter.size(), parameter.begin());
    // The saved parameter section must carry a valid checksum even though the callback changed
    // byte 39.
    EXPECT_TRUE(ParameterChecksumValid(parameter));
    EXPECT_EQ(f.Sent(), 0);  // saving talks to nobody
    EXPECT_TRUE(f.prompt.keys.empty());
}

TEST_P(ProfileFilesTest, WithoutAMouseOrWithACancelledDialogNothingHappens) {
    struct Case {
        const char* name;
        bool connected;
        const char* message;  // nullptr: none
        std::size_t dialogs;
    };
    // With no mouse the Str022 prompt appears and no dialog opens, while a cancel shows one dialog
    // and no prompt; each case runs for both Save and Load, four runs in all.
    const Case cases[] = {{"no mouse", false, "Str022", 0}, {"cancelled", true, nullptr, 1}};
    for (const Case& c : cases) {
        for (const bool save : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (save ? " save" : " load"));
            FilesFixture f(GetParam());
            f.context.connected = c.connected;
            const ConfigImage before = f.image;
            int menus = 0;
            // The second callback is empty, and the menus callback must run once even when no
            // mouse is connected.
            ProfileFiles page(f.context, f.service, {[&] { ++menus; }, {}});
            EXPECT_EQ(save ? page.Save() : page.Load(),
                      c.connected ? FileOutcome::Cancelled : FileOutcome::NotConnected);
            EXPECT_EQ(menus, 1);
            EXPECT_EQ(f.files.asked.size(), c.dialogs);
            EXPECT_EQ(f.prompt.keys,
                      c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
            EXPECT_EQ(f.Sent(), 0);
            EXPECT_EQ(f.image.ParameterBuffer(), before.ParameterBuffer());
            // Nothing may be written, not even a temporary file.
            EXPECT_TRUE(fs::is_empty(f.dir));
        }
    }
}

// Files the user may pick: what the load does with each. A file that is refused or cannot be
// read changes nothing and sends nothing; a short file of the right kind is taken as far as it
// goes and then sent whole.
TEST_P(ProfileFilesTest, LoadTakesWhatTheFileHoldsOrSaysWhyNot) {
    const bool flash = GetParam() == Layout::C;
    const std::uint8_t marker = flash ? 0xF0 : 0xE0;
    const std::size_t size = flash ? 9472 : 768;
    struct Case {
        const char* name;
        std::function<void(FilesFixture&)> make;  // makes the file "pick"
        FileOutcome outcome;
        std::string message;  // what is shown; "<path>" stands for the chosen path
    };
    Bytes whole(size);
    // Each byte is i*11+5 cut to a byte, so neighbouring bytes differ, and byte 0 is then set to
    // the layout's marker.
    for (std::size_t i = 0; i < size; ++i) whole[i] = static_cast<std::uint8_t>(i * 11 + 5);
    whole[0] = marker;
    // This is 1 MiB of 0x5A that begins with a whole valid file, so only its length can cause the
    // refusal.
    Bytes huge(1 << 20, 0x5A);
    std::copy(whole.begin(), whole.end(), huge.begin());
    Bytes other = whole;
    // These are the same bytes with the other layout's marker.
    other[0] = flash ? 0xE0 : 0xF0;
    const std::string ioError = "<path>: ";
    const Case cases[] = {
        {"vanished", [](FilesFixture&) {}, FileOutcome::FileError, ioError + std::strerror(ENOENT)},
        {"directory", [](FilesFixture& f) { fs::create_directory(f.dir / "pick"); },
         FileOutcome::FileError, ioError + std::strerror(EISDIR)},
        {"empty", [](FilesFixture& f) { f.Write("pick", {}); }, FileOutcome::Refused,
         "Loading .bin is error!"},
        {"other kind", [&](FilesFixture& f) { f.Write("pick", other); }, FileOutcome::Refused,
         "Loading .bin is error!"},
        {"one byte of another kind", [](FilesFixture& f) { f.Write("pick", {0x00}); },
         FileOutcome::Refused, "Loading .bin is error!"},
        {"one byte", [&](FilesFixture& f) { f.Write("pick", {marker}); }, FileOutcome::Done, ""},
        {"whole", [&](FilesFixture& f) { f.Write("pick", whole); }, FileOutcome::Done, ""},
        // Longer than a profile file of its kind: no profile file, however it starts.
        {"1 MB", [&](FilesFixture& f) { f.Write("pick", huge); }, FileOutcome::Refused,
         "<path>: larger than a profile file (" + std::to_string(size) + " bytes at most)"},
        {"one byte too long",
         [&](FilesFixture& f) {
             // A file one byte longer than a profile file is already refused.
             Bytes longer = whole;
             longer.push_back(0);
             f.Write("pick", longer);
         },
         FileOutcome::Refused,
         "<path>: larger than a profile file (" + std::to_string(size) + " bytes at most)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilesFixture f(GetParam());
        // The case makes its file, or nothing at all for the vanished case, before image and mouse
        // are snapshotted.
        c.make(f);
        const ConfigImage before = f.image;
        // The mouse's parameter bytes before the load, which the one-byte case expects to find
        // unchanged.
        const Bytes mouseBefore(f.rig.mouse.Parameter().begin(), f.rig.mouse.Parameter().end());
        f.files.answers = {f.Path("pick")};
        ProfileFiles page(f.context, f.service);
        EXPECT_EQ(page.Load(), c.outcome);
        EXPECT_EQ(f.files.asked, std::vector<std::string>{"open LoadFile (*.bin)"});
        std::string message = c.message;
        // The six characters of "<path>" are replaced by the chosen path before the prompts are
        // compared.
        if (message.starts_with("<path>")) message.replace(0, 6, f.Path("pick"));
        EXPECT_EQ(f.prompt.keys,
                  message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
        // Every refused or unreadable file must leave the image as it was and send nothing.
        if (c.outcome != FileOutcome::Done) {
            EXPECT_EQ(f.Sent(), 0);
            EXPECT_EQ(f.image.ParameterBuffer(), before.ParameterBuffer());
            EXPECT_EQ(f.image.PageProfile(), before.PageProfile());
            continue;
        }
        // Both whole sections and the whole macro data went out, also when nothing differs.
        const int macroReports = flash ? 36 * 38 : 2 * 38;
        // 35 plus 37 reports go out for the two sections, and macroReports adds 36 times 38 on
        // flash or 2 times 38 otherwise, so 1440 reports on layout C and 148 on A.
        EXPECT_EQ(f.Sent(), 35 + 37 + macroReports);
        // Only the one-byte file, which holds just the marker, leaves the mouse's parameter as it
        // was before the load.
        const bool full = c.name != std::string("one byte");
        // The conditional yields a temporary copy in either branch, and binding it to the const
        // reference keeps it alive for the checks that follow.
        const Bytes& expected = full ? whole : Bytes(mouseBefore);
        EXPECT_TRUE(std::equal(f.rig.mouse.Parameter().begin(), f.rig.mouse.Parameter().end(),
                               expected.begin()));
        // After the load the page copy of the parameter equals its buffer.
        EXPECT_EQ(f.image.PageParameter(), f.image.ParameterBuffer());
        if (flash && full) {
            // Page 31 starts at 1280 + 31 * 256 = 9216 and ends at 9472, so it is the last 256
            // bytes of a flash file.
            EXPECT_TRUE(std::equal(f.store.Page(31).begin(), f.store.Page(31).end(),
                                   whole.begin() + 1280 + 31 * 256));
        }
    }
}

// The open dialog runs the event loop, in which the presence timer may find the mouse gone.
TEST_P(ProfileFilesTest, AMouseLostWhileTheDialogWasOpenGetsNothing) {
    // This chooser drops the connection inside the open dialog and still returns a path, while
    // saving just returns the path.
    class LosingChooser : public FileChooser {
      public:
        LosingChooser(BasicPageContext& context, std::string path)
            : context_(context), path_(std::move(path)) {}
        std::optional<std::string> ChooseSaveFile(std::string_view) override { return path_; }
        std::optional<std::string> ChooseOpenFile(std::string_view) override {
            context_.connected = false;
            return path_;
        }

      private:
        BasicPageContext& context_;
        std::string path_;
    };
    FilesFixture f(GetParam());
    ProfileFiles page(f.context, f.service);
    f.files.answers = {f.Path("p")};
    // A real file is saved first, so only the connection check made after the dialog can stop the
    // load.
    ASSERT_EQ(page.Save(), FileOutcome::Done);
    const ConfigImage before = f.image;
    LosingChooser chooser(f.context, page.SavedPath());
    f.context.SetFiles(chooser);
    // The load sees that the mouse is gone once the dialog returns and stops with the no-mouse
    // prompt.
    EXPECT_EQ(page.Load(), FileOutcome::NotConnected);
    EXPECT_EQ(f.prompt.keys, std::vector<std::string>{"Str022"});
    EXPECT_EQ(f.Sent(), 0);
    EXPECT_EQ(f.image.PageParameter(), before.PageParameter());
}

TEST_P(ProfileFilesTest, ASaveThatCannotBeWrittenIsReportedAndLeavesTheFolderAsItWas) {
    // "taken/" loses its slash and is saved as taken.bin, an existing directory, giving EISDIR,
    // while "none/p" becomes none/p.bin in a folder that does not exist, giving ENOENT.
    const std::pair<const char*, int> cases[] = {{"taken/", EISDIR}, {"none/p", ENOENT}};
    for (const auto& [name, err] : cases) {
        SCOPED_TRACE(name);
        FilesFixture f(GetParam());
        fs::create_directory(f.dir / "taken.bin");  // "taken" is written as "taken.bin"
        std::string chosen = f.Path(name);
        if (chosen.ends_with('/')) chosen.pop_back();
        f.files.answers = {chosen};
        ProfileFiles page(f.context, f.service);
        EXPECT_EQ(page.Save(), FileOutcome::FileError);
        EXPECT_EQ(f.prompt.keys, std::vector<std::string>{chosen + ".bin: " + std::strerror(err)});
        EXPECT_TRUE(fs::is_directory(f.dir / "taken.bin"));
        // Exactly one entry, the taken.bin directory, remains, so no partial or temporary file is
        // left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 1);
        EXPECT_EQ(f.Sent(), 0);
    }
}

// --- the Update page ---

Bytes PatchFile(std::size_t size, std::uint8_t fill) {
    // A patch file holds 0x11 before kPatchFileOffset and the fill byte from there on, so code
    // bytes can be told apart from the rest.
    Bytes file(size, 0x11);
    for (std::size_t i = kPatchFileOffset; i < size; ++i) file[i] = fill;
    return file;
}

TEST(UpdatePage, LoadBinTakesTheCodeAtOffset0x8000OrSaysWhyNot) {
    struct Case {
        const char* name;
        std::size_t size;  // 0: no file at all
        FileOutcome outcome;
        std::size_t codeBytes;  // bytes of the fill at the start of the code
    };
    // A missing file is a file error, a file that ends at the offset holds no code and is refused,
    // a short code is taken and padded with zeros, and the 1 MB file gives the same 1024 fill
    // bytes as the whole one.
    const Case cases[] = {
        {"missing", 0, FileOutcome::FileError, 0},
        {"ends before the code", kPatchFileOffset, FileOutcome::Refused, 0},
        {"short code", kPatchFileOffset + 10, FileOutcome::Done, 10},
        {"whole", kPatchFileOffset + 1024, FileOutcome::Done, 1024},
        {"1 MB", 1 << 20, FileOutcome::Done, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilesFixture f(Layout::C);
        UpdatePage page(f.context, f.service);
        // An earlier file of 0xEE bytes: none of it may survive into the next choice.
        f.Write("earlier", PatchFile(kPatchFileOffset + 1024, 0xEE));
        f.files.answers = {f.Path("earlier")};
        ASSERT_EQ(page.LoadBin(), FileOutcome::Done);

        if (c.size) f.Write("pick", PatchFile(c.size, 0x7C));
        f.files.answers = {f.Path("pick")};
        EXPECT_EQ(page.LoadBin(), c.outcome);
        const bool loaded = c.outcome == FileOutcome::Done;
        // A failed second load clears the loaded state and the path even though the earlier load
        // succeeded.
        EXPECT_EQ(page.PatchLoaded(), loaded);
        EXPECT_EQ(page.LoadedPath(), loaded ? f.Path("pick") : "");
        EXPECT_EQ(f.prompt.keys.size(), loaded ? 0u : 1u);
        if (!f.prompt.keys.empty()) {
            EXPECT_TRUE(f.prompt.keys[0].starts_with(f.Path("pick")));
        }
        if (!loaded) continue;
        // Code bytes past the file's code must be 0x00, not the 0xEE left by the earlier file.
        for (std::size_t i = 0; i < kPatchCodeSize; ++i)
            ASSERT_EQ(page.Code()[i], i < c.codeBytes ? 0x7C : 0x00) << i;
    }
}

TEST(UpdatePage, ProgramNeedsALoadedFileAndAConnectedFlashMouse) {
    struct Case {
        const char* name;
        Layout layout;
        bool load, connected, reopened;
        bool programs;
    };
    // Only the ready case has a loaded file, a connected mouse, no reopening after the load and
    // layout C; every other case removes one of these.
    const Case cases[] = {
        {"no file", Layout::C, false, true, false, false},
        {"no mouse", Layout::C, true, false, false, false},
        {"page opened again", Layout::C, true, true, true, false},
        {"I2C macro storage", Layout::A, true, true, false, false},
        {"ready", Layout::C, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilesFixture f(c.layout);
        UpdatePage page(f.context, f.service);
        f.Write("patch", PatchFile(kPatchFileOffset + 1024, 0xFF));
        f.files.answers = {f.Path("patch")};
        if (c.load) {
            ASSERT_EQ(page.LoadBin(), FileOutcome::Done);
        }
        // Opening the page again after the load discards the loaded file, so Program refuses.
        if (c.reopened) page.Opened();
        f.context.connected = c.connected;
        // A refused Program returns an empty optional, sends nothing and posts no host message.
        const auto result = page.Program();
        EXPECT_EQ(result.has_value(), c.programs);
        if (!c.programs) {
            EXPECT_EQ(f.Sent(), 0);
            EXPECT_TRUE(f.rig.host.messages.empty());
            continue;
        }
        // On success the mouse comes back, and its memory must hold these exact bytes at the three
        // offsets checked.
        EXPECT_EQ(*result, PatchResult::MouseBack);
        const auto& memory = f.rig.mouse.Memory();
        EXPECT_EQ(memory[0x1000 + 14], 0xFD);
        EXPECT_EQ(memory[0x1000 + 15], 0x5A);
        EXPECT_EQ(memory[0xC000 + 1023], 0xFF);
    }
}

}  // namespace
}  // namespace kelv::config
