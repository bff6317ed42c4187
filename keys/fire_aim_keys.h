// The fire keys' repeat, delay and continue settings and the AIM DPI level of the Advanced page,
// and their way into and out of the codes of the buttons that carry those keys. The settings
// live only in those codes: they are loaded from the profile being edited and written back into
// its buttons (WriteKeySlot) as they change. The profile being edited is the one of the page last
// shown among Main, Switch and Fixed (`ActiveProfile` in the page copy); Fixed is read-only.
// The key page's fire and AIM items take their codes from here, and naming a fire code loads
// into it. The window's view and kelvctl drive this class.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/page_context.h"
#include "keys/fire_aim.h"

namespace kelv::keys {

inline constexpr int kFireKeyCount = 3;
inline constexpr int kAimLevelCount = 12;
inline constexpr int kRepeatMax = 15;
inline constexpr int kDelayMax = 4094;

// Where the settings are drawn; called after they changed and before anything is sent.
class FireAimView {
  public:
    virtual ~FireAimView() = default;
    // Repeat and delay boxes and the continue flag of fire key 1..3.
    virtual void ShowFire(int fireKey) = 0;
    // The AIM DPI bar and its value text.
    virtual void ShowAim() = 0;
};

class FireAimKeys : public FireAimSettings {
  public:
    explicit FireAimKeys(config::PageContext& context);
    void SetView(FireAimView* view) { view_ = view; }
    // The key page whose captions pick the fire buttons. Without it, or for a profile it does
    // not show, the buttons are picked by the names of their codes, as a fresh page shows them.
    void SetCaptions(const KeyCaptions* captions) { captions_ = captions; }

    // FireAimSettings: the boxes as numbers (nullopt while they hold none that forms a code).
    std::optional<FireSettings> Fire(int fireKey) const override;
    std::optional<int> AimLevel() const override { return aimLevel_; }
    void LoadFire(int fireKey, const FireSettings& settings) override;

    // Profile 1..3 whose codes are meant.
    int EditedProfile() const;
    // Buttons 1..12 of profile 1..3 carrying fire key 1..3, or the AIM key, in button order.
    // A fire button is captioned with the fire key's name and holds a fire code.
    std::vector<int> FireButtons(int profile, int fireKey) const;
    std::vector<int> AimButtons(int profile) const;

    // `RefreshFireKey`: every fire code loads its settings into the fire key it is named as, in
    // the order of profiles and buttons; then the edited profile's own fire buttons do, so each
    // fire key shows its last button in that profile, else its last anywhere.
    void RefreshFireKey();
    // `RefreshAIMKey`: the level of the edited profile's last AIM button (one whose level byte is
    // no level leaves the bar as it is); level 1 when it has none.
    void RefreshAIMKey();
    // `SettingFireKey`: each fire key's settings into the codes of the edited profile's fire
    // buttons of that key (none on Fixed); a key whose boxes form no code is skipped. The number
    // of buttons written.
    int SettingFireKey();
    // `SettingAIMKey`: the AIM level into the edited profile's AIM buttons (none on Fixed). When
    // no button took it, and no read is in progress, the bar goes back to level 1 and, on Main
    // and Switch, the user is told to choose an AIM key there. False then.
    bool SettingAIMKey();
    // `AIMDPIVlaue_OnClick` on step 1..12. False when no button took the level.
    bool AIMDPIVlaue_OnClick(int step);

    // The six boxes take only digits and backspace (`Edt_Repeat1KeyPress`).
    static bool AcceptsKey(char32_t key);
    // `Edt_Repeat1Change`, `Edt_DelayTime1Change`: the box's new text; while the mouse is
    // connected and no read is in progress, the codes follow.
    void RepeatChanged(int fireKey, std::string_view text);
    void DelayChanged(int fireKey, std::string_view text);
    // `RepeatValue_OnClick`, `DelayTimeValue_OnClick`, leaving a box: empty becomes "1" / "0",
    // numbers above 15 / 4094 become those; a change is a change as above.
    void RepeatValue_OnClick(int fireKey);
    void DelayTimeValue_OnClick(int fireKey);
    // `lbl_Fire1ContinueClick`..3: the continue flag flips; unless a read is in progress the
    // codes follow.
    void ToggleContinue(int fireKey);

    const std::string& RepeatText(int fireKey) const { return Box(fireKey).repeat; }
    const std::string& DelayText(int fireKey) const { return Box(fireKey).delay; }
    bool Continue(int fireKey) const { return Box(fireKey).continueFlag; }
    // The AIM bar: steps 1..AimLitSteps lit; its value text.
    int AimLitSteps() const { return aimLit_; }
    const std::string& AimValueText() const { return aimText_; }

  private:
    struct Boxes {
        std::string repeat = "2";
        std::string delay = "16";
        bool continueFlag = false;
    };
    const Boxes& Box(int fireKey) const;
    Boxes* MutableBox(int fireKey);
    void Changed(int fireKey);
    void ShowFire(int fireKey);
    void ShowAim();
    void SetAimBar(int level, std::string text);

    config::PageContext& context_;
    FireAimView* view_ = nullptr;
    const KeyCaptions* captions_ = nullptr;
    std::array<Boxes, kFireKeyCount> boxes_;
    std::optional<int> aimLevel_;
    int aimLit_ = 1;
    std::string aimText_;
};

}  // namespace kelv::keys
