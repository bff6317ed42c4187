/*
 * Keeps the key-combination dialog's state in step with its two inputs: check-box toggles arrive
 * through Toggle and captured keys through KeyDown. RefreshControl rebuilds the modifier part in a
 * fixed order, and both inputs rebuild or edit text_, the shown text. firstUsage_ and secondUsage_
 * hold the usages of the captured keys. Confirm packs the checked boxes into a modifier byte and
 * formats it with the two usages as a keyboard-class code.
 */
#include "keys/combination.h"

#include "keys/codes.h"
#include "keys/key_tables.h"

namespace kelv::keys {
namespace {

// The order the modifier names take in the text, whatever order the boxes were checked in.
constexpr ComboModifier kOrder[] = {ComboModifier::Ctrl, ComboModifier::Shift, ComboModifier::Alt,
                                    ComboModifier::Win};

// Shift, Ctrl and Alt, plain and left or right.
bool IsModifierKey(std::uint8_t vk) {
    return (vk >= 0x10 && vk <= 0x12) || (vk >= 0xA0 && vk <= 0xA5);
}

void EraseFirst(std::string& text, std::string_view part) {
    const auto at = text.find(part);
    if (at != std::string::npos) text.erase(at, part.size());
}

}  // namespace

std::string_view CombinationDialog::Caption(ComboModifier modifier) {
    switch (modifier) {
        case ComboModifier::Ctrl:
            return "Ctrl";
        case ComboModifier::Shift:
            return "Shift";
        case ComboModifier::Alt:
            return "Alt";
        case ComboModifier::Win:
            return "Win";
    }
    return "";
}

void CombinationDialog::RefreshControl() {
    modifierText_.clear();
    for (ComboModifier m : kOrder) {
        if (!Checked(m)) continue;
        if (!modifierText_.empty()) modifierText_ += '+';
        modifierText_ += Caption(m);
    }
}

bool CombinationDialog::KeyDown(std::uint8_t vk, bool modifierHeld) {
    // A third key starts over: the earlier keys and usages are dropped and the text falls back to
    // the checked modifiers. Pressing A, B, C with no box checked therefore leaves "C".
    if (keyCount_ == 2) {
        keysText_.clear();
        RefreshControl();
        text_ = modifierText_;
        keyCount_ = 0;
        firstUsage_ = secondUsage_ = 0;
    }
    // Modifiers come from the check boxes only.
    if (vk == 0x5B || vk == 0x5C) return false;
    if (modifierHeld || IsModifierKey(vk)) return false;
    const TKeyboardHookKey index = KeyIndexFromVirtualKey(vk);
    const std::string_view name = KeyNameFromIndex(index);
    const std::uint8_t usage = UsageFromKeyIndex(index);
    if (keyCount_ == 0) {
        keysText_ = name;
        firstUsage_ = usage;
    } else {
        keysText_ += '+';
        keysText_ += name;
        secondUsage_ = usage;
    }
    if (!text_.empty()) text_ += '+';
    text_ += name;
    ++keyCount_;
    return true;
}

void CombinationDialog::Toggle(ComboModifier modifier, bool checked) {
    checked_[Index(modifier)] = checked;
    const std::string caption(Caption(modifier));
    if (checked) {
        RefreshControl();
        text_ = keysText_.empty() ? modifierText_ : modifierText_ + "+" + keysText_;
        return;
    }
    // Unchecking edits the text in place. The name is removed as the first part together with its
    // following '+', or else as the first "+Name". For "Ctrl+Alt+A", unchecking Alt leaves
    // "Ctrl+A".
    if (text_.empty()) return;
    if (text_.starts_with(caption)) {
        if (text_ == caption) {
            text_.clear();
        } else {
            EraseFirst(text_, caption + "+");
        }
    } else {
        EraseFirst(text_, "+" + caption);
    }
}

std::uint8_t CombinationDialog::ModifierByte() const {
    std::uint8_t byte = 0;
    if (Checked(ComboModifier::Ctrl)) byte |= modifier::kCtrl;
    if (Checked(ComboModifier::Shift)) byte |= modifier::kShift;
    if (Checked(ComboModifier::Alt)) byte |= modifier::kAlt;
    if (Checked(ComboModifier::Win)) byte |= modifier::kWin;
    return byte;
}

CombinationResult CombinationDialog::Confirm() const {
    return {true, text_,
            FormatCodeText(code_class::kKeyboard, ModifierByte(), firstUsage_, secondUsage_)};
}

}  // namespace kelv::keys
