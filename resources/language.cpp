/*
 * Decodes the built-in UTF-16LE language resources into per-section key-to-text maps, and answers
 * lookups by key and, in reverse, by text. Parse strips an optional FF FE mark, decodes code units
 * to code points, splits them into items with Tokenize, and files each "key=value" item under the
 * latest "[section]" item. Section names and keys are folded with the ASCII-only Lower, so only
 * A–Z ignore case. StringKeyIndex turns a list of tables into a text-to-key map, and the
 * one-argument FindStringKey builds that map once, from the three loaded tables, on its first
 * call.
 */
#include "resources/language.h"

#include <array>
#include <stdexcept>

#include "resources/utf.h"

namespace kelv::res {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Folds only A–Z; every byte of a multibyte UTF-8 sequence is at or above 0x80, so those bytes
// pass through unchanged.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Code points of UTF-16LE data; unpaired surrogates become U+FFFD.
std::u32string DecodeUtf16Le(Bytes data) {
    std::u32string out;
    // Each code point takes one or two units, so the unit count bounds the output size.
    out.reserve(data.size() / 2);
    // Integer division drops a trailing odd byte.
    const std::size_t units = data.size() / 2;
    auto unit = [&](std::size_t i) -> char16_t {
        // The low byte comes first: bytes 0x41 0x00 give unit 0x0041.
        return static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        char16_t u = unit(i);
        // A high surrogate is combined only with an immediately following low surrogate; for
        // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            char16_t v = unit(i + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                out += static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                // Also consume the low surrogate of the pair.
                ++i;
                continue;
            }
        }
        // A lone low surrogate, a high surrogate at the end, or a high surrogate not followed by a
        // low one lands here.
        out += (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : static_cast<char32_t>(u);
    }
    return out;
}

std::string ToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    // The reserve counts one byte per code point, which is a lower bound because anything beyond
    // ASCII needs more.
    for (char32_t c : s) AppendUtf8(out, c);
    return out;
}

bool IsSeparator(char32_t c) {
    // Tabs, line breaks and spaces all split items, so an unquoted "Str1=a b" yields the two items
    // "Str1=a" and "b". NUL never reaches this test because Tokenize cuts the text there first.
    return c >= 1 && c <= 32;
}

// Items of the text: runs of control characters and spaces separate them; a leading double
// quote makes an item run to the next undoubled quote, with doubled quotes standing for one.
// NUL ends the text.
std::vector<std::u32string> Tokenize(std::u32string_view text) {
    // Anything after the first NUL is ignored.
    if (auto nul = text.find(U'\0'); nul != std::u32string_view::npos) text = text.substr(0, nul);
    std::vector<std::u32string> items;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && IsSeparator(text[i])) ++i;
        if (i >= n) break;
        std::u32string item;
        // A quote opens a quoted item only at the item's start; quotes inside an unquoted item are
        // kept as ordinary characters.
        if (text[i] == U'"') {
            ++i;
            while (i < n) {
                if (text[i] == U'"') {
                    // A doubled quote stands for one quote: "a""b" gives a"b.
                    if (i + 1 < n && text[i + 1] == U'"') {
                        item += U'"';
                        i += 2;
                        continue;
                    }
                    ++i;  // closing quote; an unclosed item runs to the end
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && !IsSeparator(text[i])) item += text[i++];
        }
        // An empty quoted item "" is still pushed; Parse skips it after trimming.
        items.push_back(std::move(item));
    }
    return items;
}

