// Names of the macros that key codes point at, taken from the macro store: the one directory
// the window's captions and kelvctl's listings both name macro buttons with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/storage.h"
#include "keys/naming.h"
#include "macros/store.h"

namespace kelv::config {

// The matching rule over the store's slots. I2C storage: of the slots holding a macro
// (length not 0) the last whose address equals the code's address. Flash storage: slot i
// answers for 0x4000 + 0x100 i. No storage kind: nothing matches.
class SlotMacroDirectory : public keys::MacroDirectory {
  public:
    struct Slot {
        std::uint16_t length = 0;
        std::uint16_t address = 0;
    };
    SlotMacroDirectory(StorageKind storage, std::vector<Slot> slots,
                       std::vector<std::string> names);
    std::string MacroNameAt(std::uint16_t address) const override;

  private:
    StorageKind storage_;
    std::vector<Slot> slots_;
    std::vector<std::string> names_;
};

// The store's slots under the matching rule of its layout (packed: by macro address; paged:
// by page address). An empty store names nothing.
std::unique_ptr<SlotMacroDirectory> MacroDirectoryOf(const macros::MacroStore& store);

}  // namespace kelv::config
