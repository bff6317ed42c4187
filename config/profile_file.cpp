/*
 * Writes and reads profile files at fixed offsets: the parameter section, then the profile
 * section, then 0xFF fill up to the 256-byte header, then the macro data of the storage kind. For
 * I2C that is the packed area; for Flash it is the name table, then each page in turn. Decoding
 * copies each part from the same offset it was encoded at, into a target that already holds the
 * current values. The storage kind decides the expected size, the accepted marker and which macro
 * parts are touched.
 */
#include "config/profile_file.h"

#include "config/byte_copy.h"

namespace kelv::config {

std::size_t ProfileFileSize(StorageKind storage) {
    switch (storage) {
        case StorageKind::I2C:
            return kI2CProfileFileSize;
        case StorageKind::Flash:
            return kFlashProfileFileSize;
        case StorageKind::None:
            break;
    }
    // With no storage kind there is no macro data, so the file is only the header.
    return kProfileFileHeaderSize;
}

std::vector<std::uint8_t> EncodeProfileFile(const ParameterSection& parameter,
                                            const ProfileSection& profile, StorageKind storage,
                                            const MacroData& macros) {
    std::vector<std::uint8_t> file;
    file.reserve(ProfileFileSize(storage));
    file.insert(file.end(), parameter.begin(), parameter.end());
    file.insert(file.end(), profile.begin(), profile.end());
    // This pads the space between the end of the profile section and the macro offset. With the
    // header's offsets that is 104 parameter bytes and 145 profile bytes, ending at 249. The
    // resize then adds seven 0xFF bytes to reach 256.
    file.resize(kProfileFileHeaderSize, 0xFF);
    if (storage == StorageKind::I2C) {
        file.insert(file.end(), macros.packedArea.begin(), macros.packedArea.end());
    } else if (storage == StorageKind::Flash) {
        file.insert(file.end(), macros.nameTable.begin(), macros.nameTable.end());
        for (const auto& page : macros.pages) file.insert(file.end(), page.begin(), page.end());
    }
    return file;
}

bool ProfileFileWhole(std::size_t size, StorageKind storage) {
    // With no kind, only the two sections are sent, so 249 bytes are enough and the fill is not
    // needed. For I2C a whole file needs all 768 bytes.
    return size >=
           (storage == StorageKind::None ? kProfileFileFillOffset : ProfileFileSize(storage));
}

std::size_t MaxProfileFileSize(StorageKind storage) {
    // With no kind known this returns the Flash size, so a file of either kind passes the length
    // check.
    return storage == StorageKind::I2C ? kI2CProfileFileSize : kFlashProfileFileSize;
}

ProfileLoadResult DecodeProfileFile(std::span<const std::uint8_t> file, StorageKind storage,
                                    ProfileFileContents& target) {
    using detail::CopyAvailable;
    // Byte 0 must name this storage kind. With no kind, any non-empty file passes.
    const bool markerOk =
        !file.empty() && (storage == StorageKind::None || StorageFromMarker(file[0]) == storage);
    if (!markerOk) return {false, std::string(kProfileLoadErrorText)};
    // Both checks come before any copy, so a refused file leaves `target` as it was.
    if (const std::size_t most = MaxProfileFileSize(storage); file.size() > most) {
        return {false, "larger than a profile file (" + std::to_string(most) + " bytes at most)"};
    }

    CopyAvailable(file, kProfileFileParameterOffset, target.parameter);
    CopyAvailable(file, kProfileFileProfileOffset, target.profile);
    if (storage == StorageKind::I2C) {
        CopyAvailable(file, kProfileFileMacroOffset, target.macros.packedArea);
    } else if (storage == StorageKind::Flash) {
        CopyAvailable(file, kProfileFileMacroOffset, target.macros.nameTable);
        // Page i sits at its own fixed offset, i page sizes after the pages offset.
        for (std::size_t i = 0; i < target.macros.pages.size(); ++i)
            CopyAvailable(file, kProfileFilePagesOffset + kMacroPageSize * i,
                          target.macros.pages[i]);
    }
    return {true, {}};
}

}  // namespace kelv::config
