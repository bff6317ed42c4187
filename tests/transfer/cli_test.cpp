// kelvctl's configuration commands end to end against a virtual mouse kept in a file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/sections.h"
#include "tests/cli/kelvctl_process.h"

namespace kelv::config {
namespace {

namespace fs = std::filesystem;

using cli::test::Result;

class Kelvctl : public cli::test::KelvctlProcess {
  protected:
    // Runs kelvctl on the virtual mouse kept in "mouse.vm" (made on first use).
    Result Run(const std::string& args, const std::string& mouse = "--virtual-mouse") {
        return RunSending(args, {}, mouse);
    }
    static std::vector<std::uint8_t> Bytes(const std::string& path) {
        const std::string s = Slurp(path);
        return {s.begin(), s.end()};
    }
    static void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
};

// Each layout is dumped from a freshly made mouse, and the JSON is only searched for fragments, so
// their order and the text between them are not checked.
TEST_F(Kelvctl, DumpJsonDecodesTheMouseForEachPackedLayout) {
    const struct {
        const char* layout;
        const char* firstMacro;   // "address" of slot 0
        const char* macroButton;  // the default image's macro button, made for layout A
    } cases[] = {{"A", "\"address\": 544,", "\"code\": \"10022000\", \"name\": \"光速QA\""},
                 {"B", "\"address\": 16416,", "\"code\": \"10022000\", \"name\": \"\""}};
    // The layout-specific fields are the layout name, slot 0's address and the macro button, which
    // keeps its code in layout B but has an empty name there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Removing mouse.vm makes the next Run create a new virtual mouse, so the layout flag
        // applies instead of the previous case's image being used again.
        fs::remove(Path("mouse.vm"));
        const Result r = Run(std::string("--virtual-layout=") + c.layout + " dump --json");
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string& want :
             {std::string("\"layout\": \"") + c.layout + "\"", std::string(c.firstMacro),
              std::string("\"source\": \"mouse\""), std::string("\"storage\": \"I2C\""),
              std::string("{\"level\": 1, \"code\": 3, \"value\": 800,"),
              std::string("{\"button\": 9, \"code\": \"01040000\", \"name\": \"Middle Key\"}"),
              std::string("\"name\": \"Fire Key2\", \"fire\": {\"key\": 2, \"repeat\": 4, "
                          "\"delay\": 20, \"continue\": false}"),
              std::string(c.macroButton),
              std::string("\"script\": [\"10\", \"1 E CODE:8208\", \"0 50\"")}) {
            // find only proves that the fragment occurs somewhere in stdout, and streaming want
            // names the missing fragment in the failure.
            EXPECT_NE(r.out.find(want), std::string::npos) << want;
        }
    }
}

