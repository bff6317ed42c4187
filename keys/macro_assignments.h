// Keeping the buttons that run macros on their macros while the macro library changes. A
// button's code holds its macro's start address, not its name, so deleting a packed macro or
// changing the length of one moves every later macro. Two rules keep the codes in step:
// - by name, for the profile whose captions are shown: a macro button whose caption names a
//   listed macro is pointed at the last macro of that name, and gets its fallback function
//   when none is left (around deletes and packed clears, and before a save);
// - by address, for every other macro button of the three profiles: it follows the macro it
//   ran to wherever that macro now starts, and gets the fallback when that macro is gone.
// Only buttons that hold macro codes are touched: a "Middle Key" button stays one even when a
// macro is named "Middle Key", and empty names match nothing.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/page_context.h"
#include "keys/button_editor.h"

namespace kelv::keys {

// What button k (1..12) gets when its macro no longer exists: the function's name as its menu
// item shows it (button 8: "Win+D") and its code text.
struct FallbackFunction {
    std::string caption;
    std::string code;
    friend bool operator==(const FallbackFunction&, const FallbackFunction&) = default;
};
FallbackFunction FallbackOf(int k, const res::StringTable& texts);

class MacroAssignments {
  public:
    // Where the macro of a slot before a change is after it; nullopt when it was deleted.
    using SlotMap = std::function<std::optional<int>(int slotBefore)>;
    static std::optional<int> SameSlot(int slot) { return slot; }

    MacroAssignments(config::PageContext& context, ButtonEditor& editor);

    // Around one change of the library. `byName` marks the shown profile's buttons by name
    // first (the delete of a macro and the clear of a packed one). `send`: the slots that
    // change go to the mouse at once; otherwise only into the page copy, which the macro save
    // writes whole.
    void BeforeChange(bool byName);
    void AfterChange(const SlotMap& slotAfter, bool send);

    // The steps of the name rule. `InitKeysParameters` marks, for each button whose caption
    // names a listed macro, profile 1's slot when its macro bears that name, else profile 2's;
    // `RefreshKeysParameters` points each marked slot at the last macro of the caption's name,
    // or gives it the fallback function, and writes it (WriteKeySlot).
    void InitKeysParameters();
    void RefreshKeysParameters();
    bool Marked(int profile, int k) const;  // profile 1..2, k 1..12
    // Before a save: the macro buttons of the shown profile 1 or 2 point at the last macro
    // their caption names, in the page copy only (the save writes the section next).
    void RefreshMacroAddr();

  private:
    std::string NameOf(int p, int k) const;  // the caption the code of (p, k) would get
    bool IsMacroCode(int p, int k) const;
    void Store(int p, int k, const std::string& code, bool send);

    config::PageContext& context_;
    ButtonEditor& editor_;
    std::array<bool, 2 * kButtonCount> marks_{};
    std::set<std::pair<int, int>> byName_;  // (profile, button) set by the name rule
    std::vector<macros::MacroEntry> before_;
    bool active_ = false;
};

}  // namespace kelv::keys
