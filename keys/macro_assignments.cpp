/*
 * Keeps button codes that run macros pointing at the right macro while the macro store changes.
 * Each change is wrapped in BeforeChange and AfterChange. BeforeChange takes a snapshot of the
 * store's entries and, when asked, marks the shown profile's buttons by caption through
 * InitKeysParameters. AfterChange first rewrites the marked slots by name through
 * RefreshKeysParameters. It then follows every other macro code from its old address, to its old
 * slot, through the caller's SlotMap, to the new slot's current code or to the button's fallback.
 * byName_ keeps slots set by the name rule out of the address pass, and active_ makes AfterChange
 * do nothing unless a BeforeChange with a layout came first.
 */
#include "keys/macro_assignments.h"

#include <algorithm>
#include <map>

#include "config/macro_directory.h"
#include "keys/catalogue.h"
#include "keys/naming.h"

namespace kelv::keys {
namespace {

// The menu item each button falls back to; button 8 has no item of its own.
constexpr std::string_view kFallbackItems[kButtonCount] = {
    "Key_Left", "Key_B4", "Key_CPII",   "Key_WWWHome", "Key_Right",     "Key_B5",
    "Key_CPID", "",       "Key_Middle", "Key_CPI",     "Key_LEDSwitch", "Key_LEDSwitch"};
// A menu item that no catalogue entry names, such as button 8's empty one, makes FallbackOf use
// this caption and code pair.
constexpr std::string_view kDesktopCaption = "Win+D";
constexpr std::string_view kDesktopCode = "02080700";

// Linear search that returns the first entry whose item matches; nullptr when none does.
const CatalogueEntry* EntryOfItem(std::string_view item) {
    for (const CatalogueEntry& e : Catalogue())
        if (e.item == item) return &e;
    return nullptr;
}

// Profile-major index into marks_, valid only for profiles 1 and 2: (1, 1) gives 0 and (2, 3)
// gives 1*12 + 2 = 14.
std::size_t MarkIndex(int p, int k) {
    return static_cast<std::size_t>((p - 1) * kButtonCount + (k - 1));
}

// Without a macro layout there are no macro addresses to keep in step, so BeforeChange,
// AfterChange and RefreshMacroAddr return early.
bool HasLayout(const macros::MacroStore& store) {
    return store.Layout() != macros::MacroLayout::kNone;
}

}  // namespace

FallbackFunction FallbackOf(int k, const res::StringTable& texts) {
    // A button number out of range gets an empty caption and an empty code.
    if (k < 1 || k > kButtonCount) return {};
    const CatalogueEntry* entry = EntryOfItem(kFallbackItems[k - 1]);
    if (!entry) return {std::string(kDesktopCaption), std::string(kDesktopCode)};
    return {texts.Text(entry->nameKey), std::string(entry->codeText)};
}

MacroAssignments::MacroAssignments(config::PageContext& context, ButtonEditor& editor)
    : context_(context), editor_(editor) {}

// A directory is built from the store on every call, so after a change the name reflects the store
// as it is now; any fire settings the naming returns are dropped.
std::string MacroAssignments::NameOf(int p, int k) const {
    const auto directory = config::MacroDirectoryOf(context_.Store());
    const NamingContext naming{context_.Texts(),
                               context_.Image().PageParameter()[config::param::kFireKeyIds],
                               directory.get()};
    return NameOfCode(context_.Image().ProfileCode(p - 1, k - 1), naming).name;
}

// A code text that does not parse counts as no macro code, so such slots are never rewritten.
bool MacroAssignments::IsMacroCode(int p, int k) const {
    const auto code = ParseCodeText(context_.Image().ProfileCode(p - 1, k - 1));
    return code && (*code)[0] == code_class::kMacro;
}

// With `send` the slot goes out through WriteKeySlot; otherwise the parsed bytes go into the page
// copy only, and a code text that does not parse is not stored.
void MacroAssignments::Store(int p, int k, const std::string& code, bool send) {
    if (send) {
        config::WriteKeySlot(context_, p, k, code);
    } else if (const auto bytes = ParseCodeText(code)) {
        context_.Image().SetKeySlot(p - 1, k - 1, *bytes);
    }
}

bool MacroAssignments::Marked(int profile, int k) const {
    // Out-of-range arguments answer false instead of indexing outside marks_.
    if (profile < 1 || profile > 2 || k < 1 || k > kButtonCount) return false;
    return marks_[MarkIndex(profile, k)];
}

void MacroAssignments::InitKeysParameters() {
    // Old marks are cleared first, so a change that skips the name rule leaves nothing marked.
    marks_.fill(false);
    if (!HasLayout(context_.Store())) return;
    const std::vector<std::string> names = context_.Store().Names();
    for (int k = 1; k <= kButtonCount; ++k) {
        const std::string& caption = editor_.Caption(k);
        if (caption.empty() || std::find(names.begin(), names.end(), caption) == names.end())
            continue;
        // At most one profile is marked per button: if both profiles run the macro the caption
        // names, only profile 1's slot is marked.
        for (int p = 1; p <= 2; ++p) {
            if (IsMacroCode(p, k) && NameOf(p, k) == caption) {
                marks_[MarkIndex(p, k)] = true;
                break;
            }
        }
    }
}

// Every marked slot is unmarked and written with WriteKeySlot even when its code is unchanged, and
// it is added to byName_ so the address pass in AfterChange leaves it alone.
void MacroAssignments::RefreshKeysParameters() {
    const macros::MacroStore& store = context_.Store();
    const std::vector<macros::MacroEntry> entries = store.Entries();
    for (int k = 1; k <= kButtonCount; ++k) {
        for (int p = 1; p <= 2; ++p) {
            if (!marks_[MarkIndex(p, k)]) continue;
            marks_[MarkIndex(p, k)] = false;
            const std::string caption = editor_.Caption(k);
            std::optional<int> slot;
            // The last match wins: with two macros of the caption's name in slots 2 and 5, slot 5
            // is used.
            for (const macros::MacroEntry& e : entries)
                if (e.name == caption) slot = e.slot;
            std::string code;
            if (slot) {
                code = FormatCodeText(store.MacroCode(*slot));
            } else {
                // No macro bears the name any more, so the caption changes too, and the button
                // shows what it now runs.
                FallbackFunction fallback = FallbackOf(k, context_.Texts());
                editor_.SetCaption(k, std::move(fallback.caption));
                code = std::move(fallback.code);
            }
            config::WriteKeySlot(context_, p, k, code);
            byName_.insert({p, k});
        }
    }
}

void MacroAssignments::RefreshMacroAddr() {
    // Only profiles 1 and 2 are handled, and only in the page copy; a button whose caption names
    // no listed macro keeps its code.
    const int p = editor_.ShownProfile();
    if ((p != 1 && p != 2) || !HasLayout(context_.Store())) return;
    const macros::MacroStore& store = context_.Store();
    const std::vector<macros::MacroEntry> entries = store.Entries();
    for (int k = 1; k <= kButtonCount; ++k) {
        const std::string& caption = editor_.Caption(k);
        if (caption.empty() || !IsMacroCode(p, k)) continue;
        std::optional<int> slot;
        for (const macros::MacroEntry& e : entries)
            if (e.name == caption) slot = e.slot;
        if (slot) context_.Image().SetKeySlot(p - 1, k - 1, store.MacroCode(*slot));
    }
}

void MacroAssignments::BeforeChange(bool byName) {
    // byName_ and the marks are reset so each change starts fresh, and the entries are copied
    // before the store changes because AfterChange needs the old addresses.
    byName_.clear();
    marks_.fill(false);
    active_ = HasLayout(context_.Store());
    if (!active_) return;
    before_ = context_.Store().Entries();
    if (byName) InitKeysParameters();
}

void MacroAssignments::AfterChange(const SlotMap& slotAfter, bool send) {
    // active_ is cleared here, so a second AfterChange without a new BeforeChange does nothing.
    if (!active_ || !HasLayout(context_.Store())) return;
    active_ = false;
    RefreshKeysParameters();
    const macros::MacroStore& store = context_.Store();
    std::map<std::uint16_t, int> slotAt;
    // The codes still hold the addresses from before the change, so they are looked up in the
    // snapshot and not in the store.
    for (const macros::MacroEntry& e : before_) slotAt[e.address] = e.slot;
    const int shown = editor_.ShownProfile();
    std::set<int> fellBack;  // buttons of the shown profile given their fallback here
    for (int p = 1; p <= config::kProfileCount; ++p) {
        for (int k = 1; k <= kButtonCount; ++k) {
            if (byName_.count({p, k}) || !IsMacroCode(p, k)) continue;
            // IsMacroCode has just parsed this code, so the optional holds a value.
            const auto old = *ParseCodeText(context_.Image().ProfileCode(p - 1, k - 1));
            const auto it = slotAt.find(MacroAddressOf(old));
            // A code that ran no macro before the change is left as it is.
            if (it == slotAt.end()) continue;
            // With AfterDeleting(2), a button that ran slot 4 takes slot 3's current code, and one
            // that ran slot 2 gets nullopt and its fallback.
            const std::optional<int> now = slotAfter(it->second);
            std::string code;
            if (now && store.InUse(*now)) {
                code = FormatCodeText(store.MacroCode(*now));
            } else {
                code = FallbackOf(k, context_.Texts()).code;
                if (p == shown) fellBack.insert(k);
            }
            // Only codes that differ are stored, so buttons whose macro did not move cause no
            // write.
            if (code != FormatCodeText(old)) Store(p, k, code, send);
        }
    }
    byName_.clear();
    // The captions of the shown profile name their buttons' macros as they are now.
    if (shown < 1 || shown > config::kProfileCount) return;
    // Fallen-back buttons take their fallback caption; every other macro button is renamed from
    // its code, which carries a rename into the captions.
    for (int k = 1; k <= kButtonCount; ++k) {
        if (fellBack.count(k)) {
            editor_.SetCaption(k, FallbackOf(k, context_.Texts()).caption);
        } else if (IsMacroCode(shown, k)) {
            editor_.SetCaption(k, NameOf(shown, k));
        }
    }
}

}  // namespace kelv::keys