// Removes every code point up to U+0020 from both ends, NUL included.
std::u32string_view Trim(std::u32string_view s) {
    while (!s.empty() && s.front() <= U' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= U' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string Utf16LeToUtf8(Bytes data) {
    return ToUtf8(DecodeUtf16Le(data));
}

LanguageTable LanguageTable::Parse(Bytes data, std::string_view section) {
    // Without the mark, the whole input is decoded as UTF-16LE.
    if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) data = data.subspan(2);
    LanguageTable table;
    table.section_ = std::string(section);
    // The folded name lets Own find the table's own section regardless of case.
    table.ownKey_ = Lower(section);
    Entries* current = nullptr;
    for (const std::u32string& raw : Tokenize(DecodeUtf16Le(data))) {
        std::u32string_view item = Trim(raw);
        // Skips empty items and items starting with ';'.
        if (item.empty() || item.front() == U';') continue;
        if (item.size() >= 2 && item.front() == U'[' && item.back() == U']') {
            // operator[] creates the section on first sight. A repeated header reopens the same
            // Entries, so both parts share one key order, and later values replace earlier ones.
            current = &table.sections_[Lower(ToUtf8(Trim(item.substr(1, item.size() - 2))))];
            continue;
        }
        // Entries that come before any section header are dropped.
        if (current == nullptr) continue;
        auto eq = item.find(U'=');
        // The first '=' splits the item, so "a=b=c" gives key "a" and text "b=c".
        if (eq == std::u32string_view::npos) continue;
        std::string key = ToUtf8(Trim(item.substr(0, eq)));
        std::string lower = Lower(key);
        auto [it, inserted] =
            current->texts.insert_or_assign(lower, ToUtf8(Trim(item.substr(eq + 1))));
        (void)it;
        // A duplicate key replaces the text but keeps its first position and first spelling in
        // order.
        if (inserted) current->order.push_back(std::move(key));
    }
    return table;
}

const LanguageTable::Entries* LanguageTable::Own() const {
    auto s = sections_.find(ownKey_);
    // Own is null when the section named at Parse is absent; then Text gives "", Has gives false
    // and Keys is empty.
    return s == sections_.end() ? nullptr : &s->second;
}

std::string LanguageTable::Text(std::string_view key) const {
    const Entries* own = Own();
    if (!own) return {};
    auto e = own->texts.find(Lower(key));
    return e == own->texts.end() ? std::string() : e->second;
}

std::string LanguageTable::Text(std::string_view section, std::string_view key) const {
    // Reads any section, independent of the table's own section.
    auto s = sections_.find(Lower(section));
    if (s == sections_.end()) return {};
    auto e = s->second.texts.find(Lower(key));
    return e == s->second.texts.end() ? std::string() : e->second;
}

bool LanguageTable::Has(std::string_view key) const {
    const Entries* own = Own();
    return own && own->texts.count(Lower(key)) != 0;
}

std::vector<std::string> LanguageTable::Keys() const {
    const Entries* own = Own();
    return own ? own->order : std::vector<std::string>();
}

std::string LanguageResourceName(int language) {
    // Accepts only 1..kLanguageCount.
    if (language < 1 || language > kLanguageCount) {
        throw std::out_of_range("language " + std::to_string(language) + " does not exist");
    }
    return "lang" + std::to_string(language);
}

LanguageTable LoadLanguageTable(int language) {
    std::string name = LanguageResourceName(language);
    // The resource name is also the section name read, so resource lang2 reads its [lang2]
    // section, in any case.
    return LanguageTable::Parse(Get(name), name);
}

StringKeyIndex::StringKeyIndex(std::span<const LanguageTable* const> tables) {
    // In search order, so that a later match replaces an earlier one.
    for (const LanguageTable* table : tables) {
        if (table == nullptr) continue;
        // Only names without leading zeros are tried, from Str0 to Str600 inclusive: 601 names per
        // table.
        for (int k = 0; k <= 600; ++k) {
            std::string key = "Str" + std::to_string(k);
            // A later match for the same text replaces the key, so a later table or a higher
            // number wins. A key whose text is empty maps the empty string too.
            if (table->Has(key)) keyOf_.insert_or_assign(table->Text(key), std::move(key));
        }
    }
}

std::string StringKeyIndex::Find(std::string_view text) const {
    // The lookup needs a std::string key, so the view is copied.
    auto it = keyOf_.find(std::string(text));
    return it == keyOf_.end() ? std::string() : it->second;
}

std::string FindStringKey(std::string_view text, std::span<const LanguageTable* const> tables) {
    // Rebuilds the whole index on every call.
    return StringKeyIndex(tables).Find(text);
}

std::string FindStringKey(std::string_view text) {
    // The tables are read-only resources, so indexing them once gives the same answers.
    static const StringKeyIndex index = [] {
        // The tables live only inside the lambda; the index stores strings of its own, so it does
        // not depend on them afterwards.
        const std::array<LanguageTable, kLanguageCount> tables = {
            LoadLanguageTable(1), LoadLanguageTable(2), LoadLanguageTable(3)};
        const std::array<const LanguageTable*, kLanguageCount> pointers = {&tables[0], &tables[1],
                                                                           &tables[2]};
        return StringKeyIndex(pointers);
    }();
    return index.Find(text);
}

}  // namespace kelv::res