// The printed configurations are an interface (docs/kelvctl-json.md): byte for byte what the
// golden files hold. The profile files come from golden/make_fixtures.py.
TEST_F(Kelvctl, PrintsExactlyTheGoldenOutputs) {
    // The golden outputs and the input profile files are both read from this one folder.
    const std::string golden = KELV_GOLDEN_DIR;
    const struct {
        std::string args;
        const char* expected;
    } cases[] = {
        {"dump --json", "dump_a.json"},
        {"--virtual-layout=B dump --json", "dump_b.json"},
        {"dump", "dump_a.txt"},
        {"show --json " + golden + "/flash.bin", "show_flash.json"},
        {"show --json --layout=B " + golden + "/escapes.bin", "show_escapes.json"},
        {"show --layout=B " + golden + "/escapes.bin", "show_escapes.txt"},
        {"show --json " + golden + "/sections.bin", "show_sections.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Each case starts from a new mouse, so a dump's output depends only on its layout flag
        // and not on earlier cases.
        fs::remove(Path("mouse.vm"));
        const Result r = Run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The whole output must be equal, so a changed space, key order or trailing newline fails
        // the case.
        EXPECT_EQ(r.out, Slurp(golden + "/" + c.expected));
    }
}

TEST_F(Kelvctl, SaveShowLoadRoundTrip) {
    // Every Run shares one folder, so the mouse.vm created here is the mouse that the later load,
    // show and save calls in this test read and change.
    ASSERT_EQ(Run("save " + Path("p.bin")).status, 0);
    std::vector<std::uint8_t> file = Bytes(Path("p.bin"));
    ASSERT_EQ(file.size(), 768u);
    // The saved file must have bytes 249 through 255 set to 0xFF.
    for (std::size_t i = 249; i < 256; ++i) EXPECT_EQ(file[i], 0xFF) << i;

    // show decodes the file exactly as dump decodes the mouse it came from.
    const Result dump = Run("dump --json");
    const Result show = Run("show --json " + Path("p.bin"));
    ASSERT_EQ(show.status, 0) << show.err;
    std::string expected = dump.out;
    // The seven characters of "\"mouse\"" are replaced at their first occurrence, which is the
    // source value, and every other character must match the dump exactly.
    expected.replace(expected.find("\"mouse\""), 7, "\"file\"");
    EXPECT_EQ(show.out, expected);

    // A changed report rate and button go to the mouse and come back byte for byte.
    ParameterSection parameter;
    // The parameter section is the first parameter.size() bytes of the file; it is edited as a
    // section and then copied back over those same bytes.
    std::copy_n(file.begin(), parameter.size(), parameter.begin());
    SetReportRateCode(parameter, 1);
    // ParameterChecksum runs after the rate is set, so the section copied back carries a checksum
    // over the edited bytes.
    ParameterChecksum(parameter);
    std::copy(parameter.begin(), parameter.end(), file.begin());
    // Bytes 104 and 105 become 0x01 0x04, which the dry-run test's expected diff shows as profile
    // 1, button 1 changing to code "01040000".
    file[104] = 0x01;
    file[105] = 0x04;
    Write(Path("edited.bin"), file);
    // The edited file is loaded and then saved back, so any byte that the load dropped or changed
    // shows up in the comparison below.
    ASSERT_EQ(Run("load " + Path("edited.bin")).status, 0);
    ASSERT_EQ(Run("save " + Path("back.bin")).status, 0);
    std::vector<std::uint8_t> back = Bytes(Path("back.bin"));
    // The profile checksum is rebuilt on saving; everything else is as loaded.
    EXPECT_EQ(back[248], SectionChecksum(std::span(back).subspan(104, 144)));
    // Byte 248 of file was not recomputed after the edit, so it is copied over, and the comparison
    // then covers the other 767 bytes.
    back[248] = file[248];
    EXPECT_EQ(back, file);
}

// -vv shows every report and --log keeps it, line for line as the virtual mouse's own log has
// them, refusals and failed fetches too.
TEST_F(Kelvctl, VerboseAndLogShowEveryReportAsTheVirtualLogDoes) {
    // Five commands, including runs in which the virtual mouse refuses or returns garbage, must
    // each print and keep exactly what the virtual mouse logged.
    for (const std::string args : {"info", "dump", "set dpi 2 1600", "--virtual-refuse=3 dump",
                                   "--virtual-garbage=4 dump"}) {
        SCOPED_TRACE(args);
        fs::remove(Path("mouse.vm"));
        // Both the mouse and the kept log are removed, so each command's log holds only its own
        // reports.
        fs::remove(Path("kept.log"));
        const cli::test::Process p = Launch("-vv --log " + Path("kept.log") + " " + args);
        ASSERT_FALSE(p.log.empty());
        std::vector<std::string> shown;
        std::istringstream lines(p.err);
        // Only lines that begin with "> " or "< " count as report lines, and any other stderr text
        // is ignored.
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("> ") || line.starts_with("< ")) shown.push_back(line);
        EXPECT_EQ(shown, p.log);
        std::string expected;
        for (const std::string& line : p.log) expected += line + "\n";
        // The kept file holds the same lines, each one ending in a newline, the last one included.
        EXPECT_EQ(Slurp(Path("kept.log")), expected);
    }
    // The log is a file or a terminal, never a folder.
    const Result folder = Run("--log " + Path("") + " info");
    // Status 1 marks a failure at run time, unlike the 2 that the error test expects for a wrong
    // command line.
    EXPECT_EQ(folder.status, 1);
    EXPECT_TRUE(OneLine(folder.err)) << folder.err;
    EXPECT_NE(folder.err.find("cannot open the report log"), std::string::npos) << folder.err;
}

