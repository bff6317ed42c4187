// Profile files (.bin): both sections, seven 0xFF bytes, then the macro data of the storage kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/image.h"
#include "config/sections.h"
#include "config/storage.h"

namespace kelv::config {

inline constexpr std::size_t kProfileFileParameterOffset = 0;
inline constexpr std::size_t kProfileFileProfileOffset = 104;
inline constexpr std::size_t kProfileFileFillOffset = 249;  // seven 0xFF bytes
inline constexpr std::size_t kProfileFileMacroOffset = 256;
inline constexpr std::size_t kProfileFilePagesOffset = 1280;  // Flash: page i at 1280 + 256 i
inline constexpr std::size_t kProfileFileHeaderSize = 256;
inline constexpr std::size_t kI2CProfileFileSize = 768;
inline constexpr std::size_t kFlashProfileFileSize = 9472;

// Shown when a file was made for another kind of macro storage (or holds nothing at all).
inline constexpr std::string_view kProfileLoadErrorText = "Loading .bin is error!";

// 768 for I2C, 9472 for Flash, 256 (sections only) when the kind is not known.
std::size_t ProfileFileSize(StorageKind storage);

// The file's bytes. The sections are written as given: build them with
// ConfigImage::StorePagesToDevice first so that marker and checksums are set.
std::vector<std::uint8_t> EncodeProfileFile(const ParameterSection& parameter,
                                            const ProfileSection& profile, StorageKind storage,
                                            const MacroData& macros);

// What a loaded file replaces.
struct ProfileFileContents {
    ParameterSection parameter{};
    ProfileSection profile{};
    MacroData macros;
};

struct ProfileLoadResult {
    bool ok = false;
    std::string error;  // kProfileLoadErrorText when refused
};

// A file of `size` bytes carries every byte a load of it sends to a mouse of this kind (both
// sections, and the macro data where the kind has some): the load needs nothing the mouse holds.
bool ProfileFileWhole(std::size_t size, StorageKind storage);

// The longest profile file of a kind: 768 or 9472 bytes; with no kind known, where only the
// sections are taken, a file of either kind (9472).
std::size_t MaxProfileFileSize(StorageKind storage);

// Takes a file over `target`, which holds the current values: bytes the file lacks keep them,
// checksums are not verified. The marker (byte 0) must be 0xE0 for I2C and 0xF0 for Flash
// (kProfileLoadErrorText otherwise); with no kind known only the sections are taken. An empty
// file is refused too, and so is one longer than MaxProfileFileSize, which is no profile file
// (its error says so, for the caller to put its name before). A refused file leaves `target`
// untouched. Read one byte more than MaxProfileFileSize to have a longer file refused.
ProfileLoadResult DecodeProfileFile(std::span<const std::uint8_t> file, StorageKind storage,
                                    ProfileFileContents& target);

}  // namespace kelv::config
