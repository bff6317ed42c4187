/*
 * Builds a directory from a macro store and answers which macro name a key code's address points
 * at. MacroDirectoryOf copies each slot's length, address and name, using length 0 and an empty
 * name for unused slots. It picks the storage kind from the store's layout. MacroNameAt then
 * either matches the address among packed slots or computes the slot from a paged address.
 */
#include "config/macro_directory.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kelv::config {

SlotMacroDirectory::SlotMacroDirectory(StorageKind storage, std::vector<Slot> slots,
                                       std::vector<std::string> names)
    : storage_(storage), slots_(std::move(slots)), names_(std::move(names)) {}

std::string SlotMacroDirectory::MacroNameAt(std::uint16_t address) const {
    std::optional<std::size_t> match;
    if (storage_ == StorageKind::I2C) {
        // Scans every counted slot and keeps the last match, so a later slot with the same address
        // wins.
        for (std::size_t i = 0; i < slots_.size() && i < macros::kPackedSlotCount; ++i)
            if (slots_[i].length != 0 && slots_[i].address == address) match = i;
    } else if (storage_ == StorageKind::Flash) {
        const std::uint16_t base = macros::kPageBaseAddress;
        // An address below the base or between pages matches nothing. Base plus 3·kPageSize gives
        // slot 3, which must still be below kPagedSlotCount.
        if (address >= base && (address - base) % macros::kPageSize == 0) {
            const std::size_t slot = (address - base) / macros::kPageSize;
            if (slot < macros::kPagedSlotCount) match = slot;
        }
    }
    // With no match, or no name for the slot, the result is an empty string, the same as for an
    // unused slot.
    if (!match || *match >= names_.size()) return {};
    return names_[*match];
}

std::unique_ptr<SlotMacroDirectory> MacroDirectoryOf(const macros::MacroStore& store) {
    const StorageKind storage = store.Layout() == macros::MacroLayout::kPacked  ? StorageKind::I2C
                                : store.Layout() == macros::MacroLayout::kPaged ? StorageKind::Flash
                                                                                : StorageKind::None;
    std::vector<SlotMacroDirectory::Slot> slots;
    std::vector<std::string> names;
    for (int s = 0; s < store.SlotCount(); ++s) {
        const bool used = store.InUse(s);
        // An in-use slot gets a length of at least 1, so a used macro of length 0 still counts as
        // holding a macro under the packed rule.
        slots.push_back({static_cast<std::uint16_t>(used ? std::max(1, store.Length(s)) : 0),
                         store.MacroAddress(s)});
        names.push_back(used ? store.Name(s) : std::string());
    }
    return std::make_unique<SlotMacroDirectory>(storage, std::move(slots), std::move(names));
}

}  // namespace kelv::config
