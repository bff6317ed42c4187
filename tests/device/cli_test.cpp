// kelvctl end to end: list over a fixture sysfs tree, info against the virtual mouse.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "device/device_link.h"
#include "kelv/version.h"
#include "resources/bundle.h"
#include "tests/device/descriptor_fixtures.h"
#include "tests/device/sysfs_fixture.h"

namespace kelv::device {
namespace {

// Exit status and captured output of one run of the built kelvctl executable.
struct Result {
    int status;
    std::string out, err;
};

// Runs the real executable at KELVCTL_PATH through the shell, against a fixture sysfs and dev tree
// that each test owns.
class Kelvctl : public ::testing::Test {
  protected:
    // `prefix` runs kelvctl through another program (setpriv).
    Result Run(const std::string& args, const std::string& prefix = "") {
        // Captures go to files under the tree's root, so they vanish with it. Every run overwrites
        // the same two files.
        const std::string out = tree.Root() + "/out", err = tree.Root() + "/err";
        const std::string line =
            prefix + std::string(KELVCTL_PATH) + " " + args + " >" + out + " 2>" + err;
        // std::system returns a wait status. A run ended by a signal maps to -1, so it can never
        // match an expected exit code.
        const int raw = std::system(line.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // True only for one newline-terminated line: the only newline is the last character, and empty
    // text fails.
    static bool OneLine(const std::string& text) {
        return !text.empty() && text.find('\n') == text.size() - 1;
    }
    // The ids come from the bundled image, so the fixture nodes match whatever mouse it describes.
    std::span<const std::uint8_t> image = res::Get("KELV731xData");
    DeviceIds ids = DeviceIdsFromImage(image);
    testing::SysfsFixture tree;
};

// An unrelated keyboard, two interfaces of the mouse, and a node whose /dev entry is deleted.
TEST_F(Kelvctl, ListShowsEveryInterfaceAndMarksTheMouse) {
    tree.AddNode("hidraw0", 3, 0x046D, 0xC31C, "Keyboard", testing::kBootKeyboard, "6400");
    tree.AddNode("hidraw1", 3, ids.vendorId, ids.productId, "GamingMouse",
                 testing::kVendorCommandCollection, "0105");
    tree.AddNode("hidraw2", 3, ids.vendorId, ids.productId, "GamingMouse",
                 testing::kMultiCollectionMouse, "0105");
    tree.AddNode("hidraw3", 3, 0x1234, 0x5678, "Gone", testing::kBootKeyboard, "0001");
    // The node stays in sysfs but its device file is gone, so list must still show it, marked as
    // not openable.
    std::filesystem::remove(tree.Dev() + "/hidraw3");

    const Result r = Run("list --sysfs-root " + tree.Sysfs() + " --dev-root " + tree.Dev());
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, line;
    std::getline(lines, header);
    EXPECT_NE(header.find("FEATURE"), std::string::npos);
    // 16 bytes hold the nine characters of vid:pid plus the terminator.
    char vidpid[16];
    std::snprintf(vidpid, sizeof vidpid, "%04x:%04x", ids.vendorId, ids.productId);
    // The fields after the path are compared word by word, with the name last. The yes/no column
    // follows whether the node opens, so the removed hidraw3 says no. Only hidraw1 gets a number
    // in the next column; the rest say no.
    const std::vector<std::vector<std::string>> expected = {
        {"/hidraw0", "046d:c31c", "6400", "0", "yes", "no", "Keyboard"},
        {"/hidraw1", vidpid, "0105", "8", "yes", "1", "GamingMouse"},
        {"/hidraw2", vidpid, "0105", "6", "yes", "no", "GamingMouse"},
        {"/hidraw3", "1234:5678", "0001", "0", "no", "no", "Gone"},
    };
    for (const auto& fields : expected) {
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        std::string path, word;
        words >> path;
        // Paths are printed in full, under the fixture's dev root.
        EXPECT_EQ(path, tree.Dev() + fields[0]);
        for (std::size_t i = 1; i < fields.size(); ++i) {
            words >> word;
            EXPECT_EQ(word, fields[i]) << line;
        }
    }
}

// The mouse's node as it is without the udev rule: there, but root's alone. As root, kelvctl
// runs as nobody to see it so.
TEST_F(Kelvctl, AMouseThisUserMayNotOpenIsNamedWithTheUdevRule) {
    tree.AddNode("hidraw0", 3, ids.vendorId, ids.productId, "GamingMouse",
                 testing::kVendorCommandCollection, "0105");
    namespace fs = std::filesystem;
    std::string asOtherUser;
    // Root opens any file, so as root the run goes through setpriv as another user and group. The
    // tree is made readable to others, so that user can still walk sysfs, while the node keeps an
    // owner-only mode.
    if (geteuid() == 0) {
        if (std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
        asOtherUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        fs::permissions(tree.Root(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
        fs::permissions(tree.Dev() + "/hidraw0", fs::perms::owner_read | fs::perms::owner_write);
    } else {
        // As an ordinary user, removing every mode bit from the node is enough.
        fs::permissions(tree.Dev() + "/hidraw0", fs::perms::none);
    }
    const std::string roots = " --sysfs-root " + tree.Sysfs() + " --dev-root " + tree.Dev();

    const Result info = Run("info" + roots, asOtherUser);
    EXPECT_EQ(info.status, 1);
    // One line naming the node, the udev rules file and the udevadm trigger step.
    EXPECT_TRUE(OneLine(info.err)) << info.err;
    for (const std::string& want :
         {tree.Dev() + "/hidraw0 is the mouse, but this user may not open it",
          std::string("70-kelv731x.rules"), std::string("udevadm trigger")}) {
        EXPECT_NE(info.err.find(want), std::string::npos) << info.err;
    }
    const Result list = Run("list" + roots, asOtherUser);
    EXPECT_EQ(list.status, 0) << list.err;
    // list still succeeds, marking the mouse as not openable while still giving it number 1.
    EXPECT_NE(list.out.find(" no   1     GamingMouse"), std::string::npos) << list.out;
}

TEST_F(Kelvctl, InfoIdentifiesTheVirtualMouse) {
    // Whether a case fails depends on the storage text the bundled image declares.
    const std::string storage = ImageStorageFromImage(image);
    struct Case {
        const char* options;
        const char* layout;
        const char* height;
        bool mismatch;
    };
    const Case cases[] = {
        {"", "A", "170", storage == "Flash"},
        {"--virtual-layout=B --virtual-chip=1", "B", "146", storage == "Flash"},
        {"--virtual-layout=C --virtual-split --virtual-chip=2 --virtual-decoys", "C", "as laid out",
         storage == "I2C"},
    };
    for (const Case& c : cases) {
        // In every case, info prints the layout and key menu height it read. When the case's
        // storage condition holds, it then exits 1 with the file type error as its only output on
        // stderr.
        const Result r = Run(std::string("info --virtual-mouse ") + c.options);
        EXPECT_NE(r.out.find(std::string("layout          ") + c.layout + "\n"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(std::string("key menu height ") + c.height + "\n"), std::string::npos)
            << r.out;
        if (c.mismatch) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "kelvctl: KELV731xData.bin file type error\n");
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST_F(Kelvctl, VirtualMouseFileOutlivesTheRunAndIsNeverOverwrittenWhenDamaged) {
    const std::string file = tree.Root() + "/mouse.kvm";
    // The first run saves a virtual mouse with layout B to the file. The second run names no
    // layout and must get B back from the file.
    Run("info --virtual-mouse=" + file + " --virtual-layout=B");
    ASSERT_TRUE(std::filesystem::exists(file));
    Result r = Run("--virtual-mouse=" + file + " info");
    EXPECT_NE(r.out.find("layout          B\n"), std::string::npos) << r.out << r.err;
    // Asking for layout C over a file that holds B is refused.
    r = Run("info --virtual-mouse=" + file + " --virtual-layout=C");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(OneLine(r.err)) << r.err;

    // A file cut to 100 bytes is reported as damaged, and the file keeps its 100 bytes instead of
    // being written over.
    std::filesystem::resize_file(file, 100);
    r = Run("info --virtual-mouse=" + file);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_EQ(std::filesystem::file_size(file), 100u);
}

// The state file is the user's: a run that changes nothing leaves it alone, and a save keeps its
// mode and the link it is reached through.
TEST_F(Kelvctl, VirtualMouseFileIsWrittenOnlyWhenTheMouseChanged) {
    namespace fs = std::filesystem;
    const std::string file = tree.Root() + "/mouse.kvm", link = tree.Root() + "/link.kvm";
    // Returns the inode and the permission bits. A new inode means the file was replaced, not left
    // alone.
    const auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return std::pair(st.st_ino, st.st_mode & 07777);
    };
    ASSERT_EQ(Run("info --virtual-mouse=" + file).status, 0);  // a new file is written
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    fs::create_symlink(file, link);
    const auto first = inode();
    // Read-only commands reached through the link must leave the same inode and mode.
    for (const char* args : {"info", "dump --json", "macro list"})
        ASSERT_EQ(Run(std::string(args) + " --virtual-mouse=" + link).status, 0) << args;
    EXPECT_EQ(inode(), first);
    // set dpi changes the mouse, so its state is saved. The result is a new inode, the same 0640
    // mode, and a link that is still a link.
    ASSERT_EQ(Run("set dpi 1 1600 --virtual-mouse=" + link).status, 0);
    EXPECT_NE(inode().first, first.first);
    EXPECT_EQ(inode().second, 0640u);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.Root()), {}), 6);  // and sys, dev, out, err
}

// A scripted backup on a full disk must not report success.
TEST_F(Kelvctl, OutputThatCannotBeWrittenFails) {
    // /dev/full fails every write with ENOSPC. Each command, --help included, must exit 1 with
    // exactly the write error.
    for (const char* args :
         {"dump --json", "dump", "macro show 0", "macro list", "functions", "--help"}) {
        SCOPED_TRACE(args);
        const std::string line = std::string(KELVCTL_PATH) + " --virtual-mouse " + args +
                                 " >/dev/full 2>" + tree.Root() + "/err";
        const int raw = std::system(line.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
        EXPECT_EQ(Slurp(tree.Root() + "/err"),
                  std::string("kelvctl: write error: ") + std::strerror(ENOSPC) + "\n");
    }
}

// A device's name is text, not a sequence for the terminal.
TEST_F(Kelvctl, ListShowsADeviceNameAsText) {
    // A device name made of terminal control sequences.
    tree.AddNode("hidraw0", 3, 0x1234, 0x5678, "\x1b]0;owned\x07\x1b[2J\xc2\x9b",
                 testing::kBootKeyboard, "0001");
    const Result r = Run("list --sysfs-root " + tree.Sysfs() + " --dev-root " + tree.Dev());
    ASSERT_EQ(r.status, 0) << r.err;
    // Each control character is printed as '?', and no escape byte reaches the output.
    EXPECT_NE(r.out.find(" ?]0;owned??[2J?\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST_F(Kelvctl, VirtualLogHasOneLinePerReportAndGrowsAcrossRuns) {
    // --virtual-log appends one line per report, '>' for sent and '<' for received.
    const std::string log = tree.Root() + "/reports.log";
    ASSERT_EQ(Run("info --virtual-mouse --virtual-log=" + log).status, 0);
    // The search's probe, then the identity query; fetches show the mouse's answer.
    const std::string info =
        "> 40 0D 00 00 00 00 00 00\n"
        "< 41 00 00 C0 04 00 00 00\n"
        "> 40 0D 00 00 00 00 00 00\n"
        "< 41 00 00 C0 04 00 00 00\n";
    // One info run writes exactly these four lines.
    EXPECT_EQ(Slurp(log), info);
    ASSERT_EQ(Run("--virtual-log " + log + " --virtual-mouse info").status, 0);
    // The option is given in its separate-word form and before the command, and the second run
    // appends to the log rather than replacing it.
    EXPECT_EQ(Slurp(log), info + info);

    // A log in a folder that does not exist fails the run with one line mentioning the report log.
    const Result r = Run("info --virtual-mouse --virtual-log=" + tree.Root() + "/no/such/dir/x");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find("report log"), std::string::npos) << r.err;
}

// Each fault seen in the report log and in what kelvctl makes of it. A read or write that
// lost reports fails, rather than printing what the mouse did not send or claiming success.
TEST_F(Kelvctl, FaultSwitchesInjectTheirFaultAtTheGivenReport) {
    // refuse, vanish-after and garbage count reports across the whole run: report 1 is the probe,
    // report 2 the identity query, and report 3 the first section transfer.
    const struct {
        const char* line;
        int status;
        const char* error;
        std::vector<std::string> log;  // empty: not checked
    } cases[] = {
        {"info --virtual-refuse=1",
         1,
         "No Device Found",
         {"> 40 0D 00 00 00 00 00 00 refused", "< 41 00 00 00 00 00 00 00"}},
        {"info --virtual-refuse=2",
         1,
         "kelvctl: 1 report was refused or not answered when asked what it is\n",
         {"> 40 0D 00 00 00 00 00 00", "< 41 00 00 C0 04 00 00 00",
          "> 40 0D 00 00 00 00 00 00 refused"}},
        // Gone before or after the query: not a refusal, nor an unknown kind of storage.
        {"info --virtual-vanish-after=2",
         1,
         "kelvctl: the mouse was unplugged when asked what it is\n",
         {"> 40 0D 00 00 00 00 00 00", "< 41 00 00 C0 04 00 00 00"}},
        {"info --virtual-vanish-after=3",
         1,
         "kelvctl: the mouse was unplugged when asked what it is\n",
         {"> 40 0D 00 00 00 00 00 00", "< 41 00 00 C0 04 00 00 00", "> 40 0D 00 00 00 00 00 00"}},
        // The probe's answer is not looked at; the identity's is.
        {"info --virtual-garbage=1", 0, "", {}},
        {"info --virtual-garbage=2",
         1,
         "kelvctl: the mouse answered noise when asked what it is\n",
         {}},
        // The first section read (report 3) refused; the mouse gone halfway through the read.
        {"dump --virtual-refuse=3",
         1,
         "kelvctl: 1 report was refused or not answered while reading the parameter section; "
         "nothing was written\n",
         {}},
        {"dump --virtual-vanish-after=50",
         1,
         "kelvctl: the mouse was unplugged while reading the macro area; nothing was written\n",
         {}},
        // Reset writes without reading first: its first section write is command report 3.
        {"reset --virtual-refuse=3",
         1,
         "kelvctl: 1 report was refused or not answered while writing the parameter section; it "
         "may hold part of the old configuration and part of the new\n",
         {}},
        {"reset --virtual-vanish-after=20",
         1,
         "kelvctl: the mouse was unplugged while writing the parameter section; it may hold part "
         "of the old configuration and part of the new\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string log = tree.Root() + "/fault.log";
        // Each case starts with no log, so the file holds only what this run wrote.
        std::filesystem::remove(log);
        const Result r = Run(std::string(c.line) + " --virtual-mouse --virtual-log=" + log);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_TRUE(OneLine(r.err)) << r.err;
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            // info shows what it learnt before failing; the others show nothing.
            if (!std::string_view(c.line).starts_with("info")) {
                EXPECT_EQ(r.out, "");
            }
        }
        if (c.log.empty()) continue;
        std::string expected;
        for (const std::string& line : c.log) expected += line + "\n";
        EXPECT_EQ(Slurp(log), expected);
    }
}

TEST_F(Kelvctl, ErrorsAreOneLineAndFail) {
    // 2 for a line that is wrong (the options checked together too), 1 for what goes wrong
    // when it runs.
    const struct {
        const char* args;
        int status;
    } cases[] = {
        {"frobnicate", 2},
        {"--virtual-layout=Q info --virtual-mouse", 2},
        {"info --virtual-layout=B", 2},
        {"info --virtual-garbage=2", 2},
        {"info --virtual-mouse --virtual-refuse=0", 2},
        {"info --virtual-hang-after=3", 2},
        {"info --virtual-mouse --virtual-timeout-ms=60001", 2},
        {"info --virtual-mouse --virtual-timeout-ms=-1", 2},
        {"info --virtual-mouse --virtual-vanish-after", 2},
        {"info --virtual-mouse --virtual-log=", 2},
        {"list extra --virtual-mouse", 2},
        {"--sysfs-root", 2},
        {"info --virtual-mouse=", 2},
        {"info --sysfs-root /nonexistent", 1},
    };
    // Usage errors exit 2 even when only a combination is wrong: virtual options without
    // --virtual-mouse, out-of-range values or empty values. Only the missing sysfs root, which
    // fails at run time, exits 1.
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_TRUE(OneLine(r.err)) << c.args << ": " << r.err;
        // rfind starting at position 0 tests for a prefix: every error starts with "kelvctl: ".
        EXPECT_EQ(r.err.rfind("kelvctl: ", 0), 0u) << r.err;
    }
    // That run-time failure is reported as "No Device Found".
    EXPECT_NE(Run("info --sysfs-root /nonexistent").err.find("No Device Found"), std::string::npos);
    const Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("list"), std::string::npos);
    EXPECT_NE(help.out.find("--virtual-mouse"), std::string::npos);
    // An empty line, with no command at all, is a usage error.
    EXPECT_EQ(Run("").status, 2);
}

TEST_F(Kelvctl, HelpAndVersionAnswerWithoutTouchingAMouse) {
    // --version answers before the sysfs root is looked at, and -V does the same.
    for (const char* args : {"--version --sysfs-root /nonexistent", "-V"}) {
        const Result version = Run(args);
        EXPECT_EQ(version.status, 0) << args;
        EXPECT_EQ(version.out, "kelvctl " + std::string(kVersion) + "\n") << args;
    }
    // Help for a command is given even when the named virtual mouse file cannot exist.
    for (const char* args :
         {"macro export --help", "--virtual-mouse=/nonexistent/m macro --help"}) {
        const Result help = Run(args);
        EXPECT_EQ(help.status, 0) << args << help.err;
        EXPECT_NE(help.out.find("Usage: kelvctl macro"), std::string::npos) << help.out;
    }
}

// "help" names a command as its words would on the line; a slip of the fingers is named with
// the command meant, a word nothing is near is not guessed at.
TEST_F(Kelvctl, HelpOfACommandAndTheCommandMeant) {
    // A near miss names the command meant. A word close to nothing points to the matching --help
    // instead, at whichever level the known words reach.
    const struct {
        const char* args;
        int status;
        const char* says;  // part of stdout (status 0) or of the one-line error
    } cases[] = {
        {"help", 0, "Usage: kelvctl [OPTIONS]"},
        {"help set dpi", 0, "Usage: kelvctl set dpi [OPTIONS] LEVEL DPI"},
        {"--sysfs-root /nonexistent help macro export", 0, "Usage: kelvctl macro export"},
        {"help macro", 0, "Subcommands:"},
        {"help sett", 2, "kelvctl: unknown command 'sett' (did you mean 'set'?)"},
        {"help set dpi-colr", 2, "unknown command 'set dpi-colr' (did you mean 'set dpi-colour'?)"},
        {"sett rate 500", 2, "kelvctl: unknown command 'sett' (did you mean 'set'?)"},
        {"set rat 500", 2, "unknown command 'set rat' (did you mean 'set rate'?)"},
        {"dunp", 2, "(did you mean 'dump'?)"},
        {"macro lst", 2, "(did you mean 'macro list'?)"},
        {"mac", 2, "(did you mean 'macro'?)"},
        {"frobnicate", 2, "unknown command 'frobnicate' (see kelvctl --help)"},
        {"help frobnicate", 2, "unknown command 'frobnicate' (see kelvctl --help)"},
        {"help set frobnicate", 2, "unknown command 'set frobnicate' (see kelvctl set --help)"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        if (c.status == 0) {
            EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
            EXPECT_EQ(r.err, "") << c.args;
        } else {
            EXPECT_TRUE(OneLine(r.err)) << c.args << ": " << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
            // On an error, stdout stays empty.
            EXPECT_EQ(r.out, "") << c.args;
        }
    }
}

// The table completion and manual pages are made from: one line per command, four fields.
TEST_F(Kelvctl, ListCommandsGivesEveryCommandWithItsOptions) {
    const Result r = Run("--list-commands");
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::vector<std::string>> commands;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        // Each line splits on tabs into four fields: the command, its options, its arguments, and
        // a fourth that is never empty.
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 4u) << line;
        EXPECT_FALSE(fields[3].empty()) << line;
        // Stored by command name, so a later line with the same name would replace an earlier one.
        commands[fields[0]] = fields;
    }
    const std::vector<std::string> expected[] = {
        {"kelvctl", "", ""},
        {"kelvctl dump", "-h,--help --json", ""},
        {"kelvctl macro", "-h,--help", ""},
        {"kelvctl macro export", "-h,--help --all", "[SLOT] FILE"},
        {"kelvctl show", "-h,--help --json --layout=A|B", "FILE"},
    };
    for (const auto& e : expected) {
        ASSERT_EQ(commands.count(e[0]), 1u) << e[0];
        // The root's option field is checked below for a few options only, not compared whole.
        if (e[0] == "kelvctl") continue;
        EXPECT_EQ(commands[e[0]][1], e[1]);
        EXPECT_EQ(commands[e[0]][2], e[2]);
    }
    for (const char* option : {"--sysfs-root=DIR", "--virtual-mouse[=FILE]",
                               "--virtual-layout=A|B|C", "--virtual-split", "--virtual-log=FILE"}) {
        EXPECT_NE(commands["kelvctl"][1].find(option), std::string::npos) << option;
    }
    // A group without options and arguments of its own, holding its subcommands.
    ASSERT_EQ(commands.count("kelvctl set"), 1u);
    // set is a group: its only option is help, and it takes no arguments.
    EXPECT_EQ(commands["kelvctl set"][1], "-h,--help");
    EXPECT_EQ(commands["kelvctl set"][2], "");
    ASSERT_EQ(commands.count("kelvctl set button"), 1u);
    EXPECT_EQ(commands["kelvctl set button"][1], "-h,--help --profile=1|2");
    EXPECT_EQ(commands["kelvctl set button"][2], "BUTTON FUNCTION");
}

}  // namespace
}  // namespace kelv::device
