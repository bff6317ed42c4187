// The Macro page's controller over a packed or paged store: selecting, editing and clearing a
// macro, the insert panel, the library operations with the name dialog's results, macro files
// through the file chooser, and the step before a save.
#include "macros/macro_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/file_io.h"
#include "keys/button_editor.h"
#include "keys/codes.h"
#include "keys/macro_assignments.h"

namespace kelv::macros {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// Only two texts are given; the prompts below are checked by their keys (Str104, Str430, the
// chooser's SaveFile and LoadFile), not by any text.
const res::MapStringTable kTexts{{"Str210", "Left Key"}, {"Str211", "Right Key"}};

// Ctrl down, 30 ms, C down, 30 ms, C up, 30 ms, Ctrl up, 30 ms: fixed delays of 30.
const Bytes kCtrlC = {0x81, 0x01, 0xFE, 0x00, 0x1E, 0x82, 0x06, 0xFE, 0x00, 0x1E, 0x02,
                      0x06, 0xFE, 0x00, 0x1E, 0x01, 0x01, 0xFE, 0x00, 0x1E, 0x00};

// Returns n bytes: each is 0xA1 except the last, which is 0x00. The insert test shows that 0xA1
// reads as "1 LeftKey CODE:00A1", so Filler(10) is nine left-key-down records and the closing
// zero. n must be at least 1, because back() is overwritten.
Bytes Filler(std::size_t n) {
    Bytes events(n, 0xA1);
    events.back() = 0x00;
    return events;
}

class MacroPageTest : public ::testing::Test {
  protected:
    // Members are built in declaration order. So image, store, pieces, prompt and files exist
    // before context takes them, and editor, assignments and page are built after context.
    MacroPageTest() : context(image, store, kTexts, pieces, prompt) {
        context.SetFiles(files);
        // All three profiles get twelve buttons each: button 0 gets code 01010000 and every other
        // button gets 01020000.
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 12; ++k)
                image.SetKeySlotText(p, k, k == 0 ? "01010000" : "01020000");
        // The process id keeps concurrent test runs out of each other's directory. The destructor
        // removes the whole tree.
        dir = fs::temp_directory_path() / ("macro_page_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~MacroPageTest() override { fs::remove_all(dir); }

    // Assigns a fresh packed store in place, so context keeps referring to the same object. It
    // adds each macro with a room limit of 500 and stores its events. It then reloads the page, as
    // every test does after it replaces the store.
    void Packed(const std::vector<std::pair<std::string, Bytes>>& macros) {
        store = MacroStore(MacroLayout::kPacked);
        for (std::size_t i = 0; i < macros.size(); ++i) {
            ASSERT_EQ(store.AddMacro(macros[i].first, 500), StoreResult::kOk);
            ASSERT_EQ(store.StoreEvents(static_cast<int>(i), macros[i].second), StoreResult::kOk);
        }
        page.Reload();
    }
    std::string File(const char* name) { return (dir / name).string(); }
    Lines ScriptLines() { return page.Script().Lines(); }

    config::ConfigImage image;
    MacroStore store{MacroLayout::kPacked};
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::ScriptedFileChooser files;
    config::BasicPageContext context;
    keys::HeldFireAimSettings fireAim;
    keys::ButtonEditor editor{context, fireAim};
    keys::MacroAssignments assignments{context, editor};
    MacroPage page{context, assignments};
    fs::path dir;
};

// ClampDelayText keeps a typed delay between 1 and 65535. A 0 or non-digit text becomes 1, leading
// zeros are dropped, empty text stays empty, and 21 digits still give 65535 rather than
// overflowing.
TEST(DelayFields, ClampWhileTyping) {
    const std::pair<const char*, const char*> cases[] = {
        {"50", "50"}, {"0", "1"},      {"65535", "65535"}, {"99999", "65535"},
        {"", ""},     {"00012", "12"}, {"x", "1"},         {"123456789012345678901", "65535"},
    };
    for (const auto& [typed, held] : cases) EXPECT_EQ(ClampDelayText(typed), held) << typed;
}

// The icon is the line's first number (0 delay, 1 down, 2 up). The text is the delay with " ms" or
// the key name before CODE, and names with spaces are kept whole.
TEST(EventItems, IconAndTextOfEachLineKind) {
    const std::pair<const char*, EventItem> cases[] = {
        {"0 125", {0, "125 ms"}},
        {"1 Ctrl CODE:8101", {1, "Ctrl"}},
        {"2 LeftKey CODE:0021", {2, "LeftKey"}},
        {"1 Left Windows CODE:8108", {1, "Left Windows"}},
    };
    for (const auto& [line, item] : cases) EXPECT_EQ(DrawEventItem(line), item) << line;
}

TEST_F(MacroPageTest, SelectingAMacroShowsItsEventsAndItsDelayMode) {
    Packed({{"copy", kCtrlC}, {"empty", {0x00}}, {"mixed", {0xFE, 0x00, 0x05, 0xA1, 0x00}}});
    ASSERT_TRUE(page.SelectMacro(0));
    // The first line is the header: fixed delays of 30 give "0130", as the recording test's fixed
    // 40 gives "0140". The eight lines after it are the page's items.
    EXPECT_EQ(ScriptLines(), (Lines{"0130", "1 Ctrl CODE:8101", "0 30", "1 C CODE:8206", "0 30",
                                    "2 C CODE:0206", "0 30", "2 Ctrl CODE:0101", "0 30"}));
    EXPECT_EQ(page.HexText(), EventsToHex(kCtrlC));
    // Selecting a macro selects its last item: eight items, so index 7.
    EXPECT_EQ(page.SelectedItem(), 7u);
    EXPECT_EQ(page.RecordDelay().choice, DelayChoice::kFixed);
    EXPECT_EQ(page.RecordDelay().field, "30");
    // A macro without events: empty list, the options as they were.
    ASSERT_TRUE(page.SelectMacro(1));
    // The empty macro leaves the delay mode that macro 0 set (fixed), as the comment above says.
    EXPECT_EQ(page.ItemCount(), 0u);
    EXPECT_FALSE(page.SelectedItem());
    EXPECT_EQ(page.RecordDelay().choice, DelayChoice::kFixed);
    ASSERT_TRUE(page.SelectMacro(2));
    EXPECT_EQ(page.RecordDelay().choice, DelayChoice::kRecorded);
    // Slot 3 does not exist, so the call is refused and macro 2 stays selected.
    EXPECT_FALSE(page.SelectMacro(3));
    EXPECT_EQ(page.Selected(), 2);
}

TEST_F(MacroPageTest, DeletingAnEventStoresTheShorterMacroAndMovesTheLaterOnes) {
    Packed({{"copy", kCtrlC}, {"next", Filler(5)}});
    image.SetKeySlotText(1, 3, keys::FormatCodeText(store.MacroCode(1)));  // profile 2 runs "next"
    ASSERT_TRUE(page.SelectMacro(0));
    // Items are 0 Ctrl down, 1 delay, 2 C down. Deleting C down also removes its C up: 82 06 and
    // 02 06 go, so 21 bytes become 17, and every delay stays.
    page.SelectItem(2);  // C down: goes with C up
    ASSERT_TRUE(page.DeleteEvent());
    const Bytes shorter = {0x81, 0x01, 0xFE, 0x00, 0x1E, 0xFE, 0x00, 0x1E, 0xFE,
                           0x00, 0x1E, 0x01, 0x01, 0xFE, 0x00, 0x1E, 0x00};
    EXPECT_EQ(store.Events(0), shorter);
    EXPECT_EQ(page.HexText(), EventsToHex(shorter));
    EXPECT_EQ(page.SelectedItem(), 1u);
    // The button follows its macro in the page copy; the save sends it with the section.
    EXPECT_EQ(image.ProfileCode(1, 3), keys::FormatCodeText(store.MacroCode(1)));
    EXPECT_TRUE(pieces.pieces.empty());
    page.SelectItem(std::nullopt);
    EXPECT_FALSE(page.DeleteEvent());
}

TEST_F(MacroPageTest, ClearingAsksFirstAndKeepsTheName) {
    Packed({{"copy", kCtrlC}, {"next", Filler(5)}});
    ASSERT_TRUE(page.SelectMacro(0));
    const std::uint16_t next = store.MacroAddress(1);
    // The first answer declines and the second accepts. Both calls ask with key Str430.
    prompt.answers = {false, true};
    EXPECT_FALSE(page.ClearMacro());
    EXPECT_EQ(store.Events(0), kCtrlC);
    EXPECT_TRUE(page.ClearMacro());
    EXPECT_EQ(prompt.keys, (std::vector<std::string>{"Str430", "Str430"}));
    EXPECT_EQ(store.Name(0), "copy");
    EXPECT_EQ(store.Length(0), kEmptyMacroLength);
    // Only the terminator is left: kCtrlC's other 20 bytes are gone, so macro 1's address drops by
    // 20.
    EXPECT_EQ(store.MacroAddress(1), next - (kCtrlC.size() - 1));
    EXPECT_EQ(page.ItemCount(), 0u);
    EXPECT_EQ(page.HexText(), "");
}

TEST_F(MacroPageTest, InsertingADelayBeforeTheFirstOrAfterTheLastEvent) {
    struct Case {
        int option;
        std::size_t item;
        Lines script;
        std::size_t selected;
    };
    // Front on item 0 puts the delay before it and selects it (index 0). Back on the last item (1)
    // appends the delay and selects it (index 2).
    const Case cases[] = {
        {kInsertDelayFront, 0, {"00", "0 75", "1 LeftKey CODE:00A1", "2 LeftKey CODE:0021"}, 0},
        {kInsertDelayBack, 1, {"00", "1 LeftKey CODE:00A1", "2 LeftKey CODE:0021", "0 75"}, 2},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh one-click macro, so the first case's insert does not carry
        // over.
        Packed({{"click", {0xA1, 0x21, 0x00}}});
        ASSERT_TRUE(page.SelectMacro(0));
        page.SelectItem(c.item);
        ASSERT_TRUE(page.OpenInsertPanel(0));
        // While the insert panel is open, SelectMacro and NewMacro both return false.
        EXPECT_FALSE(page.SelectMacro(0)) << "the library waits while the panel is open";
        EXPECT_FALSE(page.NewMacro());
        page.ChooseInsertOption(c.option);
        page.SetInsertDelayField("75");
        ASSERT_TRUE(page.ApplyInsert());
        EXPECT_FALSE(page.InsertPanelOpen());
        EXPECT_EQ(ScriptLines(), c.script);
        EXPECT_EQ(page.SelectedItem(), c.selected);
        // ApplyInsert writes the edited script to the store at once, so the store's events equal
        // the script's encoding.
        EXPECT_EQ(store.Events(0), MacroListToBin(page.Script()));
    }
}

TEST_F(MacroPageTest, CancellingTheInsertPanelChangesNothing) {
    Packed({{"copy", kCtrlC}});
    ASSERT_TRUE(page.SelectMacro(0));
    page.ChooseRecordDelay(DelayChoice::kNone);
    page.SelectItem(3);
    // The number given to OpenInsertPanel is what CancelInsert returns below.
    ASSERT_TRUE(page.OpenInsertPanel(2));
    page.ChooseInsertOption(kInsertKeyBack);
    // Choosing a key option sets the panel's own delay choice to recorded. The page's record
    // delay, set to kNone above, is separate.
    EXPECT_EQ(page.InsertDelay().choice, DelayChoice::kRecorded);
    // This line is discarded by the cancel: the list goes back to 8 items, item 3 is selected
    // again, and the store is unchanged.
    page.EditableScript().Append("1 A CODE:8204");  // as an insert recording would
    page.SelectItem(0);
    EXPECT_EQ(page.CancelInsert(), 2);
    EXPECT_EQ(page.SelectedItem(), 3u);
    EXPECT_EQ(page.ItemCount(), 8u);
    EXPECT_EQ(store.Events(0), kCtrlC);
    EXPECT_EQ(page.RecordDelay().choice, DelayChoice::kNone);
}

TEST_F(MacroPageTest, ADelayThatDoesNotFitIsRefused) {
    // A 256-byte page has no room for three more bytes.
    store = MacroStore(MacroLayout::kPaged);
    ASSERT_EQ(store.StoreEvents(0, Filler(254)), StoreResult::kOk);
    page.Reload();
    ASSERT_TRUE(page.SelectMacro(0));
    const Lines before = ScriptLines();
    page.SelectItem(0);
    ASSERT_TRUE(page.OpenInsertPanel(0));
    // No option is chosen, so the panel's first option is applied. A delay record is three bytes
    // (FE and a two-byte value, as in kCtrlC), and 254 + 3 exceeds 256.
    EXPECT_FALSE(page.ApplyInsert());
    EXPECT_EQ(prompt.keys, (std::vector<std::string>{"Str104"}));
    EXPECT_EQ(ScriptLines(), before);
    EXPECT_EQ(store.Events(0), Filler(254));
    // After the refusal the panel stays open, so the user can change the delay or cancel it.
    EXPECT_TRUE(page.InsertPanelOpen());
}

TEST_F(MacroPageTest, NewMacrosUntilFifteenOrTheRoomIsGone) {
    std::vector<std::pair<std::string, Bytes>> fourteen;
    // Fourteen empty macros, each holding only its terminator.
    for (int i = 0; i < 14; ++i) fourteen.push_back({"m" + std::to_string(i), {0x00}});
    Packed(fourteen);
    ASSERT_TRUE(page.NewMacro());
    // An empty name is ignored, and the new-macro operation stays pending until a usable name
    // comes.
    EXPECT_EQ(page.ApplyMacroName(""), MacroPage::NameResult::kIgnored);
    EXPECT_EQ(page.Pending(), NameOperation::kNew);
    EXPECT_EQ(page.ApplyMacroName("fifteen"), MacroPage::NameResult::kApplied);
    EXPECT_EQ(page.Selected(), 14);
    // Macro 13 is empty, so the new macro starts one empty-macro length after it.
    EXPECT_EQ(store.MacroAddress(14), store.MacroAddress(13) + kEmptyMacroLength);
    // Fifteen is the limit, so NewMacro is refused with the shortage prompt Str104.
    EXPECT_FALSE(page.NewMacro());
    EXPECT_EQ(prompt.keys, (std::vector<std::string>{"Str104"}));

    // Room: TotalLength + 32 must stay below 500, or 504 without delays.
    Packed({{"big", Filler(256)}, {"mid", Filler(180)}});  // 288 + 212 = 500 bytes
    prompt.keys.clear();
    EXPECT_FALSE(page.NewMacro());
    // Filler(148) plus its 32-byte name is 180, and 288 + 180 = 468. Adding 32 gives 500, which is
    // not below 500 with delays. Without delays the bound is 504, so the same store has room.
    Packed({{"big", Filler(256)}, {"mid", Filler(148)}});  // 468: 468 + 32 = 500
    EXPECT_FALSE(page.NewMacro());
    page.ChooseRecordDelay(DelayChoice::kNone);
    EXPECT_TRUE(page.NewMacro());
    EXPECT_EQ(prompt.keys, (std::vector<std::string>{"Str104", "Str104"}));
}

TEST_F(MacroPageTest, RenamingAndNamesThePackedListCannotHold) {
    Packed({{"one", Filler(3)}, {"two", Filler(3)}});
    // Profile 1 (image index 0), button 5 (slot 4), runs macro "two".
    image.SetKeySlotText(0, 4, keys::FormatCodeText(store.MacroCode(1)));
    editor.ShowProfile(1);
    ASSERT_TRUE(page.SelectMacro(1));
    ASSERT_TRUE(page.Rename());
    // A first character holding 0xFF would end the list at the next parse.
    EXPECT_EQ(page.ApplyMacroName("ÿx"), MacroPage::NameResult::kRefused);
    EXPECT_EQ(page.Pending(), NameOperation::kRename);
    EXPECT_EQ(page.ApplyMacroName("zwei"), MacroPage::NameResult::kApplied);
    EXPECT_EQ(page.Names(), (std::vector<std::string>{"one", "zwei"}));
    // The editor shows profile 1, and its button 5 takes the new name as its caption.
    EXPECT_EQ(editor.Caption(5), "zwei");
    // No rename is pending any more, so a further name is ignored.
    EXPECT_EQ(page.ApplyMacroName("drei"), MacroPage::NameResult::kIgnored);

    // Paged: the store takes the name at once, so an export carries it.
    store = MacroStore(MacroLayout::kPaged);
    page.Reload();
    // A fresh paged store has a slot 31.
    ASSERT_TRUE(page.SelectMacro(31));
    ASSERT_TRUE(page.Rename());
    EXPECT_EQ(page.ApplyMacroName("last"), MacroPage::NameResult::kApplied);
    EXPECT_EQ(store.Name(31), "last");
}

TEST_F(MacroPageTest, DeletingTheFirstOfThreeSelectsTheNewFirst) {
    Packed({{"a", Filler(10)}, {"b", Filler(20)}, {"c", Filler(30)}});
    const std::uint16_t b = store.MacroAddress(1), c = store.MacroAddress(2);
    ASSERT_TRUE(page.SelectMacro(0));
    ASSERT_TRUE(page.DeleteMacro());
    EXPECT_EQ(page.Names(), (std::vector<std::string>{"b", "c"}));
    // Each later macro moves down by a's 32-byte name plus its 10 bytes of events.
    EXPECT_EQ(store.MacroAddress(0), b - (32 + 10));
    EXPECT_EQ(store.MacroAddress(1), c - (32 + 10));
    EXPECT_EQ(page.Selected(), 0);
    // "b" is Filler(20): 19 event records, so 19 items.
    EXPECT_EQ(page.ItemCount(), 19u) << "the newly selected macro is shown";
    ASSERT_TRUE(page.SelectMacro(1));
    ASSERT_TRUE(page.DeleteMacro());
    // Deleting the last macro in the list selects the one before it. Deleting the only macro
    // leaves no selection, and then there is nothing to delete.
    EXPECT_EQ(page.Selected(), 0);
    ASSERT_TRUE(page.DeleteMacro());
    EXPECT_FALSE(page.Selected());
    EXPECT_FALSE(page.DeleteMacro());
}

TEST_F(MacroPageTest, ExportOneAndImportItIntoAnotherSlot) {
    Packed({{"copy", kCtrlC}, {"other", Filler(4)}});
    ASSERT_TRUE(page.SelectMacro(0));
    // The chooser answers without an extension, and the page writes "one.bin".
    files.answers = {File("one")};
    ASSERT_EQ(page.ExportOne().kind, FileResult::Kind::kDone);
    EXPECT_EQ(files.asked, (std::vector<std::string>{"save SaveFile (*.bin)"}));
    ASSERT_TRUE(fs::exists(File("one.bin")));
    ASSERT_TRUE(page.SelectMacro(1));
    files.answers = {File("one.bin")};
    ASSERT_EQ(page.ImportOne().kind, FileResult::Kind::kDone);
    EXPECT_EQ(files.asked.back(), "open LoadFile (*.bin)");
    // Importing into slot 1 copies the file's name as well as its events.
    EXPECT_EQ(page.Names(), (std::vector<std::string>{"copy", "copy"}));
    EXPECT_EQ(store.Events(1), kCtrlC);
    EXPECT_EQ(page.Selected(), 1);
    EXPECT_EQ(page.ItemCount(), 8u);
}

TEST_F(MacroPageTest, BadFilesLeaveTheStoreAndTheFilesAsTheyWere) {
    Packed({{"copy", kCtrlC}, {"other", Filler(4)}});
    ASSERT_TRUE(page.SelectMacro(1));
    const Bytes area(store.Area().begin(), store.Area().end());
    {
        // Each stream is a temporary, closed at the end of its statement, so both files are
        // complete before the imports read them.
        std::ofstream(File("short.bin"), std::ios::binary) << std::string(100, 'x');
        std::ofstream(File("full.bin"), std::ios::binary) << std::string(288, '\x01');
    }
    struct Case {
        const char* what;
        bool all;
        std::string file;
        FileResult::Kind kind;
    };
    const Case cases[] = {
        {"one macro, wrong size", false, File("short.bin"), FileResult::Kind::kRefused},
        {"one macro, no terminator", false, File("full.bin"), FileResult::Kind::kRefused},
        {"all macros, wrong size", true, File("full.bin"), FileResult::Kind::kRefused},
        {"no such file", false, File("missing.bin"), FileResult::Kind::kReadFailed},
        {"a directory", true, dir.string(), FileResult::Kind::kReadFailed},
    };
    for (const Case& c : cases) {
        prompt.keys.clear();
        files.answers = {c.file};
        const FileResult r = c.all ? page.ImportAll() : page.ImportOne();
        EXPECT_EQ(r.kind, c.kind) << c.what;
        // A refusal shows one prompt. A failed read shows none and is reported through the result
        // alone.
        EXPECT_EQ(prompt.keys.size(), c.kind == FileResult::Kind::kRefused ? 1u : 0u) << c.what;
        // In every case the whole store area is byte for byte as before.
        EXPECT_EQ(Bytes(store.Area().begin(), store.Area().end()), area) << c.what;
    }
    // A file that cannot be written leaves the old one; the store is untouched.
    files.answers = {(dir / "no" / "such").string()};
    const FileResult w = page.ExportAll();
    EXPECT_EQ(w.kind, FileResult::Kind::kWriteFailed);
    EXPECT_NE(w.error.find("such.bin"), std::string::npos);
    // With no answer queued, the chooser behaves as a cancel.
    files.answers = {};
    EXPECT_EQ(page.ExportOne().kind, FileResult::Kind::kCancelled);
}

TEST_F(MacroPageTest, SaveStepRepointsTheShownProfileByNameAndRebuildsPagedNames) {
    Packed({{"a", Filler(10)}, {"b", Filler(10)}});
    // Shown last: the Fixed page, then profile 2. Each time the macro before b grows behind
    // the buttons' backs.
    const int shownCases[] = {3, 2};
    for (int shown : shownCases) {
        const std::string b = keys::FormatCodeText(store.MacroCode(1));
        // All three profiles run macro b on button 6 before macro 0 grows.
        for (int p = 0; p < 3; ++p) image.SetKeySlotText(p, 6, b);
        editor.ShowProfile(shown);
        editor.LeaveProfiles();
        // The store is changed directly, so the page is not told that b moved.
        ASSERT_EQ(store.StoreEvents(0, Filler(store.EventLength(0) + 3)), StoreResult::kOk);
        page.BeforeMacroSave();
        for (int p = 1; p <= 3; ++p) {
            const bool moved =
                image.ProfileCode(p - 1, 6) == keys::FormatCodeText(store.MacroCode(1));
            // Only the shown profile is repointed, and only when it is profile 1 or 2. With the
            // Fixed page (3) shown last, no profile follows.
            EXPECT_EQ(moved, p == shown && shown != 3) << "shown " << shown << ", profile " << p;
        }
    }

    store = MacroStore(MacroLayout::kPaged);
    // Every byte of the name block starts as 0xFF.
    Bytes names(kNameBlockSize, 0xFF);
    store.SetNameBlock(names);
    ASSERT_EQ(store.SetName(2, "x"), StoreResult::kOk);
    page.BeforeMacroSave();
    Bytes expected(kNameBlockSize, 0);
    // BeforeMacroSave rebuilds the block: every byte becomes zero except slot 2's second byte,
    // which is 'x'. With field size F, that byte is at 2F + 1.
    expected[2 * kNameFieldSize + 1] = 'x';
    EXPECT_EQ(Bytes(store.NameBlock().begin(), store.NameBlock().end()), expected);
}

}  // namespace
}  // namespace kelv::macros
