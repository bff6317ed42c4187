/*
 * Tests the profile file codec. EncodeProfileFile lays the parameter section, the profile section
 * and the macros out in a file whose size depends on the storage kind: 768 bytes for I2C, 9472 for
 * flash and 256 for none. DecodeProfileFile reads such a file back into a ProfileFileContents. The
 * first byte is a marker that must match the kind, and an oversized or refused file leaves the
 * target untouched. A short file overwrites only the bytes it holds. The macros are filled with a
 * position-dependent pattern, so any misplaced byte shows up.
 */
#include "config/profile_file.h"

#include <gtest/gtest.h>

#include <random>

#include "config/file_io.h"
#include "fixtures.h"

namespace kelv::config {
namespace {

// The offsets 3, 5 and 9 start each area's pattern at a different point, so swapped areas would
// not compare equal. Page p's index carries on from p*256, so no two pages match.
MacroData PatternMacros() {
    MacroData m;
    for (std::size_t i = 0; i < m.packedArea.size(); ++i)
        m.packedArea[i] = test::MacroFixtureByte(i + 3);
    for (std::size_t i = 0; i < m.nameTable.size(); ++i)
        m.nameTable[i] = test::MacroFixtureByte(i + 5);
    for (std::size_t p = 0; p < m.pages.size(); ++p)
        for (std::size_t i = 0; i < 256; ++i)
            m.pages[p][i] = test::MacroFixtureByte(p * 256 + i + 9);
    return m;
}

// Fixture sections, with the marker written into parameter byte 0, which becomes byte 0 of the
// file.
ProfileFileContents Contents(std::uint8_t marker) {
    ProfileFileContents c{test::DefaultParameterFixture(), test::DefaultProfileFixture(),
                          PatternMacros()};
    c.parameter[0] = marker;
    return c;
}

TEST(ProfileFile, LayoutBySize) {
    struct Case {
        StorageKind storage;
        std::uint8_t marker;
        std::size_t size;
    };
    // None still yields a 256-byte file; its marker is simply whatever the caller put in.
    for (const Case c : {Case{StorageKind::I2C, 0xE0, 768}, Case{StorageKind::Flash, 0xF0, 9472},
                         Case{StorageKind::None, 0x00, 256}}) {
        const ProfileFileContents in = Contents(c.marker);
        const auto file = EncodeProfileFile(in.parameter, in.profile, c.storage, in.macros);
        ASSERT_EQ(file.size(), c.size);
        EXPECT_EQ(ProfileFileSize(c.storage), c.size);
        EXPECT_EQ(file[0], c.marker);
        // In every layout, the profile section starts at byte 104.
        EXPECT_TRUE(std::equal(in.profile.begin(), in.profile.end(), file.begin() + 104));
        // Bytes 249 to 255 are 0xFF filler in every layout, written by the encoder.
        for (std::size_t i = 249; i < 256; ++i) EXPECT_EQ(file[i], 0xFF);
    }
    const ProfileFileContents in = Contents(0xF0);
    const auto flash = EncodeProfileFile(in.parameter, in.profile, StorageKind::Flash, in.macros);
    // In flash, the name table fills bytes 256 to 1279, then 32 pages of 256 bytes follow from
    // 1280. Page 5, byte 17 lands at 1280 + 1280 + 17 = 2577, and the last byte of page 31 at
    // 9471, the file's end.
    EXPECT_EQ(flash[256], in.macros.nameTable[0]);
    EXPECT_EQ(flash[1279], in.macros.nameTable[1023]);
    EXPECT_EQ(flash[1280 + 256 * 5 + 17], in.macros.pages[5][17]);
    EXPECT_EQ(flash[9471], in.macros.pages[31][255]);
}

TEST(ProfileFile, RoundTrip) {
    for (const auto& [storage, marker] : {std::pair{StorageKind::I2C, std::uint8_t{0xE0}},
                                          std::pair{StorageKind::Flash, std::uint8_t{0xF0}}}) {
        const ProfileFileContents in = Contents(marker);
        const auto file = EncodeProfileFile(in.parameter, in.profile, storage, in.macros);
        ProfileFileContents out;
        ASSERT_TRUE(DecodeProfileFile(file, storage, out).ok);
        EXPECT_EQ(out.parameter, in.parameter);
        EXPECT_EQ(out.profile, in.profile);
        // Only the macro area the kind stores is compared: the packed area for I2C, the name table
        // and pages for flash.
        if (storage == StorageKind::I2C)
            EXPECT_EQ(out.macros.packedArea, in.macros.packedArea);
        else {
            EXPECT_EQ(out.macros.nameTable, in.macros.nameTable);
            EXPECT_EQ(out.macros.pages, in.macros.pages);
        }
    }
}

TEST(ProfileFile, MarkerMustMatchTheStorageKind) {
    struct Case {
        StorageKind storage;
        std::uint8_t marker;
        bool ok;
    };
    const Case cases[] = {
        {StorageKind::I2C, 0xE0, true},   {StorageKind::I2C, 0xF0, false},
        {StorageKind::Flash, 0xF0, true}, {StorageKind::Flash, 0xE0, false},
        {StorageKind::I2C, 0x00, false},  {StorageKind::Flash, 0xFF, false},
        {StorageKind::None, 0x12, true},
    };
    for (const Case& c : cases) {
        const ProfileFileContents in = Contents(c.marker);
        // A file of the size the kind reads, so that only the marker decides.
        const auto file = EncodeProfileFile(
            in.parameter, in.profile,
            c.storage == StorageKind::I2C ? StorageKind::I2C : StorageKind::Flash, in.macros);
        ProfileFileContents target{};
        const ProfileFileContents before = target;
        const ProfileLoadResult r = DecodeProfileFile(file, c.storage, target);
        EXPECT_EQ(r.ok, c.ok) << int(c.marker);
        // Every refusal gives the one fixed message and leaves all three parts exactly as they
        // were.
        if (!c.ok) {
            EXPECT_EQ(r.error, "Loading .bin is error!");
            EXPECT_EQ(target.parameter, before.parameter);
            EXPECT_EQ(target.profile, before.profile);
            EXPECT_EQ(target.macros, before.macros);
        }
    }
}

TEST(ProfileFile, WithoutAStorageKindOnlyTheSectionsAreTaken) {
    const ProfileFileContents in = Contents(0xE0);
    const auto file = EncodeProfileFile(in.parameter, in.profile, StorageKind::I2C, in.macros);
    ProfileFileContents target{};
    // With None, an I2C file's sections are taken but its macros are not, so the macros stay at
    // their default.
    ASSERT_TRUE(DecodeProfileFile(file, StorageKind::None, target).ok);
    EXPECT_EQ(target.profile, in.profile);
    EXPECT_EQ(target.macros, MacroData{});
}

TEST(ProfileFile, AShortFileKeepsTheBytesItLacks) {
    struct Case {
        StorageKind storage;
        std::uint8_t marker;
        std::size_t size;
    };
    // The cuts fall inside the parameter section (1 and 150), inside the I2C macros (300), and
    // inside the flash name table (1300) and pages (5000).
    for (const Case c : {Case{StorageKind::I2C, 0xE0, 1}, Case{StorageKind::I2C, 0xE0, 150},
                         Case{StorageKind::I2C, 0xE0, 300}, Case{StorageKind::Flash, 0xF0, 1300},
                         Case{StorageKind::Flash, 0xF0, 5000}}) {
        const ProfileFileContents in = Contents(c.marker);
        auto file = EncodeProfileFile(in.parameter, in.profile, c.storage, in.macros);
        file.resize(c.size);
        ProfileFileContents target;
        // 0xAB marks every byte the decode did not write.
        target.parameter.fill(0xAB);
        target.profile.fill(0xAB);
        target.macros.packedArea.fill(0xAB);
        target.macros.nameTable.fill(0xAB);
        for (auto& page : target.macros.pages) page.fill(0xAB);
        ASSERT_TRUE(DecodeProfileFile(file, c.storage, target).ok) << c.size;
        // Every byte of the layout either comes from the file or keeps 0xAB.
        const auto full =
            EncodeProfileFile(target.parameter, target.profile, c.storage, target.macros);
        for (std::size_t i = 0; i < full.size(); ++i) {
            // The filler bytes come from the encoder, not from the target, so they say nothing
            // about the decode and are skipped.
            if (i >= 249 && i < 256) continue;
            ASSERT_EQ(full[i], i < c.size ? file[i] : 0xAB) << c.size << ":" << i;
        }
    }
}

TEST(ProfileFile, EmptyFileIsRefused) {
    for (const StorageKind storage : {StorageKind::I2C, StorageKind::Flash, StorageKind::None}) {
        ProfileFileContents target{};
        // An empty vector is refused for all three kinds, None included.
        EXPECT_EQ(DecodeProfileFile({}, storage, target).error, "Loading .bin is error!");
    }
}

// Random bytes of any length stay in bounds; a file longer than a profile file of its kind is
// no profile file and is refused without a change.
TEST(ProfileFile, OversizedAndRandomFilesStayInBounds) {
    std::mt19937 rng(11);
    // Sizes at, just past and below both limits. For example, 769 is refused for I2C (768 at most)
    // but taken for flash.
    for (const std::size_t size : {769u, 9472u, 9473u, 70000u, 2u, 257u, 768u, 1281u}) {
        std::vector<std::uint8_t> file(size);
        for (auto& b : file) b = static_cast<std::uint8_t>(rng());
        for (const auto& [storage, marker] : {std::pair{StorageKind::I2C, std::uint8_t{0xE0}},
                                              std::pair{StorageKind::Flash, std::uint8_t{0xF0}}}) {
            SCOPED_TRACE(size);
            // The kind's marker is forced into byte 0, so only the length decides.
            file[0] = marker;
            ProfileFileContents target{};
            const ProfileLoadResult r = DecodeProfileFile(file, storage, target);
            const std::size_t most = storage == StorageKind::I2C ? 768 : 9472;
            EXPECT_EQ(r.ok, size <= most);
            if (r.ok) {
                // On success, file byte 1 lands in parameter byte 1, which shows the parameter
                // section was taken from the file.
                EXPECT_EQ(target.parameter[1], file[1]);
            } else {
                EXPECT_EQ(r.error, "larger than a profile file (" + std::to_string(most) +
                                       " bytes at most)");
                // An oversized file changes nothing: the target stays value-initialized.
                EXPECT_EQ(target.parameter, ParameterSection{});
            }
        }
    }
}

TEST(BinExtension, AlwaysAppended) {
    const std::pair<const char*, const char*> cases[] = {
        {"profile", "profile.bin"},         {"profile.bin", "profile.bin.bin"},
        {"PROFILE.BIN", "PROFILE.BIN.bin"}, {"a.binx", "a.binx.bin"},
        {"dir/p.txt", "dir/p.txt.bin"},     {"/home/u/.bin", "/home/u/.bin.bin"},
    };
    // The suffix is added unconditionally, without checking what the name already ends with.
    for (const auto& [chosen, expected] : cases) EXPECT_EQ(WithBinExtension(chosen), expected);
}

}  // namespace
}  // namespace kelv::config
