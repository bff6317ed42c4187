// The layout table against what it serves: every control it names is in the window's design,
// and every key of the layout files in the resources, and of those the art tool writes, is in
// the table (and every key of the table in each of them).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/design.h"
#include "resources/ascii.h"
#include "resources/layout.h"

namespace kelv::app::test {
namespace {

using res::LayoutAction;
using res::LayoutKey;
using res::LayoutKind;

// Checks the layout table against everything it must agree with: each control and anchor a target
// names must be in WindowDesign, and each key of the resource layout .ini files and of the art
// tool's output must be in the table, and the table's keys in them. AllKeys lists the language
// layout keys first and the web link keys after, and the order check in
// NamesOnlyControlsOfTheDesign depends on that order. ParseKeys reads a file into sections and raw
// keys, TableOf picks the table for a section, FileKeys expands that table into the names a file
// uses, and ExpectMatchesTheTable compares the two in both directions.
std::vector<const LayoutKey*> AllKeys() {
    std::vector<const LayoutKey*> keys;
    for (const LayoutKey& k : res::LanguageLayoutKeys()) keys.push_back(&k);
    for (const LayoutKey& k : res::WebLinkKeys()) keys.push_back(&k);
    return keys;
}

// The lower-case names a file holds for the keys of `table`.
std::set<std::string> FileKeys(std::span<const LayoutKey> table) {
    // A Colour key stands for three file entries, so a colour key named "Box" yields "box_r",
    // "box_g" and "box_b"; every other kind yields its lower-cased key alone.
    std::set<std::string> names;
    for (const LayoutKey& k : table) {
        const std::string name = res::AsciiLower(k.key);
        if (k.kind == LayoutKind::Colour) {
            for (const char* ch : {"_r", "_g", "_b"}) names.insert(name + ch);
        } else {
            names.insert(name);
        }
    }
    return names;
}

// The section arrives lower-cased, so "[ORG1]" in a file matches here; any other section,
// including the empty one that keys before the first header fall into, gets an empty table and
// fails the check.
std::span<const LayoutKey> TableOf(const std::string& section) {
    if (section == "org") return res::WebLinkKeys();
    if (section == "org1" || section == "org2" || section == "org3") {
        return res::LanguageLayoutKeys();
    }
    return {};
}

// section -> keys as written, of one layout file.
using FileContent = std::map<std::string, std::vector<std::string>>;

// Keys keep their case as written and duplicates are kept, so ExpectMatchesTheTable sees exactly
// what the file holds; lines without '=' are ignored rather than reported.
FileContent ParseKeys(std::istream& in) {
    FileContent content;
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        line.erase(0, start);
        // Both ';' and '//' lines count as comments, even inside a section.
        if (line.front() == ';' || line.starts_with("//")) continue;
        if (line.front() == '[' && line.back() == ']') {
            section = res::AsciiLower(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && static_cast<unsigned char>(key.back()) <= ' ') key.pop_back();
        content[section].push_back(key);
    }
    return content;
}

// Every key of each section is in the table, and every key of the table in each section.
void ExpectMatchesTheTable(const std::string& where, const FileContent& content) {
    EXPECT_FALSE(content.empty()) << where;
    for (const auto& [section, keys] : content) {
        const std::span<const LayoutKey> table = TableOf(section);
        EXPECT_FALSE(table.empty()) << where << ": section [" << section << "]";
        // The set starts as every name the table expects, and each key found is erased, so what is
        // left afterwards is the table's keys the section lacks.
        std::set<std::string> missing = FileKeys(table);
        for (const std::string& key : keys) {
            // Both sides are lower-cased, so the match ignores case; a duplicate key passes this
            // check again and erases nothing the second time.
            EXPECT_TRUE(FileKeys(table).count(res::AsciiLower(key)))
                << where << " [" << section << "]: " << key << " is no layout key";
            missing.erase(res::AsciiLower(key));
        }
        for (const std::string& key : missing) {
            EXPECT_TRUE(false) << where << " [" << section << "]: " << key << " missing";
        }
    }
}

// Points and colours are recorded only after a key's own targets are checked, so an OptionRow or
// BoxColours target must take its `from` from a Y or Colour key earlier in AllKeys, never from its
// own key.
TEST(LayoutTable, NamesOnlyControlsOfTheDesign) {
    std::set<std::string> design;
    for (const ControlDesign& d : WindowDesign()) design.insert(d.name);
    std::set<std::string_view> points, colours;
    for (const LayoutKey* k : AllKeys()) {
        for (const res::LayoutTarget& t : k->targets) {
            EXPECT_TRUE(design.count(std::string(t.control))) << k->key << ": " << t.control;
            if (!t.anchor.empty()) {
                EXPECT_TRUE(design.count(std::string(t.anchor))) << k->key << ": " << t.anchor;
            }
            // What a target takes from another key has been applied before it.
            if (t.action == LayoutAction::OptionRow) {
                EXPECT_TRUE(points.count(t.from)) << k->key << ": " << t.from;
            }
            if (t.action == LayoutAction::BoxColours) {
                EXPECT_TRUE(colours.count(t.from)) << k->key << ": " << t.from;
            }
        }
        if (k->kind == LayoutKind::Y) points.insert(k->point);
        if (k->kind == LayoutKind::Colour) colours.insert(k->key);
    }
}

// A key the table reads but nothing applies is a key forgotten half-way.
TEST(LayoutTable, EveryKeyDoesSomething) {
    // Collects every key or point that some target reads through `from`, so a key that only feeds
    // other targets still counts as used.
    std::set<std::string_view> sources;
    for (const LayoutKey* k : AllKeys()) {
        for (const res::LayoutTarget& t : k->targets) {
            if (!t.from.empty()) sources.insert(t.from);
        }
    }
    // These three keys count as used even though no target applies them and none reads them.
    const std::set<std::string_view> reserved = {"Web", "Rev_Manu_ID", "Rev_Pro_ID"};
    for (const LayoutKey* k : AllKeys()) {
        const bool used = !k->targets.empty() || k->kept != res::LayoutSetting::None ||
                          sources.count(k->key) || sources.count(k->point) ||
                          reserved.count(k->key);
        EXPECT_TRUE(used) << k->key;
    }
}

TEST(LayoutTable, FilesOfTheResourcesHoldItsKeys) {
    namespace fs = std::filesystem;
    // KELV_SOURCE_DIR is supplied by the build as the source root.
    const fs::path root = KELV_SOURCE_DIR;
    std::vector<fs::path> folders = {root / "resources" / "embedded" / "layout"};
    // Flavours without a layout folder are skipped; the embedded folder is always checked.
    for (const auto& flavour : fs::directory_iterator(root / "resources" / "flavours")) {
        if (fs::is_directory(flavour.path() / "layout"))
            folders.push_back(flavour.path() / "layout");
    }
    int files = 0;
    for (const fs::path& folder : folders) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".ini") continue;
            // Binary mode keeps the line ends as written; ParseKeys strips the '\r' itself.
            std::ifstream in(entry.path(), std::ios::binary);
            ExpectMatchesTheTable(entry.path().string(), ParseKeys(in));
            ++files;
        }
    }
    EXPECT_GE(files, 5);  // ORG and ORG1..3 of the I2C build, the Flash build's ORG1
}

