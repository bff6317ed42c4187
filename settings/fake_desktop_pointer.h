// A desktop held in memory, for tests and for trying the pages without touching the real one.
#pragma once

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
    bool Store(const PointerValues& values) override;
    bool Apply(const PointerValues& values) override;

    PointerSupport support;
    PointerValues stored;  // the user's store
    PointerValues live;    // what the running desktop uses
    bool readable = true;  // false: the store cannot be opened
    bool storeFails = false;
    bool applyFails = false;
    std::vector<PointerValues> storeCalls;
    std::vector<PointerValues> applyCalls;
};

}  // namespace kelv::settings
