// A desktop held in memory, for tests and for trying the pages without touching the real one.
#pragma once

#include <string>
#include <vector>

#include "settings/desktop_pointer.h"

namespace kelv::settings {

class FakeDesktopPointer : public DesktopPointerSettings {
  public:
    // Supports everything, persistently, with nothing stored yet.
    FakeDesktopPointer();

    std::string Name() const override { return "fake"; }
    PointerSupport Support() const override { return support; }
    PointerValues Read() override;
    PointerResult Store(const PointerValues& values) override;
    PointerResult Apply(const PointerValues& values) override;

    PointerSupport support;
    PointerValues stored;  // the user's store
    PointerValues live;    // what the running desktop uses
    bool readable = true;  // false: the store cannot be opened
    bool storeFails = false;
    bool applyFails = false;
    std::string storeFailure = "the store is read-only";  // the reason a failed store gives
    std::string applyFailure = "the session refused it";
    std::vector<PointerValues> storeCalls;
    std::vector<PointerValues> applyCalls;
};

}  // namespace kelv::settings
