// A file in KDE's configuration format (kdeglobals, kcminputrc), read and edited in place: a
// changed key rewrites that key's line only, so every other group, key, comment and blank line
// stays byte for byte. KConfig itself cannot be linked here (it links Qt 5).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelv::settings::kconfig {

// A group's path: "[Libinput][1133][16500][G304]" is {"Libinput", "1133", "16500", "G304"}.
using GroupPath = std::vector<std::string>;

class File {
  public:
    // Any text parses: lines KConfig would skip are kept and skipped here too.
    explicit File(std::string text);

    // The unlocalised value of the key as KConfig reads it (the last entry wins, escapes
    // decoded); absent when missing, deleted ([$d]) or meant for shell expansion ([$e]).
    std::optional<std::string> Value(const GroupPath& group, std::string_view key) const;
    // Sets the key's value, adding the key or the group where missing. False, changing nothing,
    // where KConfig would refuse: the file, the group or the key is immutable ([$i]).
    bool Set(const GroupPath& group, std::string_view key, std::string_view value);
    // Every group that has a header, in order of first appearance.
    std::vector<GroupPath> Groups() const;
    const std::string& Text() const { return text_; }

  private:
    struct Line {
        std::size_t begin = 0;  // offsets into text_, line end excluded
        std::size_t end = 0;
        std::size_t next = 0;  // start of the following line
        int section = -1;      // index into sections_, -1 before the first header
        bool entry = false;
        std::string key;  // decoded, for entries
        bool localised = false;
        bool immutable = false;
        bool deleted = false;
        bool expand = false;
        std::string value;  // decoded
    };
    struct Section {
        GroupPath path;
        bool immutable = false;
        std::size_t header = 0;  // line index
    };

    void Parse();
    bool GroupImmutable(const GroupPath& group) const;

    std::string text_;
    std::vector<Line> lines_;
    std::vector<Section> sections_;
    bool fileImmutable_ = false;
};

// Text of a value as KConfig writes it (leading and trailing spaces, line breaks and
// backslashes escaped).
std::string EscapeValue(std::string_view value);

}  // namespace kelv::settings::kconfig
