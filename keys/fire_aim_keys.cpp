/*
 * Holds the three fire keys' box texts and the AIM level, converts them to and from the fire and
 * AIM codes in a profile's key slots, and tells the view after each change. Box edits go through
 * RepeatChanged or DelayChanged and then Changed, which rewrites the edited profile's fire buttons
 * through SettingFireKey; the AIM bar goes through SetAimBar and SettingAIMKey. RefreshFireKey and
 * RefreshAIMKey run the other way, filling the boxes and the bar from the stored codes. The edited
 * profile is read from the page parameter on each call.
 */
#include "keys/fire_aim_keys.h"

#include <algorithm>
#include <utility>

#include "keys/naming.h"

namespace kelv::keys {
namespace {

// A box's whole text as a number, saturated far above every limit; nullopt unless it is all
// digits.
std::optional<int> Digits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min(value * 10 + (c - '0'), 1'000'000'000L);
    }
    return static_cast<int>(value);
}

// Leaving a box: empty becomes `empty`, a number above `max` becomes `max`.
std::string Bounded(const std::string& text, const char* empty, int max) {
    // Only an empty box gets the default, and only an all-digit number over max is cut: "20" with
    // max 15 gives "15". Text that is not all digits is returned unchanged.
    if (text.empty()) return empty;
    const auto value = Digits(text);
    return value && *value > max ? std::to_string(max) : text;
}

}  // namespace

FireAimKeys::FireAimKeys(config::PageContext& context) : context_(context) {}

const FireAimKeys::Boxes& FireAimKeys::Box(int fireKey) const {
    // Out-of-range keys are clamped to 1..3 here, so the getters always return some box;
    // MutableBox refuses them instead.
    return boxes_[static_cast<std::size_t>(std::clamp(fireKey, 1, kFireKeyCount) - 1)];
}

FireAimKeys::Boxes* FireAimKeys::MutableBox(int fireKey) {
    if (fireKey < 1 || fireKey > kFireKeyCount) return nullptr;
    return &boxes_[static_cast<std::size_t>(fireKey - 1)];
}

void FireAimKeys::ShowFire(int fireKey) {
    if (view_) view_->ShowFire(fireKey);
}

void FireAimKeys::ShowAim() {
    if (view_) view_->ShowAim();
}

std::optional<FireSettings> FireAimKeys::Fire(int fireKey) const {
    if (fireKey < 1 || fireKey > kFireKeyCount) return std::nullopt;
    const Boxes& box = Box(fireKey);
    const auto repeat = Digits(box.repeat);
    const auto delay = Digits(box.delay);
    if (!repeat || !delay) return std::nullopt;
    const FireSettings settings{*repeat, *delay, box.continueFlag};
    // A number the code has no room for forms no code.
    if (!FireCode(settings)) return std::nullopt;
    return settings;
}

void FireAimKeys::LoadFire(int fireKey, const FireSettings& settings) {
    Boxes* box = MutableBox(fireKey);
    if (!box) return;
    // Only the boxes and the view change; no code is written here, so loading during a refresh
    // does not feed back into the slots.
    box->repeat = std::to_string(settings.repeat);
    box->delay = std::to_string(settings.delay);
    box->continueFlag = settings.continueFlag;
    ShowFire(fireKey);
}

// Active-profile byte 0 gives profile 1, byte 1 gives 2, and byte 2 or any larger byte gives 3.
int FireAimKeys::EditedProfile() const {
    // The window shows any other byte as the Fixed page.
    return std::min<int>(context_.Image().PageParameter()[config::param::kActiveProfile], 2) + 1;
}

std::vector<int> FireAimKeys::FireButtons(int profile, int fireKey) const {
    std::vector<int> buttons;
    if (profile < 1 || profile > config::kProfileCount) return buttons;
    if (fireKey < 1 || fireKey > kFireKeyCount) return buttons;
    const config::ConfigImage& image = context_.Image();
    // When the key page shows this profile, its captions decide: a button counts when its caption
    // equals the fire key's name text. Otherwise each code is named and matched by the fire key it
    // names.
    if (captions_ && captions_->ShownProfile() == profile) {
        const std::string name = context_.Texts().Text(FireKeyNameKey(fireKey));
        for (int k = 1; k <= config::kKeySlotCount; ++k) {
            const auto code = ParseCodeText(image.ProfileCode(profile - 1, k - 1));
            // A macro may bear a fire key's name: only a fire code is rewritten.
            if (captions_->Caption(k) == name && code && (*code)[0] == code_class::kFire)
                buttons.push_back(k);
        }
        return buttons;
    }
    const NamingContext naming{context_.Texts(), image.PageParameter()[config::param::kFireKeyIds]};
    for (int k = 1; k <= config::kKeySlotCount; ++k) {
        const CodeName named = NameOfCode(image.ProfileCode(profile - 1, k - 1), naming);
        if (named.fire && named.fire->fireKey == fireKey) buttons.push_back(k);
    }
    return buttons;
}

std::vector<int> FireAimKeys::AimButtons(int profile) const {
    std::vector<int> buttons;
    if (profile < 1 || profile > config::kProfileCount) return buttons;
    for (int k = 1; k <= config::kKeySlotCount; ++k) {
        const auto code = ParseCodeText(context_.Image().ProfileCode(profile - 1, k - 1));
        if (code && (*code)[0] == code_class::kAim) buttons.push_back(k);
    }
    return buttons;
}

