/*
 * Maps the 1..20 pointer speed to libinput's -1..1 speed and back, clamping both ways.
 */
#include "settings/desktop_pointer.h"

#include <algorithm>
#include <cmath>

namespace kelv::settings {

double LibinputSpeedFromPointerSpeed(int speed) {
    // Speed 15 gives 0.5, and speed 1 gives -0.9, so this direction never reaches -1.
    return std::clamp((speed - 10) / 10.0, -1.0, 1.0);
}

int PointerSpeedFromLibinputSpeed(double speed) {
    if (!std::isfinite(speed)) return 10;
    const double scaled = std::round(10.0 * std::clamp(speed, -1.0, 1.0) + 10.0);
    return std::clamp(static_cast<int>(scaled), kPointerSpeedMin, kPointerSpeedMax);
}

}  // namespace kelv::settings
