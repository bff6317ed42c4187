/*
 * Keeps the twelve captions, their locks, the edited profile and the selected button, and applies
 * the assignment rules before anything is written. ShowProfile must run first: until it does, and
 * after LeaveProfiles, profile_ is 0 and every edit is refused. Each Assign* entry point checks
 * CheckEditable, forms a code text and then changes one caption. Write then stores that code
 * through config::WriteKeySlot. The menu placement functions are free functions on window
 * coordinates and use no editor state.
 */
#include "keys/button_editor.h"

#include <algorithm>

#include "config/macro_directory.h"
#include "keys/catalogue.h"
#include "keys/naming.h"

namespace kelv::keys {
namespace {

// Text keys, looked up through Text in the language in force, so the comparisons with captions
// follow the current language.
constexpr std::string_view kLeftName = "Str210";
constexpr std::string_view kSwitchName = "Str242";
constexpr std::string_view kResetName = "Str245";
// The menu Tag whose function is offered only while profileKeyAllowed_ is set.
constexpr int kProfileTag = 1002;

// Tags run 1..7 in order; only Key_Fire sits in Pnl_Special, the others in Pnl_Main.
constexpr MenuCategory kCategories[] = {
    {"Key_Standard", 1, "Pnl_MseKey", "Pnl_Main"}, {"Key_Special", 2, "Pnl_Special", "Pnl_Main"},
    {"Key_Media", 3, "Pnl_Media", "Pnl_Main"},     {"Key_WWW", 4, "Pnl_WWW", "Pnl_Main"},
    {"Key_Fire", 5, "Pnl_FireKey", "Pnl_Special"}, {"Key_MyPC", 6, "Pnl_MyPC", "Pnl_Main"},
    {"Key_Macro", 7, "LB_Name", "Pnl_Main"},
};

// Maps a 1-based button number to its array index; callers check 1..12 first, directly or through
// CheckEditable.
std::size_t At(int k) {
    return static_cast<std::size_t>(k - 1);
}

}  // namespace

std::span<const MenuCategory> MenuCategories() {
    return kCategories;
}

const MenuCategory* FindMenuCategory(std::string_view item) {
    for (const MenuCategory& c : kCategories)
        if (c.item == item) return &c;
    return nullptr;
}

// Caption {700,100,50,20} with a 120x200 menu: the centre gives (725,110); 700+50+120 = 870
// reaches 800, so x becomes 605; 100+20+200 = 320 stays under 600, so y stays 110.
MenuPoint PlaceMainMenu(const Rect& caption, int menuW, int menuH) {
    MenuPoint p{caption.x + caption.w / 2, caption.y + caption.h / 2};
    if (caption.x + caption.w + menuW >= kWindowRight) p.x -= menuW;
    if (caption.y + caption.h + menuH >= kWindowBottom) p.y -= menuH;
    return p;
}

// Parent at (300,50), item {0,40,100,20}, submenu 150x100: x = 300+0+100 = 400 while cascadeRight
// < 800, else 300-150 = 150; the item's bottom is 110, and 110+100 < 600, so y = 90.
MenuPoint PlaceSubmenu(const Rect& parent, const Rect& item, int sw, int sh, int cascadeRight) {
    MenuPoint p;
    p.x = cascadeRight >= kWindowRight ? parent.x - sw : parent.x + item.x + item.w;
    const int itemBottom = parent.y + item.y + item.h;
    p.y = itemBottom + sh >= kWindowBottom ? itemBottom - sh : parent.y + item.y;
    return p;
}

ButtonEditor::ButtonEditor(config::PageContext& context, FireAimSettings& fireAim)
    : context_(context), fireAim_(fireAim) {}

const std::string& ButtonEditor::Caption(int k) const {
    static const std::string kNone;
    return k >= 1 && k <= kButtonCount ? captions_[At(k)] : kNone;
}

bool ButtonEditor::Enabled(int k) const {
    return k >= 1 && k <= kButtonCount && enabled_[At(k)];
}

void ButtonEditor::SetCaption(int k, std::string name) {
    if (k >= 1 && k <= kButtonCount) captions_[At(k)] = std::move(name);
}

// Reads the profile's twelve codes from the page copy and names them; a fire code also hands its
// settings to fireAim_. The locks follow from the names: in profile 1 the reset caption is locked,
// in profile 2 the switch and reset captions are locked, and in profile 3 every caption is locked.
void ButtonEditor::ShowProfile(int profile) {
    if (profile < 1 || profile > config::kProfileCount) return;
    config::ConfigImage& image = context_.Image();
    const auto directory = config::MacroDirectoryOf(context_.Store());
    const NamingContext naming{context_.Texts(), image.PageParameter()[config::param::kFireKeyIds],
                               directory.get()};
    for (int k = 1; k <= kButtonCount; ++k) {
        // ProfileCode takes 0-based profile and button indexes.
        CodeName named = NameOfCode(image.ProfileCode(profile - 1, k - 1), naming);
        if (named.fire) fireAim_.LoadFire(named.fire->fireKey, named.fire->settings);
        captions_[At(k)] = std::move(named.name);
    }
    const std::string reset = Text(kResetName);
    const std::string switchName = Text(kSwitchName);
    for (int k = 1; k <= kButtonCount; ++k) {
        const std::string& name = captions_[At(k)];
        bool locked = profile == 3;
        if (profile == 1) locked = name == reset;
        if (profile == 2) locked = name == switchName || name == reset;
        enabled_[At(k)] = !locked;
    }
    profile_ = profile;
    shown_ = profile;
}

// Empty captions, and those for which keyOf finds no key (a macro name, for one), keep their text.
void ButtonEditor::TranslateCaptions(const std::function<std::string(std::string_view)>& keyOf) {
    for (std::string& caption : captions_) {
        if (caption.empty()) continue;
        const std::string key = keyOf(caption);
        if (!key.empty()) caption = Text(key);
    }
}

// Since every caption of profile 3 is locked, this is always false there.
bool ButtonEditor::Select(int k) {
    if (profile_ == 0 || !Enabled(k)) return false;
    selected_ = k;
    return true;
}

std::string_view ButtonEditor::SubmenuOf(std::string_view categoryItem) const {
    const MenuCategory* category = FindMenuCategory(categoryItem);
    if (!category) return {};
    // The macro list opens nothing while the store holds no macro.
    if (category->submenu == "LB_Name" && context_.Store().MacroCount() == 0) return {};
    return category->submenu;
}

bool ButtonEditor::AnyLeftKey() const {
    const std::string left = Text(kLeftName);
    return std::find(captions_.begin(), captions_.end(), left) != captions_.end();
}

// True only if k shows the left-button name and no other button does; with two such buttons, it is
// false for both.
bool ButtonEditor::LastLeftKey(int k) const {
    if (k < 1 || k > kButtonCount) return false;
    const std::string left = Text(kLeftName);
    return captions_[At(k)] == left && std::count(captions_.begin(), captions_.end(), left) == 1;
}

// The profile is checked first, so profile 3 answers ReadOnly whatever the selection. selected_ is
// not cleared by ShowProfile, so the current profile's lock applies to it.
EditResult ButtonEditor::CheckEditable() const {
    if (profile_ != 1 && profile_ != 2) return EditResult::ReadOnly;
    if (selected_ < 1 || selected_ > kButtonCount) return EditResult::NotOffered;
    if (!enabled_[At(selected_)]) return EditResult::Locked;
    return EditResult::Stored;
}

void ButtonEditor::Write(int p, int k, const std::string& code) {
    config::WriteKeySlot(context_, p, k, code);
}

// The new caption is put in place first so that AnyLeftKey sees the result of the change. If no
// button would still show the left-button name, this button shows it and nothing is written.
EditResult ButtonEditor::Assign(const std::string& name, const std::string& code) {
    const int k = selected_;  // pumped events during the writes may select another caption
    const int profile = profile_;
    const std::string old = captions_[At(k)];
    captions_[At(k)] = name;
    if (!AnyLeftKey()) {
        captions_[At(k)] = Text(kLeftName);
        return EditResult::LeftKeyKept;
    }
    // A code that does not parse restores the old caption; nothing is written.
    if (!ParseCodeText(code)) {
        captions_[At(k)] = old;
        return EditResult::NoCode;
    }
    Write(profile, k, code);
    if (profile == 1) {
        // The button that switches to profile 2 keeps its function in all three profiles, and
        // taking the function away takes it from all three.
        const std::string switchName = Text(kSwitchName);
        if (name == switchName || old == switchName) {
            Write(2, k, code);
            Write(3, k, code);
        }
    }
    return EditResult::Stored;
}

// Tags kFire1..kFire1+2 need that fire number's settings and kAim needs an aim level, or NoCode is
// returned. For tag kFire1+1, only fire[1] is filled and the other entries stay default.
EditResult ButtonEditor::AssignFunction(int tag) {
    if (const EditResult why = CheckEditable(); why != EditResult::Stored) return why;
    const CatalogueEntry* entry = FindCatalogueEntry(tag);
    if (!entry || (tag == kProfileTag && !profileKeyAllowed_)) return EditResult::NotOffered;
    std::array<FireSettings, 3> fire{};
    for (int n = 1; n <= 3; ++n) {
        if (tag != tag::kFire1 + n - 1) continue;
        const auto settings = fireAim_.Fire(n);
        if (!settings) return EditResult::NoCode;
        fire[static_cast<std::size_t>(n - 1)] = *settings;
    }
    int aimLevel = 0;
    if (tag == tag::kAim) {
        const auto level = fireAim_.AimLevel();
        if (!level) return EditResult::NoCode;
        aimLevel = *level;
    }
    // The caption is the catalogue entry's name in the language in force.
    return Assign(Text(entry->nameKey), CodeForMenuTag(tag, fire, aimLevel));
}

// The code is parsed and printed again with FormatCodeText, so the profile-key comparison and the
// write use the formatted text, not the text as typed.
EditResult ButtonEditor::AssignCode(std::string_view code) {
    if (const EditResult why = CheckEditable(); why != EditResult::Stored) return why;
    const auto bytes = ParseCodeText(code);
    if (!bytes) return EditResult::NoCode;
    const std::string text = FormatCodeText(*bytes);
    if (text == "07000000" && !profileKeyAllowed_) return EditResult::NotOffered;
    const auto directory = config::MacroDirectoryOf(context_.Store());
    const NamingContext naming{context_.Texts(),
                               context_.Image().PageParameter()[config::param::kFireKeyIds],
                               directory.get()};
    // Named the same way ShowProfile names a stored code.
    return Assign(NameOfCode(text, naming).name, text);
}

// Unlike Assign, the left-button rule is checked beforehand with LastLeftKey, the result's text
// becomes the caption, and nothing is mirrored into profiles 2 and 3.
EditResult ButtonEditor::ApplyCombination(const CombinationResult& result) {
    if (!result.ready) return EditResult::NotOffered;
    // The dialog is not modal: the page, the selection and the captions may have changed since
    // it opened, so the rules are checked again for what is current now.
    if (const EditResult why = CheckEditable(); why != EditResult::Stored) return why;
    if (LastLeftKey(selected_)) return EditResult::LeftKeyKept;
    if (!ParseCodeText(result.code)) return EditResult::NoCode;
    captions_[At(selected_)] = result.text;
    Write(profile_, selected_, result.code);
    return EditResult::Stored;
}

EditResult ButtonEditor::AssignMacro(int row) {
    if (const EditResult why = CheckEditable(); why != EditResult::Stored) return why;
    if (LastLeftKey(selected_)) return EditResult::LeftKeyKept;
    const macros::MacroStore& store = context_.Store();
    const std::vector<macros::MacroEntry> entries = store.Entries();
    // The row is checked before the layouts, so a row that does not exist reports NotOffered even
    // without a mouse.
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size()) return EditResult::NotOffered;
    // Without an identified mouse there is no address to point at.
    if (context_.Layout() == device::Layout::None || store.Layout() == macros::MacroLayout::kNone) {
        return EditResult::NoCode;
    }
    const macros::MacroEntry& entry = entries[static_cast<std::size_t>(row)];
    captions_[At(selected_)] = entry.name;
    // The caption is the macro's stored name, and the code is formed from the entry's address.
    Write(profile_, selected_, FormatCodeText(macros::MacroCodeForAddress(entry.address)));
    return EditResult::Stored;
}

}  // namespace kelv::keys
