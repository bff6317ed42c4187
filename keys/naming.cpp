/*
 * Turns a code text into the caption a button shows. NameOfCode tries, in order, an exact match
 * against the catalogue's code texts, then a parse. Codes starting with "06" are fire codes: they
 * are named after the fire key they identify and hand back their settings. Codes starting with
 * "05" get one fixed language string, and all others go to CombinationText. A text that does not
 * parse gets an empty name.
 */
#include "keys/naming.h"

#include <utility>

#include "keys/catalogue.h"
#include "keys/key_tables.h"

namespace kelv::keys {
namespace {

// The language string of a catalogue code, compared as an exact text. The fixed codes begin
// with neither "05" nor "06", so looking them up first keeps the naming order.
const CatalogueEntry* FixedName(std::string_view text) {
    // Entries with an empty code text are skipped, so an empty text never matches the catalogue.
    for (const CatalogueEntry& entry : Catalogue())
        if (!entry.codeText.empty() && entry.codeText == text) return &entry;
    return nullptr;
}

constexpr std::string_view kFireNameKeys[] = {"Str231", "Str232", "Str233"};

// Byte 1 holds the modifier bits, written in the fixed order Ctrl, Shift, Alt, Win. Bytes 2 and 3
// are key usages, with 0 meaning none; Ctrl and Shift with byte 2 naming A gives "Ctrl+Shift+A".
std::string KeyboardText(const KeyFunctionCode& code) {
    std::string text;
    if (code[1] & modifier::kCtrl) text += "Ctrl+";
    if (code[1] & modifier::kShift) text += "Shift+";
    if (code[1] & modifier::kAlt) text += "Alt+";
    if (code[1] & modifier::kWin) text += "Win+";
    if (code[2] != 0) text += KeyNameFromUsage(code[2]);
    if (code[3] != 0) {
        if (code[2] != 0) text += '+';
        text += KeyNameFromUsage(code[3]);
    }
    return text;
}

}  // namespace

std::string_view FireKeyNameKey(int fireKey) {
    // Any fire key outside 1..3 gives an empty key.
    return fireKey >= 1 && fireKey <= 3 ? kFireNameKeys[fireKey - 1] : std::string_view();
}

int FireKeyOfCode(const KeyFunctionCode& code, std::uint8_t fireKeyIds) {
    // The low nibble of byte 1 is compared with each nibble of fireKeyIds: with 0x21, id 1 gives
    // key 1, id 2 gives key 2, and id 5 gives key 3; if both nibbles are equal, key 1 wins.
    const int id = code[1] & 0x0F;
    if (id == (fireKeyIds & 0x0F)) return 1;
    if (id == (fireKeyIds >> 4)) return 2;
    return 3;
}

CodeName NameOfCode(std::string_view text, const NamingContext& context) {
    if (const CatalogueEntry* entry = FixedName(text))
        return {context.strings.Text(entry->nameKey), std::nullopt};
    const auto code = ParseCodeText(text);
    if (!code) return {};
    if (text.starts_with("06")) {
        const int fireKey = FireKeyOfCode(*code, context.fireKeyIds);
        return {context.strings.Text(kFireNameKeys[fireKey - 1]),
                FireSettingsUpdate{fireKey, FireSettingsFromCode(*code)}};
    }
    if (text.starts_with("05")) return {context.strings.Text("Str234"), std::nullopt};
    return {CombinationText(text, context.macros), std::nullopt};
}

std::string NameOfCode(std::string_view text, const NamingContext& context,
                       std::array<FireSettings, 3>& fire) {
    CodeName named = NameOfCode(text, context);
    // FireKeyOfCode only returns 1..3, so the index is 0..2.
    if (named.fire) fire[static_cast<std::size_t>(named.fire->fireKey - 1)] = named.fire->settings;
    return std::move(named.name);
}

std::string CombinationText(std::string_view text, const MacroDirectory* macros) {
    const auto code = ParseCodeText(text);
    if (!code) return {};
    switch ((*code)[0]) {
        case code_class::kKeyboard:
            return KeyboardText(*code);
        case code_class::kMacro:
            return macros ? macros->MacroNameAt(MacroAddressOf(*code)) : "";
        default:
            return {};
    }
}

}  // namespace kelv::keys
