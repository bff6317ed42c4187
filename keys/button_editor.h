// The button editor of the Main, Switch and Fixed pages: which profile is shown, the twelve
// captions and which of them can be clicked, the selected button, the rules of every
// assignment (the left-button rule, the switch-key mirroring, the read-only profile 3) and the
// placement of its menus. Effects leave through the page context: the page copy and the
// mouse's slot with WriteKeySlot. The window's key page and kelvctl both drive this class.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "config/page_context.h"
#include "keys/combination.h"
#include "keys/fire_aim.h"

namespace kelv::keys {

inline constexpr int kButtonCount = 12;

// What an edit came to. Only Stored changes anything.
enum class EditResult {
    Stored,       // page copy changed; the slot sent unless a read is in progress
    LeftKeyKept,  // it would leave no button showing the left-button name
    ReadOnly,     // profile 3, or no profile page shown
    Locked,       // the selected caption cannot be clicked on this profile
    NoCode,       // no code can be formed (fire settings without a number, no macro address)
    NotOffered,   // not on the menu now: unknown item, `Key_Profile` greyed, no such macro row,
                  // a combination not confirmed
};

// The category items of `Pnl_Main` (and `Key_Fire`) by Tag, with the submenu each opens.
struct MenuCategory {
    std::string_view item;     // "Key_Standard", ...
    int tag;                   // 1..7
    std::string_view submenu;  // "Pnl_MseKey", ..., "LB_Name"
    std::string_view parent;   // the panel holding the item
};
std::span<const MenuCategory> MenuCategories();
const MenuCategory* FindMenuCategory(std::string_view item);

// Rectangles in window coordinates.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};
inline constexpr int kWindowRight = 800;
inline constexpr int kWindowBottom = 600;

// Top-left of `Pnl_Main` opened from a caption: at the caption's centre, turned left or up by
// its own size where it would reach the window's right or bottom edge.
struct MenuPoint {
    int x = 0, y = 0;
    friend bool operator==(const MenuPoint&, const MenuPoint&) = default;
};
MenuPoint PlaceMainMenu(const Rect& caption, int menuW, int menuH);
// Top-left of submenu S (size sw x sh) opened from item I (panel coordinates: itemTop, itemLeft,
// itemW, itemH) of parent panel P. It opens left of P when `Pnl_Main` with the widths of the
// three cascading panels reaches the right edge (`cascadeRight` = Pnl_Main left + the three
// widths), and is bottom-aligned with I where it would reach the bottom edge.
MenuPoint PlaceSubmenu(const Rect& parent, const Rect& item, int sw, int sh, int cascadeRight);

class ButtonEditor : public KeyCaptions {
  public:
    ButtonEditor(config::PageContext& context, FireAimSettings& fireAim);

    // `RefreshProfile1Keys`..`RefreshProfile3Keys`: the captions of profile 1..3, named in the
    // language in force (fire codes load their settings), and the locks; that profile is then
    // the one edited. Other values are ignored.
    void ShowProfile(int profile);
    // A page without the captions became current: nothing is edited until a profile is shown.
    void LeaveProfiles() { profile_ = 0; }
    int Profile() const { return profile_; }  // 1..3; 0 none
    // The profile the captions were last shown for (1..3; 0 before any), also while another
    // page is current: the macro upkeep compares macro names with these captions.
    int ShownProfile() const override { return shown_; }
    // Language switch: captions that are some language's string take the text of the same key
    // in the language in force. `keyOf` finds the key of a text ("" for none).
    void TranslateCaptions(const std::function<std::string(std::string_view)>& keyOf);

    const std::array<std::string, kButtonCount>& Captions() const { return captions_; }
    const std::string& Caption(int k) const override;  // k = 1..12
    bool Enabled(int k) const;                         // the caption can be clicked
    // The macro upkeep renames a caption when its button's macro moves, goes or is renamed.
    void SetCaption(int k, std::string name);

    // `ShowPnlMain_OnClick` on caption k: `SelectedKey` := k. False (nothing changes) for a
    // number outside 1..12, a locked caption or a profile that is not edited.
    bool Select(int k);
    int SelectedKey() const { return selected_; }  // 0 before the first selection

    bool ProfileKeyAllowed() const { return profileKeyAllowed_; }
    void SetProfileKeyAllowed(bool allowed) { profileKeyAllowed_ = allowed; }

    // The submenu a category item opens now: its panel, "" when none (the macro list while no
    // macro exists, an unknown item).
    std::string_view SubmenuOf(std::string_view categoryItem) const;

    // `KeyStatusOnClick`: the catalogue function of menu item Tag `tag` for the selected button.
    EditResult AssignFunction(int tag);
    // An exact code text, named as a stored code is, under the same rules as a menu function.
    EditResult AssignCode(std::string_view code);
    // `Key_AssemblyClick` step 2: whether the combination dialog may open for the selected
    // button (not the last one showing the left-button name).
    bool MayTakeCombination() const { return !LastLeftKey(selected_); }
    // `ApplyCombination`: the dialog's result into the selected button of the edited profile,
    // as they are when Confirm is clicked.
    EditResult ApplyCombination(const CombinationResult& result);
    // `LB_NameClick`: the macro in row `row` (0-based) of the macro name list.
    EditResult AssignMacro(int row);

  private:
    std::string Text(std::string_view key) const { return context_.Texts().Text(key); }
    bool LastLeftKey(int k) const;
    bool AnyLeftKey() const;
    // Why the selected button of the edited profile cannot change now; Stored when it can.
    EditResult CheckEditable() const;
    EditResult Assign(const std::string& name, const std::string& code);
    void Write(int p, int k, const std::string& code);

    config::PageContext& context_;
    FireAimSettings& fireAim_;
    std::array<std::string, kButtonCount> captions_;
    std::array<bool, kButtonCount> enabled_{};
    int profile_ = 0;
    int shown_ = 0;
    int selected_ = 0;
    bool profileKeyAllowed_ = false;
};

}  // namespace kelv::keys
