// The desktop pointer settings on the Advanced page: three ten-step bars for pointer speed,
// double-click time and wheel lines, read from and written to the desktop. The page decides what
// each bar shows; the window only paints it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "resources/string_table.h"
#include "settings/desktop_pointer.h"

namespace kelv::settings {

enum class PointerBar { Speed, DoubleClick, Wheel };

inline constexpr int kPointerBarSteps = 10;
using PointerStepTable = std::array<int, kPointerBarSteps>;
// Step k (1..10) of each bar stands for the value at index k - 1.
inline constexpr PointerStepTable kSpeedSteps = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18};
inline constexpr PointerStepTable kDoubleClickSteps = {900, 830, 760, 690, 620,
                                                       550, 480, 410, 340, 270};
inline constexpr PointerStepTable kWheelSteps = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

const PointerStepTable& StepTable(PointerBar bar);
// The step whose value this is, or 0 when no step has it.
int StepOfValue(PointerBar bar, int value);

// Language keys of the hover text of a bar the desktop cannot change: this desktop has no such
// setting, or none of its pointer settings can be reached at all.
inline constexpr const char* kPointerUnavailableTextKey = "Str106";
inline constexpr const char* kPointerUnreachableTextKey = "Str107";
// ...and of a bar whose last click the desktop did not take; the reason follows it.
inline constexpr const char* kPointerRefusedTextKey = "Str108";

struct PointerBarState {
    int litSteps = 0;       // steps 1..litSteps are lit ("Bar1_E"), the rest unlit ("Bar1_D")
    bool enabled = false;   // false: every step unlit and clicks ignored
    std::string hoverText;  // shown on hover; empty for a working bar

    bool operator==(const PointerBarState&) const = default;
};

class PointerBarsView {
  public:
    virtual ~PointerBarsView() = default;
    virtual void ShowPointerBar(PointerBar bar, const PointerBarState& state) = 0;
};

struct PointerPageState {
    // 1..10, or 0 while the desktop's value is none of the bar's steps.
    int speedStep = 0;
    int doubleClickStep = 0;
    int wheelStep = 0;
    // The desktop's values as last read or written; absent until known, and never applied then.
    std::optional<int> pointerSpeed;
    std::optional<int> doubleClickTime;
    std::optional<int> wheelLines;
    std::optional<int> mouseAcceleration;
    std::optional<int> mouseThreshold1;
    std::optional<int> mouseThreshold2;

    bool operator==(const PointerPageState&) const = default;
};

class PointerSettingsPage {
  public:
    // Nothing is read or shown until the first refresh or ShowBars().
    PointerSettingsPage(DesktopPointerSettings& desktop, PointerBarsView& view,
                        const res::StringTable& texts);

    // After a language switch: the hover texts come from the new table.
    void SetTexts(const res::StringTable& texts);
    void ShowBars();

    // Reads pointer speed, acceleration, thresholds and double-click time; shows those bars.
    void RefreshMouseSystemParameterA();
    // Reads the wheel lines; shows that bar.
    void RefreshMouseSystemParameterB();
    // Store the bars' current steps; failed, with the desktop's reason, when it refused.
    PointerResult ChangedMouseSystemParameterA();
    PointerResult ChangedMouseSystemParameterB();

    // A click on step 1..10 of a bar: the desktop stores and applies it together with the other
    // two bars' values. Ignored (failed) on a bar the desktop cannot change or a step out of
    // range. When the desktop refuses to store it, the bar keeps its previous step. Failed when
    // anything was refused, with the reason of the clicked bar's store first; until the bar's
    // next click is taken, its hover text names that reason.
    PointerResult MseSpd_OnClick(int step);
    PointerResult MseDbSpd_OnClick(int step);
    PointerResult MseScrSpd_OnClick(int step);
    PointerResult Click(PointerBar bar, int step);

    bool Supported(PointerBar bar) const;
    PointerBarState BarState(PointerBar bar) const;
    const PointerPageState& State() const { return state_; }
    const DesktopPointerSettings& Desktop() const { return desktop_; }

  private:
    PointerResult ApplyToDesktop();
    void Show(PointerBar bar);

    DesktopPointerSettings& desktop_;
    PointerBarsView& view_;
    const res::StringTable* texts_;
    PointerSupport support_;
    PointerPageState state_;
    std::array<std::string, 3> refused_;  // by bar: why its last click was not taken
};

}  // namespace kelv::settings