TEST(LayoutTable, TheArtToolWritesItsKeys) {
#ifndef KELV_PYTHON
    GTEST_SKIP() << "no Python interpreter";
#else
    // KELV_PYTHON is defined by the build only when an interpreter was found; the script prints
    // its keys when given --keys.
    const std::string command =
        std::string(KELV_PYTHON) + " " + KELV_SOURCE_DIR + "/tools/art/layout_table.py --keys";
    // With pclose as the deleter, an ASSERT that returns early still closes the pipe and reaps the
    // process.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe) << command;
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        out.append(buffer, n);
        // Caps the output at 1u << 20, which is 1048576 bytes, so a runaway script fails the test
        // instead of filling memory.
        ASSERT_LT(out.size(), 1u << 20) << command;
    }
    // Releasing first stops the deleter from closing the pipe a second time; a nonzero exit status
    // fails the test.
    ASSERT_EQ(::pclose(pipe.release()), 0) << command;
    // storage -> section -> keys.
    std::map<std::string, FileContent> written;
    std::istringstream lines(out);
    // Output is read as whitespace-separated triples of storage, section and key; reading stops at
    // the first incomplete triple, and sections are lower-cased as ParseKeys does.
    for (std::string storage, section, key; lines >> storage >> section >> key;) {
        written[storage][res::AsciiLower(section)].push_back(key);
    }
    EXPECT_EQ(written.size(), 2u);  // I2C and Flash
    for (const auto& [storage, content] : written) {
        // Each storage must write four sections, the org section and org1 to org3.
        EXPECT_EQ(content.size(), 4u) << storage;
        ExpectMatchesTheTable("art tool, " + storage, content);
    }
#endif
}

}  // namespace
}  // namespace kelv::app::test
