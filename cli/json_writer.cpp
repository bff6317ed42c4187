/*
 * Prints ordered JSON values in a fixed layout. Writer recurses over objects and arrays and writes
 * scalars directly, while Container holds the layout rule. In a block, each item goes on its own
 * line two spaces deeper; otherwise items share one line separated by ", ". The parent decides
 * whether a container is a block: the root in WriteJson, and an object member whose key is in
 * blockKeys. Array elements are never blocks. JsonString escapes both keys and string values.
 */
#include "cli/json_writer.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace kelv::cli {

namespace {

class Writer {
  public:
    Writer(std::ostream& out, std::span<const std::string_view> blockKeys)
        : out_(out), blockKeys_(blockKeys) {}

    // `indent`: the indentation of the line the value starts on.
    void Write(const Json& value, bool block, int indent) {
        if (value.is_object()) {
            Container('{', '}', value, block, indent, [&](const auto& item, int at) {
                out_ << JsonString(item.key()) << ": ";
                // Only the member's key decides, whatever the enclosing container's layout, so a
                // block key nested in a one-line container still opens a block.
                Write(item.value(), IsBlockKey(item.key()), at);
            });
        } else if (value.is_array()) {
            Container('[', ']', value, block, indent,
                      [&](const auto& item, int at) { Write(item.value(), false, at); });
        } else if (value.is_string()) {
            // Strings go through JsonString rather than dump, so their escaping is JsonString's
            // own.
            out_ << JsonString(value.get_ref<const std::string&>());
        } else {
            // Numbers, booleans and null are printed as dump gives them.
            out_ << value.dump();
        }
    }

  private:
    bool IsBlockKey(std::string_view key) const {
        return std::find(blockKeys_.begin(), blockKeys_.end(), key) != blockKeys_.end();
    }

    template <typename WriteItem>
    void Container(char open, char close, const Json& value, bool block, int indent,
                   WriteItem writeItem) {
        out_ << open;
        bool first = true;
        for (const auto& item : value.items()) {
            if (block) {
                out_ << (first ? "\n" : ",\n")
                     << std::string(static_cast<std::size_t>(indent) + 2, ' ');
                writeItem(item, indent + 2);
            } else {
                if (!first) out_ << ", ";
                // A one-line item keeps the caller's indent, since no line break intervenes.
                writeItem(item, indent);
            }
            first = false;
        }
        // An empty block leaves `first` true, so it prints as {} or [] with no line break.
        if (block && !first) out_ << "\n" << std::string(static_cast<std::size_t>(indent), ' ');
        out_ << close;
    }

    std::ostream& out_;
    std::span<const std::string_view> blockKeys_;
};

}  // namespace

void WriteJson(std::ostream& out, const Json& document,
               std::span<const std::string_view> blockKeys) {
    // The root is always a block at indent 0.
    Writer(out, blockKeys).Write(document, true, 0);
    out << "\n";
}

std::string JsonLine(const Json& value) {
    std::ostringstream out;
    // No block keys and no root block, so the whole value lands on one line.
    Writer(out, {}).Write(value, false, 0);
    return out.str();
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        const auto b = static_cast<unsigned char>(ch);
        // U+0080..U+009F act on a terminal as their C0 counterparts do: escaped as well.
        if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0 &&
            static_cast<unsigned char>(utf8[i + 1]) >= 0x80) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(utf8[++i]));
            out += escape;
            continue;
        }
        switch (b) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Any other byte of 0x80 or more is copied unchanged, so multibyte UTF-8 passes
                // through without checking.
                if (b < 0x20 || b == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04X", b);
                    out += escape;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

}  // namespace kelv::cli
