/*
 * Keeps a desktop in memory. Store and Apply log every call and then, unless told to fail, merge
 * the supported present values into `stored` or `live`. Read returns the supported part of
 * `stored`. Values absent from a call leave the earlier ones in place.
 */
#include "settings/fake_desktop_pointer.h"

namespace kelv::settings {
namespace {

// Copies the present values that `support` allows into `into`.
void Merge(PointerValues& into, const PointerValues& from, const PointerSupport& support) {
    auto take = [](std::optional<int>& to, const std::optional<int>& value, bool supported) {
        // An absent value never clears one already held, and an unsupported value is dropped.
        if (supported && value) to = value;
    };
    take(into.speed, from.speed, support.speed);
    take(into.acceleration, from.acceleration, support.acceleration);
    take(into.threshold1, from.threshold1, support.threshold1);
    take(into.threshold2, from.threshold2, support.threshold2);
    take(into.doubleClickTime, from.doubleClickTime, support.doubleClickTime);
    take(into.wheelLines, from.wheelLines, support.wheelLines);
}

}  // namespace

FakeDesktopPointer::FakeDesktopPointer() {
    support = {.speed = true,
               .acceleration = true,
               .threshold1 = true,
               .threshold2 = true,
               .doubleClickTime = true,
               .wheelLines = true,
               .persistent = true};
}

PointerValues FakeDesktopPointer::Read() {
    // An unreadable store reads as every value absent.
    if (!readable) return {};
    PointerValues v;
    Merge(v, stored, support);
    return v;
}

PointerResult FakeDesktopPointer::Store(const PointerValues& values) {
    // The call is logged before the failure check, so refused calls are recorded too.
    storeCalls.push_back(values);
    if (storeFails) return PointerResult::Failed(storeFailure);
    Merge(stored, values, support);
    return {};
}

PointerResult FakeDesktopPointer::Apply(const PointerValues& values) {
    applyCalls.push_back(values);
    if (applyFails) return PointerResult::Failed(applyFailure);
    Merge(live, values, support);
    return {};
}

}  // namespace kelv::settings
