// The fire settings and the AIM level that the fire and AIM items of the assignment menu take
// their codes from. The Advanced page holds them; naming a fire code loads that code's settings
// back into them.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "keys/codes.h"

namespace kelv::keys {

class FireAimSettings {
  public:
    virtual ~FireAimSettings() = default;
    // Fire settings of fire key 1..3; nullopt while they hold no number (no code can be formed).
    virtual std::optional<FireSettings> Fire(int fireKey) const = 0;
    // `AimLevel` 1..12; nullopt before any profile set it.
    virtual std::optional<int> AimLevel() const = 0;
    // A fire code identified as fire key 1..3 was named: its settings become that key's.
    virtual void LoadFire(int fireKey, const FireSettings& settings) = 0;
};

// The key page's twelve captions and the profile they were shown for. A fire button is one
// captioned with its fire key's name: its code's repeat count can make the code read as another
// fire key, while the caption stays with the key the user gave the button.
class KeyCaptions {
  public:
    virtual ~KeyCaptions() = default;
    virtual int ShownProfile() const = 0;                 // 1..3; 0 before any
    virtual const std::string& Caption(int k) const = 0;  // k = 1..12
};

// Settings held in memory, for kelvctl and tests; they start as the Advanced page does.
class HeldFireAimSettings : public FireAimSettings {
  public:
    std::optional<FireSettings> Fire(int fireKey) const override {
        if (fireKey < 1 || fireKey > 3) return std::nullopt;
        return fire[static_cast<std::size_t>(fireKey - 1)];
    }
    std::optional<int> AimLevel() const override { return aimLevel; }
    void LoadFire(int fireKey, const FireSettings& settings) override {
        if (fireKey >= 1 && fireKey <= 3) fire[static_cast<std::size_t>(fireKey - 1)] = settings;
    }

    std::array<std::optional<FireSettings>, 3> fire{FireSettings{}, FireSettings{}, FireSettings{}};
    std::optional<int> aimLevel;
};

}  // namespace kelv::keys
