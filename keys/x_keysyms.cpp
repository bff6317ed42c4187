/*
 * Maps X keysyms to Windows virtual-key codes through one table built at compile time. The table
 * holds the hand-listed entries followed by arithmetic runs for letters, digits and F13..F24.
 * KeysymTable exposes the whole table. VirtualKeyFromKeysym searches it linearly and answers 0
 * when no entry matches. The mapping is many-to-one: both shift keys, both cases of a letter, and
 * a punctuation key's shifted and unshifted symbols share one code.
 */
#include "keys/x_keysyms.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace kelv::keys {
namespace {

// Everything but the letter and digit runs, which map arithmetically below.
constexpr KeysymMapping kFixed[] = {
    {XK_BackSpace, 0x08},
    {XK_Tab, 0x09},
    {XK_ISO_Left_Tab, 0x09},
    {XK_Clear, 0x0C},
    {XK_Return, 0x0D},
    {XK_Shift_L, 0x10},
    {XK_Shift_R, 0x10},
    {XK_Control_L, 0x11},
    {XK_Control_R, 0x11},
    {XK_Alt_L, 0x12},
    {XK_Alt_R, 0x12},
    {XK_Meta_L, 0x12},
    {XK_Meta_R, 0x12},
    {XK_ISO_Level3_Shift, 0x12},
    {XK_Pause, 0x13},
    {XK_Caps_Lock, 0x14},
    {XK_Escape, 0x1B},
    {XK_space, 0x20},
    {XK_Prior, 0x21},
    {XK_Next, 0x22},
    {XK_End, 0x23},
    {XK_Home, 0x24},
    {XK_Left, 0x25},
    {XK_Up, 0x26},
    {XK_Right, 0x27},
    {XK_Down, 0x28},
    {XK_Select, 0x29},
    {XK_Print, 0x2C},
    {XK_Sys_Req, 0x2C},
    {XK_Insert, 0x2D},
    {XK_Delete, 0x2E},
    {XK_Help, 0x2F},
    {XK_Super_L, 0x5B},
    {XK_Super_R, 0x5C},
    {XK_Menu, 0x5D},
    // Keypad, Num Lock on.
    {XK_KP_0, 0x60},
    {XK_KP_1, 0x61},
    {XK_KP_2, 0x62},
    {XK_KP_3, 0x63},
    {XK_KP_4, 0x64},
    {XK_KP_5, 0x65},
    {XK_KP_6, 0x66},
    {XK_KP_7, 0x67},
    {XK_KP_8, 0x68},
    {XK_KP_9, 0x69},
    {XK_KP_Decimal, 0x6E},
    // Keypad, Num Lock off.
    {XK_KP_Insert, 0x2D},
    {XK_KP_End, 0x23},
    {XK_KP_Down, 0x28},
    {XK_KP_Next, 0x22},
    {XK_KP_Left, 0x25},
    {XK_KP_Begin, 0x0C},
    {XK_KP_Right, 0x27},
    {XK_KP_Home, 0x24},
    {XK_KP_Up, 0x26},
    {XK_KP_Prior, 0x21},
    {XK_KP_Delete, 0x2E},
    // Keypad, either way.
    {XK_KP_Multiply, 0x6A},
    {XK_KP_Add, 0x6B},
    {XK_KP_Separator, 0x6C},
    {XK_KP_Subtract, 0x6D},
    {XK_KP_Divide, 0x6F},
    {XK_KP_Enter, 0x0D},
    {XK_Num_Lock, 0x90},
    {XK_Scroll_Lock, 0x91},
    // Shifted digits of the US layout.
    {XK_parenright, 0x30},
    {XK_exclam, 0x31},
    {XK_at, 0x32},
    {XK_numbersign, 0x33},
    {XK_dollar, 0x34},
    {XK_percent, 0x35},
    {XK_asciicircum, 0x36},
    {XK_ampersand, 0x37},
    {XK_asterisk, 0x38},
    {XK_parenleft, 0x39},
    // Punctuation of the US layout, unshifted and shifted.
    {XK_semicolon, 0xBA},
    {XK_colon, 0xBA},
    {XK_equal, 0xBB},
    {XK_plus, 0xBB},
    {XK_comma, 0xBC},
    {XK_less, 0xBC},
    {XK_minus, 0xBD},
    {XK_underscore, 0xBD},
    {XK_period, 0xBE},
    {XK_greater, 0xBE},
    {XK_slash, 0xBF},
    {XK_question, 0xBF},
    {XK_grave, 0xC0},
    {XK_asciitilde, 0xC0},
    {XK_bracketleft, 0xDB},
    {XK_braceleft, 0xDB},
    {XK_backslash, 0xDC},
    {XK_bar, 0xDC},
    {XK_bracketright, 0xDD},
    {XK_braceright, 0xDD},
    {XK_apostrophe, 0xDE},
    {XK_quotedbl, 0xDE},
    // Browser, media and launch keys.
    {XF86XK_Back, 0xA6},
    {XF86XK_Forward, 0xA7},
    {XF86XK_Refresh, 0xA8},
    {XF86XK_Stop, 0xA9},
    {XF86XK_Search, 0xAA},
    {XF86XK_Favorites, 0xAB},
    {XF86XK_HomePage, 0xAC},
    {XF86XK_AudioMute, 0xAD},
    {XF86XK_AudioLowerVolume, 0xAE},
    {XF86XK_AudioRaiseVolume, 0xAF},
    {XF86XK_AudioNext, 0xB0},
    {XF86XK_AudioPrev, 0xB1},
    {XF86XK_AudioStop, 0xB2},
    {XF86XK_AudioPlay, 0xB3},
    {XF86XK_AudioPause, 0xB3},
    {XF86XK_Mail, 0xB4},
    {XF86XK_AudioMedia, 0xB5},
    // F1..F24 are consecutive in both code sets.
    {XK_F1, 0x70},
    {XK_F2, 0x71},
    {XK_F3, 0x72},
    {XK_F4, 0x73},
    {XK_F5, 0x74},
    {XK_F6, 0x75},
    {XK_F7, 0x76},
    {XK_F8, 0x77},
    {XK_F9, 0x78},
    {XK_F10, 0x79},
    {XK_F11, 0x7A},
    {XK_F12, 0x7B},
};

// kFixedCount follows kFixed by itself, but kRunCount must equal what the loops in BuildTable add:
// 26*2 + 10 + 12 = 74. More writes fail constant evaluation, and fewer leave zero entries at the
// end.
constexpr std::size_t kFixedCount = std::size(kFixed);
constexpr std::size_t kRunCount = 26 + 26 + 10 + 12;  // A-Z, a-z, 0-9, F13-F24

// The fixed entries come first, so a keysym listed there is found before any run entry. Upper- and
// lower-case letters share codes: XK_C and XK_c both give 0x41 + 2 = 0x43, and XK_5 gives 0x35.
constexpr std::array<KeysymMapping, kFixedCount + kRunCount> BuildTable() {
    std::array<KeysymMapping, kFixedCount + kRunCount> table{};
    std::size_t n = 0;
    for (const KeysymMapping& m : kFixed) table[n++] = m;
    for (std::uint32_t i = 0; i < 26; ++i) {
        table[n++] = {XK_A + i, static_cast<std::uint8_t>(0x41 + i)};
        table[n++] = {XK_a + i, static_cast<std::uint8_t>(0x41 + i)};
    }
    for (std::uint32_t i = 0; i < 10; ++i)
        table[n++] = {XK_0 + i, static_cast<std::uint8_t>(0x30 + i)};
    // F13 starts at 0x7C, right after F12's 0x7B in kFixed.
    for (std::uint32_t i = 0; i < 12; ++i)
        table[n++] = {XK_F13 + i, static_cast<std::uint8_t>(0x7C + i)};
    return table;
}

// Declared constexpr, so BuildTable runs at compile time and the table lives in static storage.
constexpr auto kTable = BuildTable();

}  // namespace

// The span refers to the static table and stays valid for the life of the program.
std::span<const KeysymMapping> KeysymTable() {
    return kTable;
}

std::uint8_t VirtualKeyFromKeysym(std::uint32_t keysym) {
    // The first entry with the keysym wins.
    const auto it = std::find_if(kTable.begin(), kTable.end(),
                                 [keysym](const KeysymMapping& m) { return m.keysym == keysym; });
    return it == kTable.end() ? 0 : it->virtualKey;
}

}  // namespace kelv::keys
