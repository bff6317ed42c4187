/*
 * Turns a function given as text into a FunctionChoice, applies it to a ButtonEditor, and lists
 * the names such text may use. ParseFunction tries, in order, a code: prefix, a macro: prefix, a
 * catalogue name and lastly a combination. It builds the combination by feeding a
 * CombinationDialog the same way the dialog window does. ApplyFunction passes each kind to the
 * editor and resolves macro names against the store. LoadFireAim fills held settings from an image
 * without texts.
 */
#include "keys/function_text.h"

#include <algorithm>
#include <cctype>

#include "keys/catalogue.h"
#include "keys/key_tables.h"
#include "keys/naming.h"
#include "resources/ascii.h"

namespace kelv::keys {
namespace {

using res::AsciiLower;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A key the combination dialog captures and that adds a usage to the code: not a modifier, not
// a Windows key, not a key without a usage ("255", "OEM_8").
std::optional<std::uint8_t> VirtualKeyOfName(std::string_view name) {
    // The name is matched case-insensitively against every virtual key 1..255. The first key that
    // has a usage and that a fresh dialog captures (KeyDown true) wins, so a name shared by
    // several keys resolves to the lowest code.
    const std::string wanted = AsciiLower(name);
    for (int vk = 1; vk < 256; ++vk) {
        const TKeyboardHookKey index = KeyIndexFromVirtualKey(static_cast<std::uint8_t>(vk));
        if (UsageFromKeyIndex(index) == 0 || AsciiLower(KeyNameFromIndex(index)) != wanted)
            continue;
        CombinationDialog probe;
        if (probe.KeyDown(static_cast<std::uint8_t>(vk), false))
            return static_cast<std::uint8_t>(vk);
    }
    return std::nullopt;
}

std::optional<CombinationResult> ParseCombination(std::string_view text, std::string& error) {
    CombinationDialog dialog;
    std::vector<std::uint8_t> keys;
    std::size_t start = 0;
    // Splitting on '+': when no '+' remains, start jumps past the end to stop the loop. A trailing
    // empty part after a final '+' is still seen and rejected, as in "Ctrl+".
    while (start <= text.size()) {
        const std::size_t plus = text.find('+', start);
        const std::string_view part =
            Trim(text.substr(start, plus == std::string_view::npos ? text.npos : plus - start));
        start = plus == std::string_view::npos ? text.size() + 1 : plus + 1;
        if (part.empty()) {
            error = "empty part in \"" + std::string(text) + "\"";
            return std::nullopt;
        }
        bool modifier = false;
        // A modifier is only ever checked here, never unchecked, so repeating one changes nothing.
        for (ComboModifier m :
             {ComboModifier::Ctrl, ComboModifier::Shift, ComboModifier::Alt, ComboModifier::Win}) {
            if (AsciiLower(part) == AsciiLower(CombinationDialog::Caption(m))) {
                dialog.Toggle(m, true);
                modifier = true;
            }
        }
        if (modifier) continue;
        const auto vk = VirtualKeyOfName(part);
        if (!vk) {
            error = "unknown function or key \"" + std::string(part) + "\" (see kelvctl functions)";
            return std::nullopt;
        }
        keys.push_back(*vk);
    }
    // Keys are counted apart from modifiers. More than two would make the dialog start a new pair
    // and drop the earlier keys.
    if (keys.size() > 2) {
        error = "a combination holds at most two keys besides Ctrl, Shift, Alt and Win";
        return std::nullopt;
    }
    // Keys are pressed only after every modifier is checked, so the text lists modifiers first, in
    // dialog order: "shift+a+ctrl" gives "Ctrl+Shift+A".
    for (std::uint8_t vk : keys) dialog.KeyDown(vk, false);
    return dialog.Confirm();
}

}  // namespace

std::optional<FunctionChoice> ParseFunction(std::string_view text, const res::StringTable& names,
                                            std::string& error) {
    text = Trim(text);
    FunctionChoice choice;
    const std::string lower = AsciiLower(text);
    // The prefix test uses the lowered copy, so "CODE:" works too; the code is reformatted from
    // its parsed bytes.
    if (lower.starts_with("code:")) {
        const auto bytes = ParseCodeText(Trim(text.substr(5)));
        if (!bytes) {
            error = "a code is eight hexadecimal digits, as code:01040000";
            return std::nullopt;
        }
        choice.kind = FunctionChoice::Kind::Code;
        choice.code = FormatCodeText(*bytes);
        return choice;
    }
    if (lower.starts_with("macro:")) {
        choice.kind = FunctionChoice::Kind::Macro;
        // The name keeps its case and everything after the colon.
        choice.macroName = std::string(text.substr(6));
        if (choice.macroName.empty()) {
            error = "macro: needs the macro's name, as macro:NAME";
            return std::nullopt;
        }
        return choice;
    }
    // Catalogue names are checked before combinations, so a function name spelled like a key name
    // is taken as the function.
    for (const CatalogueEntry& entry : Catalogue()) {
        if (AsciiLower(names.Text(entry.nameKey)) == lower && !lower.empty()) {
            choice.kind = FunctionChoice::Kind::Catalogue;
            choice.tag = entry.tag;
            return choice;
        }
    }
    if (text.empty()) {
        error = "no function given";
        return std::nullopt;
    }
    const auto combination = ParseCombination(text, error);
    if (!combination) return std::nullopt;
    choice.kind = FunctionChoice::Kind::Combination;
    choice.combination = *combination;
    return choice;
}

EditResult ApplyFunction(ButtonEditor& editor, const FunctionChoice& choice,
                         const macros::MacroStore& store, std::string& error) {
    switch (choice.kind) {
        case FunctionChoice::Kind::Catalogue:
            return editor.AssignFunction(choice.tag);
        case FunctionChoice::Kind::Combination:
            return editor.ApplyCombination(choice.combination);
        case FunctionChoice::Kind::Code:
            return editor.AssignCode(choice.code);
        case FunctionChoice::Kind::Macro:
            break;
    }
    const std::vector<std::string> rows = store.Names();
    // An exact name wins. Failing that, a case-insensitive match is taken only when exactly one
    // macro has it, so an ambiguous name reports no macro.
    auto row = std::find(rows.begin(), rows.end(), choice.macroName);
    if (row == rows.end()) {
        const std::string wanted = AsciiLower(choice.macroName);
        const auto same = [&wanted](const std::string& name) { return AsciiLower(name) == wanted; };
        if (std::count_if(rows.begin(), rows.end(), same) == 1)
            row = std::find_if(rows.begin(), rows.end(), same);
    }
    if (row == rows.end()) {
        error = "no macro named \"" + choice.macroName + "\"";
        return EditResult::NotOffered;
    }
    // The macro is passed by its position in the store's name list.
    return editor.AssignMacro(static_cast<int>(row - rows.begin()));
}

std::string_view ExplainEdit(EditResult result) {
    switch (result) {
        case EditResult::Stored:
            return "";
        case EditResult::LeftKeyKept:
            return "one button must keep the left-button function";
        case EditResult::ReadOnly:
            return "profile 3 cannot be edited";
        case EditResult::Locked:
            return "this button holds the switch or reset function of the profile";
        case EditResult::NoCode:
            return "no code can be formed for this function now";
        case EditResult::NotOffered:
            return "this function is not offered for this button";
    }
    return "";
}

std::vector<std::string> FunctionNames(const res::StringTable& names) {
    std::vector<std::string> out;
    for (const CatalogueEntry& entry : Catalogue()) out.push_back(names.Text(entry.nameKey));
    return out;
}

std::vector<std::string> CombinationKeyNames() {
    std::vector<std::string> out;
    for (int i = 0; i < kKeyIndexCount; ++i) {
        const std::string name(KeyNameFromIndex(static_cast<TKeyboardHookKey>(i)));
        // Each distinct name is listed once, and only if VirtualKeyOfName can turn it back into a
        // captured key.
        if (!name.empty() && VirtualKeyOfName(name) &&
            std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    }
    return out;
}

void LoadFireAim(const config::ConfigImage& image, int profile, HeldFireAimSettings& settings) {
    static const res::MapStringTable kNoTexts;
    const NamingContext naming{kNoTexts, image.PageParameter()[config::param::kFireKeyIds],
                               nullptr};
    // Profiles load once each, in order, so the last fire button in profile order wins for each
    // fire key, whatever profile is given.
    for (int p = 1; p <= config::kProfileCount; ++p) {
        for (int k = 1; k <= config::kKeySlotCount; ++k) {
            const CodeName named = NameOfCode(image.ProfileCode(p - 1, k - 1), naming);
            if (named.fire) settings.LoadFire(named.fire->fireKey, named.fire->settings);
        }
    }
    // The AIM level starts at 1. The last AIM button of the given profile with a level byte 0..11
    // sets it to byte+1; other bytes are skipped.
    settings.aimLevel = 1;
    for (int k = 1; k <= config::kKeySlotCount; ++k) {
        const auto code = ParseCodeText(image.ProfileCode(profile - 1, k - 1));
        if (code && (*code)[0] == code_class::kAim && (*code)[1] <= 11)
            settings.aimLevel = (*code)[1] + 1;
    }
}

}  // namespace kelv::keys
