/*
 * Adapts the program's key tables to the recorder's form: each lambda maps a virtual-key code to a
 * key index, then to its name or usage.
 */
#include "macros/recording_keys.h"

#include "keys/key_tables.h"

namespace kelv::macros {
namespace {

keys::TKeyboardHookKey IndexOf(int vk) {
    // Codes outside 0..255 become kh_None instead of being cut down by the uint8_t cast.
    return vk < 0 || vk > 0xFF ? keys::kh_None
                               : keys::KeyIndexFromVirtualKey(static_cast<std::uint8_t>(vk));
}

}  // namespace

RecorderKeyTables RecordingKeyTables() {
    return {[](int vk) { return std::string(keys::KeyNameFromIndex(IndexOf(vk))); },
            [](int vk) { return keys::UsageFromKeyIndex(IndexOf(vk)); }};
}

}  // namespace kelv::macros
