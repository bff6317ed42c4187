// Fakes shared by the recording tests.
#pragma once

#include <cstdint>
#include <string>

#include "macros/recorder.h"

namespace kelv::macros::testing {

// Virtual-key codes the fake key tables know, and one named "255", which is never recorded.
inline constexpr int kReturn = 0x0D, kShift = 16, kCtrl = 17, kEscape = 0x1B, kKeyA = 0x41,
                     kKeyC = 0x43, kIgnored = 255;

// A few keys named and given their usage codes; any other key is "?" without a usage.
inline RecorderKeyTables Keys() {
    return {[](int vk) -> std::string {
                switch (vk) {
                    case kReturn:
                        return "Enter";
                    case kShift:
                        return "Shift";
                    case kCtrl:
                        return "Ctrl";
                    case kEscape:
                        return "Esc";
                    case kKeyA:
                        return "A";
                    case kKeyC:
                        return "C";
                    case kIgnored:
                        return "255";
                    default:
                        return "?";
                }
            },
            [](int vk) -> std::uint8_t {
                switch (vk) {
                    case kReturn:
                        return 0x28;
                    case kEscape:
                        return 0x29;
                    case kKeyA:
                        return 0x04;
                    case kKeyC:
                        return 0x06;
                    default:
                        return 0x00;
                }
            }};
}

}  // namespace kelv::macros::testing
