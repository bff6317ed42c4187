#include "keys/x_keysyms.h"

#include <gtest/gtest.h>

#include <set>

#include "keys/key_tables.h"

namespace kelv::keys {
namespace {

// Keys the combination dialog swallows: Shift, Ctrl, Alt and the Windows keys.
bool Swallowed(TKeyboardHookKey index) {
    switch (index) {
        case kh_Shift:
        case kh_Control:
        case kh_Alt:
        case kh_LShift:
        case kh_RShift:
        case kh_LControl:
        case kh_RControl:
        case kh_LAlt:
        case kh_RAlt:
        case kh_LWIN:
        case kh_RWIN:
            return true;
        default:
            return false;
    }
}

TEST(Keysyms, EveryCapturedKeyNamesBackTheSameFromItsUsage) {
    std::set<std::uint32_t> seen;
    for (const KeysymMapping& m : KeysymTable()) {
        EXPECT_TRUE(seen.insert(m.keysym).second) << std::hex << m.keysym << " listed twice";
        EXPECT_EQ(VirtualKeyFromKeysym(m.keysym), m.virtualKey) << std::hex << m.keysym;
        const TKeyboardHookKey index = KeyIndexFromVirtualKey(m.virtualKey);
        ASSERT_NE(index, kh_None) << std::hex << m.keysym;
        const std::uint8_t usage = UsageFromKeyIndex(index);
        EXPECT_NE(usage, 0) << std::hex << m.keysym << " would add nothing to a code";
        if (Swallowed(index)) continue;
        EXPECT_EQ(KeyNameFromUsage(usage), KeyNameFromIndex(index)) << std::hex << m.keysym;
    }
}

TEST(Keysyms, EveryKeyWithAUsageCanBeTyped) {
    std::set<int> reached;
    for (const KeysymMapping& m : KeysymTable())
        reached.insert(KeyIndexFromVirtualKey(m.virtualKey));
    for (int i = 0; i < kKeyIndexCount; ++i) {
        const auto index = static_cast<TKeyboardHookKey>(i);
        if (UsageFromKeyIndex(index) == 0 || Swallowed(index)) continue;
        EXPECT_TRUE(reached.count(i)) << KeyNameFromIndex(index);
    }
}

TEST(Keysyms, EveryVirtualKeyARecordingCanStoreComesFromAKeysym) {
    // Codes of the key tables no keysym gives, and why a recording needs none of them.
    const std::set<int> unreached = {
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,  // one side's Shift, Ctrl, Alt: keyboards report
                                             // the common code, recorded as a modifier record
        0x3A,                                // a second code of the 9 key
    };
    std::set<int> reached;
    for (const KeysymMapping& m : KeysymTable()) reached.insert(m.virtualKey);
    for (int vk = 0; vk < 256; ++vk) {
        const TKeyboardHookKey index = KeyIndexFromVirtualKey(static_cast<std::uint8_t>(vk));
        // Without a usage a key is stored as none (0x00): nothing to reach.
        if (index == kh_None || UsageFromKeyIndex(index) == 0) continue;
        EXPECT_NE(reached.count(vk), unreached.count(vk))
            << std::hex << vk << " " << KeyNameFromIndex(index);
    }
}

TEST(Keysyms, CasesAndKeypadStates) {
    const struct {
        std::uint32_t keysym;
        std::uint8_t vk;
    } cases[] = {
        {0x61, 0x41},        // a
        {0x41, 0x41},        // A (Shift held)
        {0x7A, 0x5A},        // z
        {0x30, 0x30},        // 0
        {0x21, 0x31},        // ! is the 1 key
        {0xFFB0, 0x60},      // KP_0, Num Lock on
        {0xFF9E, 0x2D},      // KP_Insert, the same key with Num Lock off
        {0xFF9D, 0x0C},      // KP_Begin
        {0xFF8D, 0x0D},      // KP_Enter
        {0xFFCA, 0x7C},      // F13
        {0xFFD5, 0x87},      // F24
        {0x1008FF14, 0xB3},  // XF86AudioPlay
        {0xE4, 0},           // adiaeresis: no key of the tables
        {0, 0},
        {0xFFFFFF, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.vk) << std::hex << c.keysym;
}

}  // namespace
}  // namespace kelv::keys
