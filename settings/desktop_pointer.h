// The desktop's own pointer settings: the user's store of them and the running desktop. Each
// desktop (GNOME, KDE Plasma, Xfce, bare X11) has a backend behind this interface; none of them
// is known here.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kelv::settings {

// Pointer speed runs 1..20 with 10 as the desktop's neutral speed; acceleration is 0 (off), 1
// (one threshold) or 2 (two thresholds); thresholds are in pixels per motion event; the
// double-click time is in milliseconds. An absent value is unknown or left alone.
struct PointerValues {
    std::optional<int> speed{};
    std::optional<int> acceleration{};
    std::optional<int> threshold1{};
    std::optional<int> threshold2{};
    std::optional<int> doubleClickTime{};
    std::optional<int> wheelLines{};

    bool operator==(const PointerValues&) const = default;
};

inline constexpr int kPointerSpeedMin = 1;
inline constexpr int kPointerSpeedMax = 20;

// Which values the backend can read and change; `persistent` is false where a change lasts only
// as long as the running session.
struct PointerSupport {
    bool speed = false;
    bool acceleration = false;
    bool threshold1 = false;
    bool threshold2 = false;
    bool doubleClickTime = false;
    bool wheelLines = false;
    bool persistent = false;

    bool operator==(const PointerSupport&) const = default;
};

// What a store or an apply came to: done, or why a supported value was not taken, in words for
// the user ("<file>: Permission denied", "the session bus does not answer").
struct PointerResult {
    bool ok = true;
    std::string reason;  // empty when done

    static PointerResult Failed(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
    // Both steps ran: the first failure is the one that explains.
    PointerResult& operator&=(PointerResult later) {
        if (ok && !later.ok) *this = std::move(later);
        return *this;
    }
    bool operator==(const PointerResult&) const = default;
};

class DesktopPointerSettings {
  public:
    virtual ~DesktopPointerSettings() = default;
    // "gnome", "kde", "xfce", "x11" or "none".
    virtual std::string Name() const = 0;
    virtual PointerSupport Support() const = 0;
    // Why nothing is supported (the display does not open, the schema is missing); empty when
    // that is not known or the store is reachable.
    virtual std::string Problem() const { return {}; }
    // The values as the user's store has them now. A value the store lacks, cannot be read, or
    // holds in a form that makes no sense is absent.
    virtual PointerValues Read() = 0;
    // Stores the present values for good. Unsupported values are ignored. Failed, with the
    // reason, when a supported value could not be stored.
    virtual PointerResult Store(const PointerValues& values) = 0;
    // Makes the running desktop use the present values. A value that already reads as the one
    // given is left exactly as it is, so re-applying what was read loses no precision. Failed,
    // with the reason, when a supported value could not be applied.
    virtual PointerResult Apply(const PointerValues& values) = 0;
};

// A desktop whose settings cannot be reached: nothing supported, nothing read or written.
class NoDesktopPointer : public DesktopPointerSettings {
  public:
    std::string Name() const override { return "none"; }
    PointerSupport Support() const override { return {}; }
    PointerValues Read() override { return {}; }
    PointerResult Store(const PointerValues&) override { return Unreachable(); }
    PointerResult Apply(const PointerValues&) override { return Unreachable(); }

  private:
    static PointerResult Unreachable() {
        return PointerResult::Failed("no desktop's pointer settings can be reached");
    }
};

// Libinput-style speed (-1..1) of a speed on the 1..20 scale, and back to the nearest speed.
double LibinputSpeedFromPointerSpeed(int speed);
int PointerSpeedFromLibinputSpeed(double speed);

}  // namespace kelv::settings
