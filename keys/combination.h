// The key-combination dialog's state: up to four modifiers from check boxes and up to two keys
// captured from the keyboard, the text the dialog shows, and the class 02 code Confirm hands to
// the button editor. The window only shows it and feeds it key presses and box toggles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelv::keys {

enum class ComboModifier { Ctrl, Shift, Alt, Win };

// `ComboResultReady`, `ComboResultText`, `ComboResultCode`.
struct CombinationResult {
    bool ready = false;
    std::string text;
    std::string code;
    friend bool operator==(const CombinationResult&, const CombinationResult&) = default;
};

class CombinationDialog {
  public:
    // The check box caption, which is also the name the text shows: "Ctrl", "Shift", "Alt", "Win".
    static std::string_view Caption(ComboModifier modifier);

    // Every opening starts here: nothing captured, no box checked, the text empty.
    void Reset() { *this = CombinationDialog(); }

    // A key pressed in the text box (Windows virtual-key code). `modifierHeld`: Shift, Ctrl or
    // Alt is down; pressing one of those keys counts as held. Windows keys and keys with a
    // modifier held are swallowed (false); any other key is captured, a third one starting a
    // new pair.
    bool KeyDown(std::uint8_t virtualKey, bool modifierHeld);
    // A check box toggled; `checked` is its new state.
    void Toggle(ComboModifier modifier, bool checked);
    // "Clear": back to the initial state, the result forgotten too.
    void Clear() { Reset(); }
    // Confirm: the code "02" + modifier byte + first and second usage, and the shown text.
    CombinationResult Confirm() const;

    const std::string& Text() const { return text_; }  // `Edt_Assembly`
    bool Checked(ComboModifier modifier) const { return checked_[Index(modifier)]; }
    int KeyCount() const { return keyCount_; }                  // `DialogKeyCount`
    std::uint8_t FirstKeyUsage() const { return firstUsage_; }  // `FirstKeyUsage`
    std::uint8_t SecondKeyUsage() const { return secondUsage_; }
    const std::string& KeysText() const { return keysText_; }
    const std::string& ModifierText() const { return modifierText_; }
    // `ModifierByte` as Confirm computes it from the boxes: Ctrl 0x01, Shift 0x02, Alt 0x04,
    // Win 0x08.
    std::uint8_t ModifierByte() const;

  private:
    static std::size_t Index(ComboModifier m) { return static_cast<std::size_t>(m); }
    void RefreshControl();

    std::string text_;
    std::array<bool, 4> checked_{};
    int keyCount_ = 0;
    std::uint8_t firstUsage_ = 0;
    std::uint8_t secondUsage_ = 0;
    std::string keysText_;
    std::string modifierText_;
};

}  // namespace kelv::keys
