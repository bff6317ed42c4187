// X keysyms (what Qt's nativeVirtualKey() gives on X11 and Wayland, and what XKB makes of a raw
// keycode) to the Windows virtual-key codes the key tables are indexed by.
#pragma once

#include <cstdint>
#include <span>

namespace kelv::keys {

struct KeysymMapping {
    std::uint32_t keysym;
    std::uint8_t virtualKey;
};

// Keysyms with a key in the key tables. Keypad keys give the numeric-pad codes with Num Lock on
// and the navigation codes with it off, as Windows does; the punctuation follows the US layout
// (shifted symbols give their key's code). Only keys whose code has a HID usage are listed, so
// every key taken from here names back the same from a stored code.
std::span<const KeysymMapping> KeysymTable();

// The virtual-key code of a keysym; 0 (no key: "None", usage 0) for keysyms not in the table.
std::uint8_t VirtualKeyFromKeysym(std::uint32_t keysym);

}  // namespace kelv::keys
