/*
 * Drives the three ten-step pointer bars. A refresh reads the desktop into PointerPageState and
 * maps each value to the step that holds it. A click sets the bar's step, stores both groups of
 * bar values, and applies every known value to the running desktop; if the clicked bar's store is
 * refused, that bar is rolled back. BarState turns support, the step and the last refusal into
 * what the view paints, with hover texts taken from the current string table.
 */
#include "settings/pointer_page.h"

#include <algorithm>
#include <string>

namespace kelv::settings {
namespace {

std::optional<int> ValueOfStep(PointerBar bar, int step) {
    // Steps run 1..10. Step 0, meaning no step is lit, yields no value, so a Changed call skips
    // that bar.
    if (step < 1 || step > kPointerBarSteps) return std::nullopt;
    return StepTable(bar)[step - 1];
}

// Takes a value read from the desktop: a value of no step lights none, so that a click on another
// bar re-applies it as it is instead of the value of a step shown earlier.
void TakeRead(PointerBar bar, const std::optional<int>& read, std::optional<int>& value,
              int& step) {
    if (!read) return;
    value = read;
    // A read of 500 ms is none of the double-click steps, so the step becomes 0 while
    // doubleClickTime keeps 500, which ApplyToDesktop still sends.
    step = StepOfValue(bar, *read);
}

}  // namespace

const PointerStepTable& StepTable(PointerBar bar) {
    switch (bar) {
        case PointerBar::Speed:
            return kSpeedSteps;
        case PointerBar::DoubleClick:
            return kDoubleClickSteps;
        case PointerBar::Wheel:
            break;
    }
    return kWheelSteps;
}

int StepOfValue(PointerBar bar, int value) {
    const PointerStepTable& table = StepTable(bar);
    const auto it = std::find(table.begin(), table.end(), value);
    // Speed 6 is at index 3, so it is step 4; speed 7 gives 0.
    return it == table.end() ? 0 : static_cast<int>(it - table.begin()) + 1;
}

PointerSettingsPage::PointerSettingsPage(DesktopPointerSettings& desktop, PointerBarsView& view,
                                         const res::StringTable& texts)
    : desktop_(desktop), view_(view), texts_(&texts), support_(desktop.Support()) {}

void PointerSettingsPage::SetTexts(const res::StringTable& texts) {
    // Only the pointer is kept, so the table must outlive the page or the next SetTexts.
    texts_ = &texts;
    ShowBars();
}

void PointerSettingsPage::ShowBars() {
    Show(PointerBar::Speed);
    Show(PointerBar::DoubleClick);
    Show(PointerBar::Wheel);
}

bool PointerSettingsPage::Supported(PointerBar bar) const {
    switch (bar) {
        case PointerBar::Speed:
            return support_.speed;
        case PointerBar::DoubleClick:
            return support_.doubleClickTime;
        case PointerBar::Wheel:
            break;
    }
    return support_.wheelLines;
}

PointerBarState PointerSettingsPage::BarState(PointerBar bar) const {
    if (!Supported(bar)) {
        // Some other setting is supported, so this desktop only lacks this one. With no support at
        // all, the store counts as unreachable and the desktop's Problem is added in parentheses.
        if (support_ != PointerSupport{})
            return {0, false, texts_->Text(kPointerUnavailableTextKey)};
        const std::string problem = desktop_.Problem();
        return {0, false,
                texts_->Text(kPointerUnreachableTextKey) +
                    (problem.empty() ? "" : " (" + problem + ")")};
    }
    const int step = bar == PointerBar::Speed         ? state_.speedStep
                     : bar == PointerBar::DoubleClick ? state_.doubleClickStep
                                                      : state_.wheelStep;
    // Indexed by the enum's value (Speed 0, DoubleClick 1, Wheel 2), matching the three entries of
    // the array.
    const std::string& refused = refused_[static_cast<std::size_t>(bar)];
    if (refused.empty()) return {step, true, {}};
    return {step, true, texts_->Text(kPointerRefusedTextKey) + " " + refused};
}

void PointerSettingsPage::Show(PointerBar bar) {
    view_.ShowPointerBar(bar, BarState(bar));
}

void PointerSettingsPage::RefreshMouseSystemParameterA() {
    const PointerValues v = desktop_.Read();
    TakeRead(PointerBar::Speed, v.speed, state_.pointerSpeed, state_.speedStep);
    // Acceleration and thresholds have no bar; they are kept only so that ApplyToDesktop can send
    // them back.
    if (v.acceleration) state_.mouseAcceleration = v.acceleration;
    if (v.threshold1) state_.mouseThreshold1 = v.threshold1;
    if (v.threshold2) state_.mouseThreshold2 = v.threshold2;
    TakeRead(PointerBar::DoubleClick, v.doubleClickTime, state_.doubleClickTime,
             state_.doubleClickStep);
    Show(PointerBar::Speed);
    Show(PointerBar::DoubleClick);
}

void PointerSettingsPage::RefreshMouseSystemParameterB() {
    const PointerValues v = desktop_.Read();
    TakeRead(PointerBar::Wheel, v.wheelLines, state_.wheelLines, state_.wheelStep);
    Show(PointerBar::Wheel);
}

PointerResult PointerSettingsPage::ChangedMouseSystemParameterA() {
    PointerValues v;
    v.speed = ValueOfStep(PointerBar::Speed, state_.speedStep);
    v.doubleClickTime = ValueOfStep(PointerBar::DoubleClick, state_.doubleClickStep);
    // With both bars unlit there is nothing to store, and the call succeeds.
    if (!v.speed && !v.doubleClickTime) return {};
    PointerResult stored = desktop_.Store(v);
    if (!stored) return stored;
    // The page's values change only after the desktop has taken them.
    if (v.speed) state_.pointerSpeed = v.speed;
    if (v.doubleClickTime) state_.doubleClickTime = v.doubleClickTime;
    return {};
}

PointerResult PointerSettingsPage::ChangedMouseSystemParameterB() {
    PointerValues v;
    v.wheelLines = ValueOfStep(PointerBar::Wheel, state_.wheelStep);
    if (!v.wheelLines) return {};
    PointerResult stored = desktop_.Store(v);
    if (!stored) return stored;
    state_.wheelLines = v.wheelLines;
    return {};
}

PointerResult PointerSettingsPage::ApplyToDesktop() {
    PointerValues v;
    v.speed = state_.pointerSpeed;
    v.threshold1 = state_.mouseThreshold1;
    v.threshold2 = state_.mouseThreshold2;
    v.acceleration = state_.mouseAcceleration;
    v.doubleClickTime = state_.doubleClickTime;
    v.wheelLines = state_.wheelLines;
    return desktop_.Apply(v);
}

PointerResult PointerSettingsPage::MseSpd_OnClick(int step) {
    return Click(PointerBar::Speed, step);
}
PointerResult PointerSettingsPage::MseDbSpd_OnClick(int step) {
    return Click(PointerBar::DoubleClick, step);
}
PointerResult PointerSettingsPage::MseScrSpd_OnClick(int step) {
    return Click(PointerBar::Wheel, step);
}

PointerResult PointerSettingsPage::Click(PointerBar bar, int step) {
    if (!Supported(bar)) return PointerResult::Failed(desktop_.Name() + " has no such setting");
    if (!ValueOfStep(bar, step)) return PointerResult::Failed("no step " + std::to_string(step));
    // This copy restores the clicked bar if its store is refused.
    const PointerPageState before = state_;
    int& barStep = bar == PointerBar::Speed         ? state_.speedStep
                   : bar == PointerBar::DoubleClick ? state_.doubleClickStep
                                                    : state_.wheelStep;
    barStep = step;
    // Both groups are stored on every click, so a wheel click also re-stores the speed and
    // double-click steps.
    const PointerResult storedA = ChangedMouseSystemParameterA();
    const PointerResult storedB = ChangedMouseSystemParameterB();
    const bool wheel = bar == PointerBar::Wheel;
    // The clicked bar's own result comes first, so its reason wins when several steps fail.
    PointerResult result = wheel ? storedB : storedA;
    if (!result) {
        // The desktop kept its value: so does the bar.
        barStep = bar == PointerBar::Speed         ? before.speedStep
                  : bar == PointerBar::DoubleClick ? before.doubleClickStep
                                                   : before.wheelStep;
        if (bar == PointerBar::Speed) state_.pointerSpeed = before.pointerSpeed;
        if (bar == PointerBar::DoubleClick) state_.doubleClickTime = before.doubleClickTime;
        // Only the clicked bar is rolled back; a refused store in the other group had already left
        // that group's values untouched.
        if (bar == PointerBar::Wheel) state_.wheelLines = before.wheelLines;
    }
    result &= wheel ? storedA : storedB;
    // The desktop is applied to even after a refused store, using the restored previous values.
    result &= ApplyToDesktop();
    // This is empty on success, which clears the hover reason left by an earlier refused click.
    refused_[static_cast<std::size_t>(bar)] = result.reason;
    Show(bar);
    return result;
}

}  // namespace kelv::settings
