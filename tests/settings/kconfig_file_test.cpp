// KDE's configuration file format: read as KConfig reads it, edited without disturbing the rest.
#include <gtest/gtest.h>

#include "settings/desktop/kconfig_file.h"

namespace kelv::settings::kconfig {
namespace {

TEST(KConfigFile, ReadsValuesAsKConfigDoes) {
    // A key before any group belongs to no group, and a line without '=' is skipped. A repeated
    // [KDE] header continues the same group.
    const File f(
        "top=level\n"
        "# comment=1\n"
        "[KDE]\n"
        "  DoubleClickInterval = 450  \n"
        "WheelScrollLines=2\n"
        "Name[de]=localised\n"
        "Name=plain\n"
        "Spaced=\\sa\\tb\\\\c\\x41\n"
        "Gone=1\n"
        "Gone[$d]=\n"
        "Shell[$e]=$HOME\n"
        "no equals sign\n"
        "[Libinput][1133][16500][Logitech G304]\n"
        "PointerAcceleration=-0.200\n"
        "[KDE]\n"
        "WheelScrollLines=5\n");
    struct Case {
        GroupPath group;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {{"KDE"}, "DoubleClickInterval", "450"},
        {{"KDE"}, "WheelScrollLines", "5"},  // the later group's entry wins
        {{"KDE"}, "Name", "plain"},
        {{"KDE"}, "Spaced", " a\tb\\cA"},
        {{"KDE"}, "Gone", std::nullopt},
        {{"KDE"}, "Shell", std::nullopt},
        {{"KDE"}, "top", std::nullopt},
        {{"KDE"}, "comment", std::nullopt},
        {{"Libinput", "1133", "16500", "Logitech G304"}, "PointerAcceleration", "-0.200"},
        {{"Libinput"}, "PointerAcceleration", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(f.Value(c.group, c.key), c.value) << c.key;
    // Each group is listed once, in order of first appearance. The nested header is one path, and
    // a bare [Libinput] is not a group.
    EXPECT_EQ(f.Groups(),
              (std::vector<GroupPath>{{"KDE"}, {"Libinput", "1133", "16500", "Logitech G304"}}));
}

TEST(KConfigFile, SettingAKeyChangesThatLineOnly) {
    struct Case {
        const char* name;
        std::string before;
        GroupPath group;
        std::string after;
    };
    // A missing group is appended after a line break and a blank line. A [$d] line is replaced by
    // the new entry, and a CRLF elsewhere in the file survives.
    const Case cases[] = {
        {"replaces the last entry, keeping the rest byte for byte",
         "# kept\r\n[KDE]\nA=1\nWheelScrollLines=2\nWheelScrollLines[de]=9\n\n[Other]\nB=2\n",
         {"KDE"},
         "# kept\r\n[KDE]\nA=1\nWheelScrollLines=7\nWheelScrollLines[de]=9\n\n[Other]\nB=2\n"},
        {"adds the key after the group's last entry",
         "[KDE]\nA=1\n\n[Other]\nB=2\n",
         {"KDE"},
         "[KDE]\nA=1\nWheelScrollLines=7\n\n[Other]\nB=2\n"},
        {"adds the key to a group ending the file without a line break",
         "[KDE]\nA=1",
         {"KDE"},
         "[KDE]\nA=1\nWheelScrollLines=7"},
        {"adds the key under an empty group's header",
         "[KDE]\n[Other]\n",
         {"KDE"},
         "[KDE]\nWheelScrollLines=7\n[Other]\n"},
        {"appends a missing group",
         "[Other]\nB=2",
         {"KDE"},
         "[Other]\nB=2\n\n[KDE]\nWheelScrollLines=7\n"},
        {"starts an empty file", "", {"KDE"}, "[KDE]\nWheelScrollLines=7\n"},
        {"writes into a nested group",
         "[Libinput][1][2][Mouse]\nX=1\n",
         {"Libinput", "1", "2", "Mouse"},
         "[Libinput][1][2][Mouse]\nX=1\nWheelScrollLines=7\n"},
        {"revives a deleted key",
         "[KDE]\nWheelScrollLines[$d]=\n",
         {"KDE"},
         "[KDE]\nWheelScrollLines=7\n"},
    };
    for (const Case& c : cases) {
        File f(c.before);
        ASSERT_TRUE(f.Set(c.group, "WheelScrollLines", "7")) << c.name;
        EXPECT_EQ(f.Text(), c.after) << c.name;
        EXPECT_EQ(f.Value(c.group, "WheelScrollLines"), "7") << c.name;
    }
}

TEST(KConfigFile, ImmutableFilesGroupsAndKeysAreNotChanged) {
    // A [$i] marker on the file, on a group, on the key or on a parent group makes Set refuse and
    // leaves the text untouched.
    const std::string texts[] = {
        "[$i]\n[KDE]\nA=1\n",
        "[KDE][$i]\nA=1\n",
        "[KDE]\nWheelScrollLines[$i]=3\n",
        "[Libinput][$i]\n[Libinput][1]\nA=1\n",
    };
    for (const std::string& text : texts) {
        File f(text);
        const GroupPath group = f.Groups().back();
        EXPECT_FALSE(f.Set(group, "WheelScrollLines", "7")) << text;
        EXPECT_EQ(f.Text(), text);
    }
}

TEST(KConfigFile, ValuesAreEscapedAsKConfigWritesThem) {
    // Only leading and trailing spaces become \s; the inner space stays.
    EXPECT_EQ(EscapeValue(" a b "), "\\sa b\\s");
    EXPECT_EQ(EscapeValue("x\\y\nz"), "x\\\\y\\nz");
    File f("");
    // The written escapes read back as the original value, including the newline and the
    // backslash.
    ASSERT_TRUE(f.Set({"G"}, "K", " odd\\value\n"));
    EXPECT_EQ(f.Value({"G"}, "K"), " odd\\value\n");
}

}  // namespace
}  // namespace kelv::settings::kconfig