// The reading commands' JSON parses and says what their text says.
TEST_F(Kelvctl, ListAndInfoSpeakJson) {
    const Result info = Run("--virtual-split info --json");
    ASSERT_EQ(info.status, 0) << info.err;
    // By default parse throws on invalid JSON or on trailing text, so this also checks that stdout
    // holds nothing but the document.
    const auto doc = nlohmann::json::parse(info.out);
    EXPECT_EQ(doc.at("format"), 1);
    EXPECT_EQ(doc.at("separateInterfaces"), true);
    EXPECT_EQ(doc.at("layout"), "A");
    EXPECT_EQ(doc.at("chipType"), 4);
    EXPECT_EQ(doc.at("identified"), true);

    const Result list = Run("--virtual-decoys list --json");
    ASSERT_EQ(list.status, 0) << list.err;
    const auto rows = nlohmann::json::parse(list.out).at("interfaces");
    ASSERT_EQ(rows.size(), 5u);
    // Only a row whose mouse field is not null is checked for its number and report length; the
    // other rows are checked only for the types of path and openable.
    int mice = 0;
    for (const auto& row : rows) {
        EXPECT_TRUE(row.at("path").is_string());
        EXPECT_TRUE(row.at("openable").is_boolean());
        if (!row.at("mouse").is_null()) {
            ++mice;
            EXPECT_EQ(row.at("mouse"), 1);
            EXPECT_EQ(row.at("featureReportLength"), 8);
        }
    }
    // Of the five interfaces that --virtual-decoys lists, exactly one may be the mouse.
    EXPECT_EQ(mice, 1);
}

