/*
 * Parses KConfig text into a table of lines holding byte offsets into the text, plus a list of
 * group headers. Value, GroupImmutable and Groups walk those tables; Set edits text_ at those
 * offsets and parses again, so the tables always describe the current text. Lines that are neither
 * headers nor entries stay in the table and in the text untouched. Escapes are decoded when keys,
 * values and group segments are read, and applied when values and new group headers are written.
 */
#include "settings/desktop/kconfig_file.h"

#include <algorithm>

namespace kelv::settings::kconfig {
namespace {

bool IsSpace(char c) {
    // '\n' is left out because lines are already split on it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// KConfig's escapes: \s \t \n \r \\ and \xHH; any other backslash pair stays as written.
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[i + 1];
        if (c == 's') {
            out += ' ';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'n') {
            out += '\n';
        } else if (c == 'r') {
            out += '\r';
        } else if (c == '\\') {
            out += '\\';
        } else if (c == 'x' && i + 3 < s.size() && HexDigit(s[i + 2]) >= 0 &&
                   HexDigit(s[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
            // Together with the ++i below this skips the backslash, the 'x' and both hex digits.
            i += 2;
        } else {
            out += '\\';
            out += c;
        }
        // Skips the escape's second character.
        ++i;
    }
    return out;
}

// A ']' would end the header segment early, so it is written as \x5d, which Unescape decodes back.
std::string EscapeGroupName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == ']') {
            out += "\\x5d";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// An empty prefix matches every path.
bool IsPrefix(const GroupPath& prefix, const GroupPath& path) {
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

std::string EscapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Only a space at either end becomes \s, because Parse trims whitespace around a value; "
        // a b " is written as "\sa b\s".
        if (c == ' ' && (i == 0 || i + 1 == value.size())) {
            out += "\\s";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

File::File(std::string text) : text_(std::move(text)) {
    Parse();
}

// Offsets point into text_, so Parse has to run again after every change to text_; lines before
// the first header get section -1.
void File::Parse() {
    lines_.clear();
    sections_.clear();
    fileImmutable_ = false;
    std::size_t pos = 0;
    while (pos < text_.size()) {
        Line line;
        line.begin = pos;
        const std::size_t nl = text_.find('\n', pos);
        line.end = nl == std::string::npos ? text_.size() : nl;
        line.next = nl == std::string::npos ? text_.size() : nl + 1;
        // A line belongs to the latest section by default; a valid header line below replaces this
        // with its own new section.
        line.section = static_cast<int>(sections_.size()) - 1;
        pos = line.next;

        const std::string_view s =
            Trim(std::string_view(text_).substr(line.begin, line.end - line.begin));
        // Blank lines and # comments are kept as lines that carry nothing.
        if (s.empty() || s[0] == '#') {
            lines_.push_back(line);
            continue;
        }
        if (s[0] == '[') {
            // [a][b]...[$i]: segments end at the first ']'; a trailing [$i] locks the group, and
            // alone it locks the whole file.
            Section section;
            section.header = lines_.size();
            std::size_t start = 1;
            bool valid = true;
            for (;;) {
                const std::size_t close = s.find(']', start);
                if (close == std::string_view::npos) {
                    valid = false;
                    break;
                }
                const std::string_view part = s.substr(start, close - start);
                // "$i" counts only as the last segment: "[$i]" alone locks the file, "[A][$i]"
                // locks group A, and elsewhere "$i" is an ordinary segment.
                if (part == "$i" && close + 1 == s.size()) {
                    if (section.path.empty())
                        fileImmutable_ = true;
                    else
                        section.immutable = true;
                } else {
                    section.path.push_back(Unescape(part));
                }
                // Text after a ']' that does not start another '[' is ignored, so "[A]junk" gives
                // the path {"A"}.
                if (close + 1 < s.size() && s[close + 1] == '[') {
                    start = close + 2;
                } else {
                    break;
                }
            }
            // A header without its ']' is kept as a line but starts no section, so the entries
            // after it stay in the previous section.
            if (valid) {
                sections_.push_back(section);
                line.section = static_cast<int>(sections_.size()) - 1;
            }
            lines_.push_back(line);
            continue;
        }
        const std::size_t eq = s.find('=');
        // A line with no '=', or starting with one, is not an entry.
        if (eq == std::string_view::npos || eq == 0) {
            lines_.push_back(line);
            continue;
        }
        std::string_view key = Trim(s.substr(0, eq));
        bool valid = true;
        // Trailing [locale] and [$flags] parts of the key, read from the right as KConfig does.
        for (std::size_t open; (open = key.rfind('[')) != std::string_view::npos;) {
            const std::size_t close = key.find(']', open);
            if (close == std::string_view::npos) {
                valid = false;
                break;
            }
            const std::string_view option = key.substr(open + 1, close - open - 1);
            if (!option.empty() && option[0] == '$') {
                line.immutable |= option.find('i') != std::string_view::npos;
                line.expand |= option.find('e') != std::string_view::npos;
                line.deleted |= option.find('d') != std::string_view::npos;
            } else {
                line.localised = true;
            }
            key = key.substr(0, open);
        }
        if (valid && !key.empty()) {
            line.entry = true;
            line.key = Unescape(key);
            // The value is trimmed before unescaping, so an edge space written as \s survives.
            line.value = Unescape(Trim(s.substr(eq + 1)));
        }
        lines_.push_back(line);
    }
}

// Every line is walked so the last matching entry decides, and a later [$d] or [$e] entry clears
// an earlier value; repeated headers of one group all count because sections are compared by path.
std::optional<std::string> File::Value(const GroupPath& group, std::string_view key) const {
    std::optional<std::string> found;
    for (const Line& line : lines_) {
        if (!line.entry || line.localised || line.section < 0 || line.key != key ||
            sections_[line.section].path != group)
            continue;
        if (line.deleted || line.expand) {
            found.reset();
        } else {
            found = line.value;
        }
    }
    return found;
}

bool File::GroupImmutable(const GroupPath& group) const {
    // An immutable section whose path is a prefix of the group locks it too, so "[A][$i]" also
    // locks [A][B].
    return fileImmutable_ || std::any_of(sections_.begin(), sections_.end(), [&](const Section& s) {
               return s.immutable && IsPrefix(s.path, group);
           });
}

bool File::Set(const GroupPath& group, std::string_view key, std::string_view value) {
    // An empty path is refused, so Set never writes before the first header.
    if (GroupImmutable(group) || group.empty()) return false;
    const std::string entry = std::string(key) + "=" + EscapeValue(value);
    std::optional<std::size_t> last;
    std::optional<std::size_t> insertAfter;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.section < 0 || sections_[line.section].path != group) continue;
        // last is the final unlocalised entry for the key; insertAfter is the final entry or
        // header line of any section with this path, so a new key lands after the group's existing
        // entries.
        if (line.entry && !line.localised && line.key == key) last = i;
        if (line.entry || i == sections_[line.section].header) insertAfter = i;
    }
    if (last) {
        // A second pass refuses the change if any entry for the key in this group, localised or
        // earlier, carries [$i]; it returns before text_ is touched.
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const Line& line = lines_[i];
            if (line.entry && line.key == key && line.immutable && line.section >= 0 &&
                sections_[line.section].path == group)
                return false;
        }
        // The whole line, including any key flags and leading spaces, becomes plain "key=value";
        // the line break after it is kept.
        text_.replace(lines_[*last].begin, lines_[*last].end - lines_[*last].begin, entry);
    } else if (insertAfter) {
        const Line& line = lines_[*insertAfter];
        // next > end means the line ends with '\n', so the entry is inserted as a line of its own
        // after it; after a final line without one, a '\n' goes before the entry.
        const bool ended = line.next > line.end;
        text_.insert(line.next, ended ? entry + "\n" : "\n" + entry);
    } else {
        std::string header;
        for (const std::string& part : group) header += "[" + EscapeGroupName(part) + "]";
        std::string add;
        // A new group follows a blank line: one '\n' is added when the text already ends with one,
        // two otherwise, and none to empty text.
        if (!text_.empty()) add = text_.back() == '\n' ? "\n" : "\n\n";
        text_ += add + header + "\n" + entry + "\n";
    }
    // The edit moved every later offset, so the tables are rebuilt.
    Parse();
    return true;
}

std::vector<GroupPath> File::Groups() const {
    std::vector<GroupPath> groups;
    // A path whose header appears more than once is listed once.
    for (const Section& s : sections_)
        if (std::find(groups.begin(), groups.end(), s.path) == groups.end())
            groups.push_back(s.path);
    return groups;
}

}  // namespace kelv::settings::kconfig
