// The Breathing Light page: the lighting mode the mouse's LED type offers, the fall time and the
// seven lighting colours. Each click goes to the mouse at once as a parameter piece; the page copy
// follows when the pages are written back (WriteBack), except for the fall time's second byte,
// which the click writes into it too. This class holds the page's state: the window's view only
// shows it, and kelvctl and the soak drive the same class.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "config/page_context.h"

namespace kelv::settings {

inline constexpr int kFallStepCount = 10;
inline constexpr int kLedModeMax = 5;  // modes 1..5 have labels

// Whether type `type` offers mode 0 (off) .. 5: RGB all, Sync off, 1 and 2, NT all but 4.
bool LedModeOffered(config::LedType type, int mode);
// The modes offered, off first.
std::vector<int> LedModesOffered(config::LedType type);

class BreathingPageView {
  public:
    virtual ~BreathingPageView() = default;
    // Mode labels shown and selected, fall-time steps lit and enabled, the colours.
    virtual void ShowLighting() = 0;
};

class BreathingPage {
  public:
    explicit BreathingPage(config::PageContext& context);
    void SetView(BreathingPageView* view) { view_ = view; }

    // The LED, fall-time and colour steps of RefreshUI: the page shows the page copy.
    void Refresh();
    // `DeviceLost`: the LED type is no longer known, and the mode is then left as it is when
    // the pages are written back.
    void ForgetMouse();
    // The lighting steps of UIToDataBuf: mode, fall time and colours into the page copy `p`.
    void WriteBack(config::ParameterSection& p) const;

    // `RGBMode_OnClick` for `lbl_Off` (0) and `lbl_LED1`..`lbl_LED5`. False, and nothing
    // changed, for a mode the LED type does not offer or while no type is known.
    bool RGBMode_OnClick(int mode);
    // `FallTime_OnClick` on step 1..10; false while the lighting is off (the steps are disabled).
    bool FallTime_OnClick(int step);
    // `lbl_Col1Click`..`lbl_Col7Click`: the colour dialog for colour 1..7. False while the
    // colours are hidden or when the dialog is cancelled.
    bool LedColour_OnClick(int colour);

    // `LedType` of the last refresh; none after the mouse was lost.
    std::optional<config::LedType> LedType() const { return ledType_; }
    // The selected mode (0 off, 1..5); none when the type lacks the mode shown.
    std::optional<int> SelectedMode() const { return selected_; }
    int FallStep() const { return fallStep_; }
    // The fall-time steps answer only while the lighting is on.
    bool FallStepsEnabled() const { return fallEnabled_; }
    // The lighting colours are shown for RGB and NT, hidden for Sync.
    bool ColoursShown() const { return coloursShown_; }
    // Colour 1..7 as the page copy takes it back (the stored bytes; intensities 0..15 once
    // picked).
    config::Rgb Colour(int colour) const;
    // What its swatch shows: as picked, or from the stored bytes.
    config::Rgb Swatch(int colour) const;

  private:
    void Show();

    config::PageContext& context_;
    BreathingPageView* view_ = nullptr;
    std::optional<config::LedType> ledType_;
    std::optional<int> selected_;
    int fallStep_ = 1;
    bool fallEnabled_ = true;
    bool coloursShown_ = true;
    std::array<config::Rgb, config::kLedColourCount> colours_{};
    std::array<config::Rgb, config::kLedColourCount> swatches_{};
};

}  // namespace kelv::settings
