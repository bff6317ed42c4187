// The Advanced page's own settings of the mouse: up to eight DPI levels with their values,
// indicator colours and current level, and the report rate, whose increase needs the mouse to
// restart. Each click goes to the mouse at once as a parameter piece; the page copy follows when
// the pages are written back (WriteBack), except for the report rate, which the click writes into
// it too. This class holds the page's state: the window's view only shows it, and kelvctl and the
// soak drive the same class; the fire and AIM settings of the same page are keys::FireAimKeys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "config/page_context.h"
#include "config/transfer.h"

namespace kelv::settings {

inline constexpr int kDpiStepCount = 12;
inline constexpr int kReportRateCount = 4;

// 125, 250, 500 or 1000 for choice 1..4 (`lbl_Rep1`..`lbl_Rep4`); 0 otherwise.
int ReportRateOfChoice(int choice);
// Choice 1..4 of a rate in Hz; 0 for any other number.
int ChoiceOfReportRate(int hz);

// Colour conversion between a 4-bit intensity and an 8-bit screen component, integer division
// both ways (255 -> 15, 128 -> 7, 16 -> 0).
constexpr int ScreenOfIntensity(int intensity) {
    return intensity * 255 / 15;
}
constexpr int IntensityOfScreen(int component) {
    return component * 15 / 255;
}
// A colour as stored (intensities; stored bytes above 15 show as full) for the screen, and back.
config::Rgb ScreenColour(config::Rgb intensities);
config::Rgb Intensities(config::Rgb screen);

// What one DPI level shows.
struct DpiLevelState {
    bool marked = false;    // the current-level marker shows "CbS_E"
    int litSteps = 1;       // value bar: steps 1..litSteps "Bar2_E", the rest "Bar2_D"
    std::string valueText;  // the value caption: Str300 + code, "" for codes 12 to 14
    config::Rgb colour;     // intensities 0..15, as the page copy takes them back
    config::Rgb swatch;     // screen colour of the swatch: as picked, or from the intensities
    std::uint8_t code = config::kDpiCodeEmpty;  // `DpiCodes[n]`, last shown or chosen
};

// Where the page is drawn. Called after the state changed and before anything is sent, so the
// page shows a click while the mouse stores it.
class AdvancedPageView {
  public:
    virtual ~AdvancedPageView() = default;
    // Every level: label colour and which controls answer (levels 1..count), marker, bar, value
    // text, colour and whether the colour controls are shown.
    virtual void ShowDpi() = 0;
    virtual void ShowReportRate() = 0;
};

// What a report-rate click came to.
enum class RateResult {
    Ignored,        // not a rate 1..4: nothing changed
    Shown,          // a read is in progress: the page changed, nothing was sent
    Sent,           // byte 6 sent
    RestartedBack,  // byte 6 sent, the mouse restarted and was found again
    RestartedGone,  // byte 6 sent, the mouse restarted and did not come back in time
};

class AdvancedPage {
  public:
    // `restart` runs the restart that a faster rate needs.
    AdvancedPage(config::PageContext& context, config::MouseRestart& restart);
    void SetView(AdvancedPageView* view) { view_ = view; }

    // The DPI and report-rate steps of RefreshUI: the page shows the page copy.
    void Refresh();
    // `DeviceLost`: the rate the mouse was read at is no longer known.
    void ForgetMouse();
    // The DPI and report-rate steps of UIToDataBuf: what the page holds into the page copy `p`.
    void WriteBack(config::ParameterSection& p) const;

    // `DPILevel_OnClick` on the label of level 1..8: levels go on and off from the top end only
    // and the last one stays. False when nothing was sent.
    bool DPILevel_OnClick(int level);
    // `CurrentDPI_OnClick` on the marker of level n; false for a level that is off.
    bool CurrentDPI_OnClick(int level);
    // `DPI1Vlaue_OnClick`..`DPI8Vlaue_OnClick`: step 1..12 of the value bar of level n; false for
    // a level that is off.
    bool DpiValue_OnClick(int level, int step);
    // `lbl_DPI1ColClick`..`lbl_DPI8ColClick`: the colour dialog for level n. False for a level
    // that is off, while the colours are hidden, or when the dialog is cancelled.
    bool DpiColour_OnClick(int level);
    // `ReportRate_OnClick` for `lbl_Rep1`..`lbl_Rep4`.
    RateResult ReportRate_OnClick(int choice);

    int DpiLevelCount() const { return levelCount_; }
    bool LevelOn(int level) const { return level >= 1 && level <= levelCount_; }
    // `DpiCurrentIndex`: as read (0-based, may be 8..15 when the mouse holds such a nibble).
    int DpiCurrentIndex() const { return currentIndex_; }
    // The level shown as current, if any (none before a section with a level 1..8 was shown).
    std::optional<int> SelectedLevel() const { return selected_; }
    const DpiLevelState& Level(int level) const;  // 1..8
    // The DPI colours are shown (lighting types RGB and NT) or hidden (Sync).
    bool ColoursShown() const { return coloursShown_; }

    // The selected rate 1..4; 0 before any was shown.
    int RateChoice() const { return rateChoice_; }
    // `EnumeratedRate`: Hz at the last read; 0 while no mouse is known.
    int EnumeratedRate() const { return enumeratedRate_; }
    bool RestartPending() const { return restartPending_; }

  private:
    std::string ValueText(int code) const;
    std::uint8_t LevelsByte(int currentIndex) const;
    void ShowDpi();
    void ShowRate();

    config::PageContext& context_;
    config::MouseRestart& restart_;
    AdvancedPageView* view_ = nullptr;
    std::array<DpiLevelState, config::kDpiLevelMax> levels_;
    int levelCount_ = config::kDpiLevelMax;
    int currentIndex_ = 0;
    std::optional<int> selected_;
    bool coloursShown_ = true;
    int rateChoice_ = 0;
    int enumeratedRate_ = 0;
    bool restartPending_ = false;
};

}  // namespace kelv::settings