void FireAimKeys::RefreshFireKey() {
    const config::ConfigImage& image = context_.Image();
    const NamingContext naming{context_.Texts(), image.PageParameter()[config::param::kFireKeyIds]};
    const auto load = [&](int p) {
        for (int k = 1; k <= config::kKeySlotCount; ++k) {
            const CodeName named = NameOfCode(image.ProfileCode(p - 1, k - 1), naming);
            if (named.fire) LoadFire(named.fire->fireKey, named.fire->settings);
        }
    };
    // Profiles load in turn, so a later button overwrites an earlier one for the same fire key.
    // Loading the edited profile again at the end makes its own buttons win.
    for (int p = 1; p <= config::kProfileCount; ++p) load(p);
    load(EditedProfile());
}

void FireAimKeys::SetAimBar(int level, std::string text) {
    aimLevel_ = level;
    aimLit_ = level;
    aimText_ = std::move(text);
}

void FireAimKeys::RefreshAIMKey() {
    const int p = EditedProfile();
    const std::vector<int> buttons = AimButtons(p);
    if (buttons.empty()) {
        SetAimBar(1, "200");
    } else {
        // The last AIM button decides. AimButtons lists only codes that parsed, so code holds a
        // value. Level byte t gives level t+1 and text key 300+t; for example, byte 4 gives level
        // 5 and "Str304".
        const auto code = ParseCodeText(context_.Image().ProfileCode(p - 1, buttons.back() - 1));
        // 255 (and any other byte that is no level) counts as found and leaves the bar.
        const int t = (*code)[1];
        if (t < kAimLevelCount)
            SetAimBar(t + 1, context_.Texts().Text("Str" + std::to_string(300 + t)));
    }
    ShowAim();
}

int FireAimKeys::SettingFireKey() {
    const int p = EditedProfile();
    // Profile 3 is never written, so 0 is returned for it.
    if (p != 1 && p != 2) return 0;
    // The buttons are chosen before any is rewritten: a rewritten code may name differently.
    std::array<std::vector<int>, kFireKeyCount> carriers;
    for (int n = 1; n <= kFireKeyCount; ++n)
        carriers[static_cast<std::size_t>(n - 1)] = FireButtons(p, n);
    int written = 0;
    for (int n = 1; n <= kFireKeyCount; ++n) {
        const auto settings = Fire(n);
        if (!settings) continue;
        const std::string code = FormatCodeText(*FireCode(*settings));
        for (const int k : carriers[static_cast<std::size_t>(n - 1)]) {
            config::WriteKeySlot(context_, p, k, code);
            ++written;
        }
    }
    return written;
}

bool FireAimKeys::SettingAIMKey() {
    const int p = EditedProfile();
    int written = 0;
    // aimLevel_ stays empty until SetAimBar runs, so nothing is written before a level is set.
    if ((p == 1 || p == 2) && aimLevel_) {
        const std::string code = FormatCodeText(*AimCode(*aimLevel_));
        for (const int k : AimButtons(p)) {
            config::WriteKeySlot(context_, p, k, code);
            ++written;
        }
    }
    if (written > 0) return true;
    // During a device read a missing AIM button is not reported, and the bar is left as it is.
    if (context_.ReadingDevice()) return false;
    SetAimBar(1, "200");
    ShowAim();
    if (p == 1) context_.Notices().Message("Str105", "Str004");
    if (p == 2) context_.Notices().Message("Str105", "Str005");
    return false;
}

bool FireAimKeys::AIMDPIVlaue_OnClick(int step) {
    if (step < 1 || step > kAimLevelCount) return false;
    // Step n reads text key 299+n, the same key RefreshAIMKey uses for level byte n-1, so step 1
    // and byte 0 both show "Str300".
    SetAimBar(step, context_.Texts().Text("Str" + std::to_string(299 + step)));
    ShowAim();
    if (context_.ReadingDevice()) return false;
    return SettingAIMKey();
}

bool FireAimKeys::AcceptsKey(char32_t key) {
    return (key >= U'0' && key <= U'9') || key == U'\b';
}

void FireAimKeys::Changed(int fireKey) {
    ShowFire(fireKey);
    // Box edits write codes only while connected and not reading; ToggleContinue checks only the
    // read.
    if (context_.Connected() && !context_.ReadingDevice()) SettingFireKey();
}

void FireAimKeys::RepeatChanged(int fireKey, std::string_view text) {
    Boxes* box = MutableBox(fireKey);
    // An unchanged text returns early, so leaving a box whose text Bounded keeps as it is triggers
    // no write.
    if (!box || box->repeat == text) return;
    box->repeat = text;
    Changed(fireKey);
}

void FireAimKeys::DelayChanged(int fireKey, std::string_view text) {
    Boxes* box = MutableBox(fireKey);
    if (!box || box->delay == text) return;
    box->delay = text;
    Changed(fireKey);
}

void FireAimKeys::RepeatValue_OnClick(int fireKey) {
    if (const Boxes* box = MutableBox(fireKey))
        RepeatChanged(fireKey, Bounded(box->repeat, "1", kRepeatMax));
}

void FireAimKeys::DelayTimeValue_OnClick(int fireKey) {
    if (const Boxes* box = MutableBox(fireKey))
        DelayChanged(fireKey, Bounded(box->delay, "0", kDelayMax));
}

void FireAimKeys::ToggleContinue(int fireKey) {
    Boxes* box = MutableBox(fireKey);
    if (!box) return;
    box->continueFlag = !box->continueFlag;
    ShowFire(fireKey);
    if (!context_.ReadingDevice()) SettingFireKey();
}

}  // namespace kelv::keys
