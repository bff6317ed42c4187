/*
 * Moves the configuration between a ConfigImage with its MacroStore and the mouse through
 * DeviceLink. Each flow brackets its transfers with Begin and End: the presence timer is stopped,
 * the pages are blocked and the busy pop-up is shown, and End undoes these in reverse order. Reads
 * and profile loads work on copies that replace the caller's image and store only once they
 * succeed. ReadMacros keeps each macro block as read, keyed by address, so that WriteMacroChanges
 * and SaveMacroChanges send only the blocks and profile pieces that differ. RemapMacroCodes
 * rewrites key slots whose macro address moved.
 */
#include "config/transfer.h"

#include <algorithm>
#include <array>
#include <map>

#include "config/sections.h"

namespace kelv::config {

namespace mm = device::memory_map;
using Block = TransferService::Block;

StorageKind StorageKindFor(device::Layout layout) {
    if (device::IsI2cMacroStorage(layout)) return StorageKind::I2C;
    if (device::IsFlashMacroStorage(layout)) return StorageKind::Flash;
    return StorageKind::None;
}

macros::MacroLayout MacroLayoutFor(device::Layout layout) {
    if (device::IsI2cMacroStorage(layout)) return macros::MacroLayout::kPacked;
    if (device::IsFlashMacroStorage(layout)) return macros::MacroLayout::kPaged;
    return macros::MacroLayout::kNone;
}

// Layout B takes the Flash packed base; every other layout takes the I2C base.
std::uint16_t PackedBaseFor(device::Layout layout) {
    return layout == device::Layout::B ? macros::kPackedBaseFlash : macros::kPackedBaseI2C;
}

macros::MacroStore StoreFor(device::Layout layout) {
    return macros::MacroStore(MacroLayoutFor(layout), PackedBaseFor(layout));
}

// The base is compared only for packed stores; paged and empty stores match on layout alone.
bool StoreMatches(const macros::MacroStore& store, device::Layout layout) {
    if (store.Layout() != MacroLayoutFor(layout)) return false;
    return store.Layout() != macros::MacroLayout::kPacked ||
           store.PackedBase() == PackedBaseFor(layout);
}

// All three parts are copied whatever the store's layout, so the result can fill a file of either
// kind.
MacroData MacroDataFromStore(const macros::MacroStore& store) {
    MacroData data;
    std::copy(store.Area().begin(), store.Area().end(), data.packedArea.begin());
    std::copy(store.NameBlock().begin(), store.NameBlock().end(), data.nameTable.begin());
    for (int i = 0; i < kMacroPageCount; ++i) {
        const auto page = store.Page(i);
        std::copy(page.begin(), page.end(), data.pages[static_cast<std::size_t>(i)].begin());
    }
    return data;
}

// Only the parts of the store's own layout are taken. The packed area gets the same refresh that
// ReadMacros does after a read.
void LoadMacroData(macros::MacroStore& store, const MacroData& data) {
    switch (store.Layout()) {
        case macros::MacroLayout::kPacked:
            store.SetArea(data.packedArea);
            store.ReadAndRefreshMacro7311();
            break;
        case macros::MacroLayout::kPaged:
            store.SetNameBlock(data.nameTable);
            for (int i = 0; i < kMacroPageCount; ++i)
                store.SetPage(i, data.pages[static_cast<std::size_t>(i)]);
            break;
        case macros::MacroLayout::kNone:
            break;
    }
}

TransferService::TransferService(device::DeviceLink& link, device::Clock& clock, device::Host& host)
    : link_(link), clock_(clock), host_(host) {}

// --- Moving bytes ---

void TransferService::ReadSections(ConfigImage& image) {
    link_.ReadSectionBusy(0, 0, static_cast<std::uint8_t>(kParameterSectionSize),
                          image.ParameterBuffer());
    link_.ReadSectionBusy(1, 0, static_cast<std::uint8_t>(kProfileSectionSize),
                          image.ProfileBuffer());
}

void TransferService::ReadMacros(device::Layout layout, macros::MacroStore& store) {
    // Clearing the recorded blocks means WriteMacroChanges compares only against this read.
    if (!StoreMatches(store, layout)) store = StoreFor(layout);
    blocksAsRead_.clear();
    // Each block goes through a transfer buffer so that a refused read leaves the store's
    // bytes as they were.
    Block block{};
    if (device::IsI2cMacroStorage(layout)) {
        const auto halves = mm::PackedAreaHalves(layout);
        for (std::size_t h = 0; h < halves.size(); ++h) {
            // A refused half is not recorded, so a later WriteMacroChanges always sends it.
            if (link_.ReadMemory(halves[h], mm::kBlockLength, block)) {
                store.SetArea(block, h * mm::kBlockLength);
                blocksAsRead_[halves[h]] = block;
            }
        }
        store.ReadAndRefreshMacro7311();
    } else if (device::IsFlashMacroStorage(layout)) {
        for (int i = 0; i < mm::kMacroPageCount; ++i) {
            if (link_.ReadMemory(mm::MacroPageAddress(i), mm::kBlockLength, block)) {
                store.SetPage(i, block);
                blocksAsRead_[mm::MacroPageAddress(i)] = block;
            }
        }
        std::array<std::uint8_t, mm::kNameTableLength> names{};
        // The name table is read in one request but recorded per page, under the same addresses
        // ForEachMacroBlock passes for it.
        if (link_.ReadMemory(mm::kNameTableAddress, mm::kNameTableLength, names)) {
            store.SetNameBlock(names);
            for (int i = 0; i < mm::kNameTablePageCount; ++i) {
                std::copy_n(names.begin() + i * mm::kBlockLength, mm::kBlockLength, block.begin());
                blocksAsRead_[mm::NameTablePageAddress(i)] = block;
            }
        }
    }
}

void TransferService::WriteSections(const ConfigImage& image) {
    link_.WriteSection(0, 0, static_cast<std::uint8_t>(kParameterSectionSize),
                       image.ParameterBuffer());
    link_.WriteSection(1, 0, static_cast<std::uint8_t>(kProfileSectionSize), image.ProfileBuffer());
}

void TransferService::ForEachMacroBlock(
    device::Layout layout, const macros::MacroStore& store,
    const std::function<void(std::uint16_t, std::span<const std::uint8_t>)>& block) const {
    // A store of another layout sends nothing.
    if (!StoreMatches(store, layout)) return;
    if (device::IsI2cMacroStorage(layout)) {
        const auto halves = mm::PackedAreaHalves(layout);
        for (std::size_t h = 0; h < halves.size(); ++h)
            block(halves[h], store.Area().subspan(h * mm::kBlockLength, mm::kBlockLength));
    } else if (device::IsFlashMacroStorage(layout)) {
        for (int i = 0; i < mm::kNameTablePageCount; ++i) {
            block(mm::NameTablePageAddress(i),
                  store.NameBlock().subspan(static_cast<std::size_t>(i) * mm::kBlockLength,
                                            mm::kBlockLength));
        }
        for (int i = 0; i < mm::kMacroPageCount; ++i) block(mm::MacroPageAddress(i), store.Page(i));
    }
}

// `bytes` must hold at least one whole block. Every caller passes a block-length span.
void TransferService::SendBlock(std::uint16_t address, std::span<const std::uint8_t> bytes) {
    Block block{};
    std::copy_n(bytes.begin(), block.size(), block.begin());
    link_.WriteMemory(address, mm::kBlockLength, block);
}

void TransferService::WriteMacros(device::Layout layout, const macros::MacroStore& store) {
    ForEachMacroBlock(layout, store,
                      [this](std::uint16_t address, auto bytes) { SendBlock(address, bytes); });
}

void TransferService::WriteMacroChanges(device::Layout layout, const macros::MacroStore& store) {
    ForEachMacroBlock(layout, store, [this](std::uint16_t address, auto bytes) {
        const auto read = blocksAsRead_.find(address);
        // A block is skipped only when it was read and is unchanged. A block never read, or whose
        // read was refused, is sent.
        if (read != blocksAsRead_.end() && std::ranges::equal(read->second, bytes)) return;
        SendBlock(address, bytes);
    });
}

// --- Flows ---

void TransferService::Begin() {
    link_.StopDevTimer();
    Listener().BlockPages();
    host_.ShowBusy();
    host_.PumpMessages();
}

void TransferService::End() {
    host_.HideBusy();
    host_.PumpMessages();
    Listener().UnblockPages();
    link_.StartDevTimer();
}

// Pumping after each sleep keeps the window answering during long waits.
void TransferService::PumpWait(std::uint64_t micros) {
    clock_.SleepMicros(micros);
    host_.PumpMessages();
}

void TransferService::ReadAll(ConfigImage& image, macros::MacroStore& store) {
    TransferListener& listener = Listener();
    Begin();
    // Read into copies: a mouse that leaves half-way changes nothing, and the window goes to
    // its no-device state at once instead of showing what the mouse never sent.
    link_.ForgetFailedReports();
    ConfigImage readImage = image;
    macros::MacroStore readStore = store;
    ReadSections(readImage);
    ReadMacros(link_.CurrentLayout(), readStore);
    // The copies are dropped here, so the image and store keep what they held before the read.
    if (link_.MouseLeft()) {
        End();
        return;
    }
    // An answer missing or not an answer would read as 0xFF bytes, which the pages would show
    // and later writes and saved files would carry: the mouse is shown as not read instead.
    if (link_.FailedFetches() > 0) {
        link_.ReadFailed();
        End();
        return;
    }
    // The macros are announced before the pages are rebuilt from the device bytes, and
    // ReadFinished comes last.
    image = std::move(readImage);
    store = std::move(readStore);
    listener.MacrosChanged();
    image.LoadPagesFromDevice();
    listener.PagesChanged();
    listener.ReadFinished();
    End();
}

void TransferService::ResetToDefaults(ConfigImage& image, macros::MacroStore& store,
                                      const DefaultImage& defaults) {
    TransferListener& listener = Listener();
    const device::Layout layout = link_.CurrentLayout();
    Begin();
    ApplyDefaults(image, defaults);
    // The device side is set from the defaults first, and the pages are then rebuilt from it.
    // Whole sections and all macro blocks are then written, with no comparison.
    image.DeviceFromDefaults();
    if (!StoreMatches(store, layout)) store = StoreFor(layout);
    store.Clear();
    LoadMacroData(store, defaults.macros);
    listener.MacrosChanged();
    host_.ShowBusy();
    host_.PumpMessages();
    image.LoadPagesFromDevice();
    listener.PagesChanged();
    WriteSections(image);
    WriteMacros(layout, store);
    End();
}

// This does Begin's work itself, but rebuilds the pages before the pop-up is shown; End then
// undoes it all.
void TransferService::ApplyLoaded(ConfigImage& image, macros::MacroStore& store) {
    TransferListener& listener = Listener();
    link_.StopDevTimer();
    listener.BlockPages();
    listener.MacrosChanged();
    image.LoadPagesFromDevice();
    listener.PagesChanged();
    host_.ShowBusy();
    host_.PumpMessages();
    WriteSections(image);
    WriteMacros(link_.CurrentLayout(), store);
    End();
}

ProfileLoadResult TransferService::LoadProfile(std::span<const std::uint8_t> file,
                                               ConfigImage& image, macros::MacroStore& store) {
    const device::Layout layout = link_.CurrentLayout();
    // Taken into copies, so that a refused file leaves the image and the macros as they were.
    ConfigImage loadedImage = image;
    // A store of the wrong layout is swapped for a fresh one, so the file's macro data lands in
    // the layout of the connected mouse.
    macros::MacroStore loadedStore = StoreMatches(store, layout) ? store : StoreFor(layout);
    ProfileLoadResult result =
        TakeProfileFile(file, StorageKindFor(layout), loadedImage, loadedStore);
    if (!result.ok) return result;
    image = std::move(loadedImage);
    store = std::move(loadedStore);
    ApplyLoaded(image, store);
    return result;
}

// The listener updates the image and store first, then the profile page gets its checksum and
// replaces the device profile buffer. The whole section is then written.
void TransferService::SaveMacros(ConfigImage& image, macros::MacroStore& store) {
    TransferListener& listener = Listener();
    Begin();
    listener.BeforeMacroSave(image, store);
    image.ProfileChecksumPage();
    image.ProfileBuffer() = image.PageProfile();
    link_.WriteSection(1, 0, static_cast<std::uint8_t>(kProfileSectionSize), image.ProfileBuffer());
    WriteMacros(link_.CurrentLayout(), store);
    End();
}

void TransferService::SaveMacroChanges(ConfigImage& image, macros::MacroStore& store,
                                       const ProfileSection& profileAsRead) {
    TransferListener& listener = Listener();
    Begin();
    listener.BeforeMacroSave(image, store);
    image.ProfileChecksumPage();
    image.ProfileBuffer() = image.PageProfile();
    const ProfileSection& profile = image.ProfileBuffer();
    // The pieces WriteSection would send: four bytes from every fourth offset.
    for (std::size_t at = 0; at < profile.size(); at += 4) {
        const std::size_t n = std::min<std::size_t>(4, profile.size() - at);
        const auto piece = std::span(profile).subspan(at, n);
        if (std::ranges::equal(piece, std::span(profileAsRead).subspan(at, n))) continue;
        link_.WriteSection(1, static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(n), piece);
    }
    WriteMacroChanges(link_.CurrentLayout(), store);
    End();
}

PatchResult TransferService::ProgramPatch(const PatchCode& code) {
    if (!link_.Connected()) return PatchResult::NotConnected;
    TransferListener& listener = Listener();
    link_.StopDevTimer();
    listener.BlockPages();
    host_.ShowBusy();
    host_.PumpMessages();
    const PatchDescriptor descriptor = CheckPatchCodeSection(code);
    link_.ForgetFailedReports();
    link_.WriteMemory(mm::kPatchCodeAddress, mm::kPatchCodeLength, code);
    link_.WriteMemory(mm::kPatchDescriptorAddress, mm::kPatchDescriptorLength, descriptor);
    // This counts only the failures of the two patch writes, because the count was reset just
    // before them.
    patchWritesFailed_ = link_.FailedReports();
    listener.UnblockPages();
    // The pages are unblocked before the restart. The result depends only on whether the mouse is
    // found again.
    return RestartMouse() ? PatchResult::MouseBack : PatchResult::MouseGone;
}

bool TransferService::RestartMouse() {
    // The presence timer stays stopped while the mouse is away, or it would take the restart
    // for the mouse leaving the bus.
    link_.StopDevTimer();
    // A mouse lost before or by the command has had its notice, and waiting for it to come back
    // would cost another timeout when it hangs.
    restartAccepted_ = false;
    bool lost = link_.MouseLeft();
    if (!lost) {
        clock_.SleepMicros(kRestartPauseMicros);
        link_.ForgetFailedReports();
        restartAccepted_ = link_.SendCommand(device::command::kRestart, 0, 0, 0, 0);
        lost = link_.MouseLeft();
    }
    if (!lost) {
        link_.DeviceLost();
        host_.PumpMessages();
        // The total pause is kRefindSteps times kRefindStepMicros, with the window pumped after
        // each step.
        for (int i = 0; i < kRefindSteps; ++i) PumpWait(kRefindStepMicros);
    }
    // A mouse lost before or during the command is not searched for, and counts as gone.
    const bool back = !lost && link_.ReFindDev();
    // A read cycle started by the identification restarts the timer and hides the pop-up; a
    // mouse that is not found, or found but not read (unknown or mismatched storage), would
    // otherwise leave both as the flow set them.
    if (!link_.DevTimerRunning()) {
        host_.HideBusy();
        host_.PumpMessages();
        link_.StartDevTimer();
    }
    return back;
}

// --- Profile files ---

std::vector<std::uint8_t> BuildProfileFile(ConfigImage& image, const macros::MacroStore& store,
                                           StorageKind storage) {
    // This changes `image`: the page copies are stored into the section buffers before those
    // buffers are encoded.
    image.StorePagesToDevice(storage);
    return EncodeProfileFile(image.ParameterBuffer(), image.ProfileBuffer(), storage,
                             MacroDataFromStore(store));
}

ProfileLoadResult TakeProfileFile(std::span<const std::uint8_t> file, StorageKind storage,
                                  ConfigImage& image, macros::MacroStore& store) {
    // The contents start as the current values, so parts the file lacks keep them.
    ProfileFileContents contents{image.ParameterBuffer(), image.ProfileBuffer(),
                                 MacroDataFromStore(store)};
    ProfileLoadResult result = DecodeProfileFile(file, storage, contents);
    if (!result.ok) return result;
    image.ParameterBuffer() = contents.parameter;
    image.ProfileBuffer() = contents.profile;
    // With no kind known, only the sections are taken and the macro store is left alone.
    if (storage != StorageKind::None) LoadMacroData(store, contents.macros);
    return result;
}

int RemapMacroCodes(ConfigImage& image, const std::vector<macros::MacroEntry>& before,
                    const macros::MacroStore& store) {
    // This maps each macro's old address to its address in `store`, for slots still in use.
    std::map<std::uint16_t, std::uint16_t> moved;
    for (const auto& entry : before) {
        if (store.InUse(entry.slot)) moved[entry.address] = store.MacroAddress(entry.slot);
    }
    int changed = 0;
    for (int p = 0; p < kProfileCount; ++p) {
        for (int k = 0; k < kKeySlotCount; ++k) {
            const KeySlotBytes code = KeySlot(image.PageProfile(), p, k);
            if (code[0] != 0x10) continue;
            // A key slot holding 0x10, 0x12, 0x34 refers to address 0x1234. Slots whose macro did
            // not move, or whose address is not in the map, stay as they are.
            const auto address = static_cast<std::uint16_t>(code[1] << 8 | code[2]);
            const auto it = moved.find(address);
            if (it == moved.end() || it->second == address) continue;
            image.SetKeySlot(p, k, macros::MacroCodeForAddress(it->second));
            ++changed;
        }
    }
    // This counts the key slots that were rewritten across all profiles.
    return changed;
}

}  // namespace kelv::config