// A short file is loaded for what it holds; stderr says how much of the mouse it left alone.
TEST_F(Kelvctl, LoadOfAShortFileSaysWhatKeptItsOldValues) {
    // Each shortened file is cut from this saved profile, so the bytes that get loaded are the
    // mouse's own.
    ASSERT_EQ(Run("save " + Path("p.bin")).status, 0);
    const std::vector<std::uint8_t> whole = Bytes(Path("p.bin"));
    ASSERT_EQ(whole.size(), 768u);
    // The note counts the bytes left alone, which is 768 minus the file size, and switches to
    // singular wording when that count is one.
    const struct {
        std::size_t size;
        std::string note;  // "": none
    } cases[] = {
        {1,
         "holds 1 of the 768 bytes of a profile file; the other 767 bytes keep their old "
         "values on the mouse"},
        {767,
         "holds 767 of the 768 bytes of a profile file; the other 1 byte keeps its old value "
         "on the mouse"},
        {768, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The file takes the first c.size bytes of the saved profile, and the cast gives the
        // iterator offset a signed type.
        Write(Path("short.bin"), {whole.begin(), whole.begin() + static_cast<long>(c.size)});
        const Result r = Run("load " + Path("short.bin"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("loaded "), std::string::npos);
        if (c.note.empty()) {
            // A full-size file must leave stderr completely empty, not just free of the note.
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_TRUE(OneLine(r.err)) << r.err;
            EXPECT_TRUE(r.err.starts_with("kelvctl: note: " + Path("short.bin"))) << r.err;
            EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
        }
    }
}

// Unlike the window's save dialog, kelvctl appends no ".bin"; an older, longer file under the
// name is replaced whole, with no temporary file left beside it.
TEST_F(Kelvctl, SaveWritesExactlyTheNameGiven) {
    // A 5000-byte file of 0xAA already stands under the name, so a save that only overwrote it in
    // place would leave it longer than 768 bytes.
    Write(Path("backup"), std::vector<std::uint8_t>(5000, 0xAA));
    ASSERT_EQ(Run("save " + Path("backup")).status, 0);
    EXPECT_EQ(Bytes(Path("backup")).size(), 768u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The folder may hold only these five names, so a leftover temporary file or an added
    // backup.bin would fail the comparison.
    EXPECT_EQ(names, (std::vector<std::string>{"backup", "err", "log", "mouse.vm", "out"}));
}

TEST_F(Kelvctl, LoadDryRunPrintsTheChangesAndSendsNothing) {
    ASSERT_EQ(Run("save " + Path("p.bin")).status, 0);
    std::vector<std::uint8_t> file = Bytes(Path("p.bin"));
    ParameterSection parameter;
    std::copy_n(file.begin(), parameter.size(), parameter.begin());
    SetReportRateCode(parameter, 1);
    ParameterChecksum(parameter);
    std::copy(parameter.begin(), parameter.end(), file.begin());
    file[104] = 0x01;  // profile 1, button 1: the middle button
    file[105] = 0x04;
    // Unlike in the round trip, the checksum at byte 248 is recomputed here over the 144 bytes
    // from 104, so it matches the edited span.
    file[248] = SectionChecksum(std::span(file).subspan(104, 144));
    file[256 + 7] = 'B';  // the first macro's name, "光速QA", in its UTF-16 name field
    Write(Path("edited.bin"), file);
    // This is a snapshot of the mouse file taken before the dry run, and it must be byte for byte
    // the same afterwards.
    const auto mouse = Bytes(Path("mouse.vm"));

    const Result r = Run("load --dry-run " + Path("edited.bin"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The name shown for profile 2's button 9 follows macro 0's name, so renaming the macro puts
    // two name lines in the diff.
    EXPECT_EQ(r.out,
              "parameter.reportRate: {\"code\": 3, \"hz\": 1000} -> {\"code\": 1, \"hz\": 250}\n"
              "profiles[1].buttons[1].code: \"01010000\" -> \"01040000\"\n"
              "profiles[1].buttons[1].name: \"Left Key\" -> \"Middle Key\"\n"
              "profiles[2].buttons[9].name: \"光速QA\" -> \"光速QB\"\n"
              "macros[0].name: \"光速QA\" -> \"光速QB\"\n");
    EXPECT_EQ(Bytes(Path("mouse.vm")), mouse);
    // Only reads went out: the identity and the section and memory reads.
    std::istringstream log(Slurp(Path("log")));
    for (std::string line; std::getline(log, line);) {
        // Only outgoing lines are checked, and each one must begin with one of the three accepted
        // prefixes.
        if (line[0] != '>') continue;
        EXPECT_TRUE(line.starts_with("> 40 0D") || line.starts_with("> 40 06") ||
                    line.starts_with("> 40 09"))
            << line;
    }

    // The unedited saved profile matches the mouse, so the dry run prints only "no changes".
    EXPECT_EQ(Run("load --dry-run " + Path("p.bin")).out, "no changes\n");
}

TEST_F(Kelvctl, RefusedLoadLeavesTheMouseAlone) {
    ASSERT_EQ(Run("save " + Path("p.bin")).status, 0);
    const auto before = Bytes(Path("mouse.vm"));
    // Two files with different first bytes, each with byte 40 changed, must both be refused in one
    // line and leave mouse.vm unchanged.
    for (const std::uint8_t marker : {0xF0, 0x00}) {
        std::vector<std::uint8_t> file = Bytes(Path("p.bin"));
        file[0] = marker;
        // XOR with 0xFF flips every bit, so byte 40 differs from its saved value whatever that
        // value was.
        file[40] ^= 0xFF;
        Write(Path("bad.bin"), file);
        const Result r = Run("load " + Path("bad.bin"));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(OneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find("Loading .bin is error!"), std::string::npos) << r.err;
        EXPECT_EQ(Bytes(Path("mouse.vm")), before);
    }
}

TEST_F(Kelvctl, MacroExportImportRoundTrip) {
    ASSERT_EQ(Run("macro export 1 " + Path("one.bin")).status, 0);
    ASSERT_EQ(Bytes(Path("one.bin")).size(), 288u);
    ASSERT_EQ(Run("macro import 3 " + Path("one.bin")).status, 0);
    ASSERT_EQ(Run("macro export 3 " + Path("three.bin")).status, 0);
    // Importing slot 1's file into slot 3 and then exporting slot 3 must give back the same bytes.
    EXPECT_EQ(Bytes(Path("three.bin")), Bytes(Path("one.bin")));

    ASSERT_EQ(Run("macro export --all " + Path("all.bin")).status, 0);
    ASSERT_EQ(Bytes(Path("all.bin")).size(), 512u);
    // A reset stands between the export and the import, so the second export matches only if
    // import --all restored every slot, slot 3's copy included.
    ASSERT_EQ(Run("reset").status, 0);
    ASSERT_EQ(Run("macro import --all " + Path("all.bin")).status, 0);
    ASSERT_EQ(Run("macro export --all " + Path("again.bin")).status, 0);
    EXPECT_EQ(Bytes(Path("again.bin")), Bytes(Path("all.bin")));
    // Slot 3 now holds slot 1's events, and is named after it.
    const Result dump = Run("dump --json");
    // The slot, its name and its address are matched as literal text in the JSON.
    EXPECT_NE(dump.out.find("{\"slot\": 3, \"name\": \"酒桶E闪\", \"address\": 764"),
              std::string::npos)
        << dump.out;
}

TEST_F(Kelvctl, ErrorsAreOneLineAndAFailureStatus) {
    // The inputs are a 100-byte file, a file long enough to carry patch code, a 9472-byte file and
    // a 288-byte file the size of a single macro export.
    Write(Path("short.bin"), std::vector<std::uint8_t>(100, 0));
    Write(Path("patch.bin"), std::vector<std::uint8_t>(0x8000 + 1024, 0x11));
    Write(Path("flash.bin"), std::vector<std::uint8_t>(9472, 0));
    std::vector<std::uint8_t> one(288, 0);
    one[1] = 'A';
    Write(Path("one.bin"), one);
    const struct {
        std::string args;
        std::string message;
        int status = 1;  // 2 for a line that is wrong
        std::string mouse = "--virtual-mouse";
    } cases[] = {
        {"dump --bogus", "dump: unexpected argument '--bogus'", 2},
        {"dump --json=false", "dump: json was given a disallowed flag override", 2},
        {"show", "show: FILE is required", 2},
        {"show " + Path("missing.bin"), "missing.bin"},
        {"show " + Path("short.bin"), "too short"},
        {"load " + Path("missing.bin"), "missing.bin"},
        {"load --dry-run " + Path("flash.bin"), "Loading .bin is error!"},
        {"save " + Path("no/such/dir/p.bin"), "p.bin"},
        {"macro frob 1 x", "unknown command 'macro frob'", 2},
        {"macro", "macro needs one of: clear, delete, export, import, list", 2},
        {"macro export --all", "macro export takes SLOT FILE or --all FILE", 2},
        {"macro import 1 " + Path("one.bin") + " extra",
         "macro import: unexpected argument 'extra'", 2},
        {"macro export one " + Path("x.bin"), "SLOT must be", 2},
        {"macro export 9 " + Path("x.bin"), "no macro in slot 9"},
        {"macro import 0 " + Path("short.bin"), "100 bytes"},
        {"macro import 7 " + Path("one.bin"), "no macro in slot 7"},
        {"macro import --all " + Path("short.bin"), "100 bytes"},
        {"macro import --all " + Path("flash.bin"), "larger than any macro file"},
        {"patch " + Path("short.bin"), "no patch code"},
        {"patch " + Path("patch.bin"), "does not take patch code"},
        {"reset extra", "reset: unexpected argument 'extra'", 2},
        {"--virtual-layout=C dump", "file type error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Each case starts from a new mouse, so no earlier case's changes can affect its message.
        fs::remove(Path("mouse.vm"));
        const Result r = Run(c.args, c.mouse);
        EXPECT_EQ(r.status, c.status);
        // Every failure, whether of usage or at run time, must be a single stderr line that
        // contains the expected text.
        EXPECT_TRUE(OneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kelv::config
