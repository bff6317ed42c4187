/*
 * Turns a virtual mouse into one fixed-length file image and back. VirtualMouseFileBytes lays out
 * the eight-byte magic, a four-byte header (layout letter, chip type, two zero bytes), the
 * 104-byte parameter section, the 145-byte profile and the whole memory, and SaveVirtualMouse
 * hands those bytes to the atomic writer. LoadVirtualMouse checks the magic, then the exact
 * length, then the layout letter, and only after all three pass does it overwrite the mouse, so a
 * rejected file leaves the mouse as it was.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "device/virtual_mouse.h"
#include "io/file_io.h"

namespace kelv::device {

namespace {

constexpr char kMagic[8] = {'K', 'E', 'L', 'V', 'V', 'M', '0', '1'};
constexpr std::size_t kHeaderLength = sizeof(kMagic) + 4;  // + layout, chip type, 2 reserved
// 12 + 104 + 145 + 65536 = 65797 bytes, the only size a load accepts.
constexpr std::size_t kFileLength = kHeaderLength + 104 + 145 + VirtualMouse::kMemorySize;

// An empty layout name is written as '?', which the load's layout switch then refuses as unknown.
char LayoutLetter(Layout layout) {
    const std::string_view name = LayoutName(layout);
    return name.empty() ? '?' : name[0];
}

}  // namespace

std::vector<std::uint8_t> VirtualMouseFileBytes(const VirtualMouse& mouse) {
    std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
    bytes.push_back(static_cast<std::uint8_t>(LayoutLetter(mouse.Options().layout)));
    bytes.push_back(mouse.Options().chipType);
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.insert(bytes.end(), mouse.Parameter().begin(), mouse.Parameter().end());
    bytes.insert(bytes.end(), mouse.Profile().begin(), mouse.Profile().end());
    bytes.insert(bytes.end(), mouse.Memory().begin(), mouse.Memory().end());
    return bytes;
}

bool SaveVirtualMouse(const VirtualMouse& mouse, const std::string& path, std::string& error) {
    const io::WriteFileResult written = io::WriteFileAtomic(path, VirtualMouseFileBytes(mouse));
    if (!written.ok) error = "cannot save the virtual mouse: " + written.error;
    return written.ok;
}

bool LoadVirtualMouse(VirtualMouse& mouse, const std::string& path, bool& missing,
                      std::string& error) {
    // Reset first so that every failure but an absent file leaves `missing` false.
    missing = false;
    // One byte more than the file's size tells a longer file from a whole one.
    io::ReadFileResult read = io::ReadFile(path, kFileLength + 1);
    if (!read.ok) {
        // A link to nothing is not a new file: saving through it would be refused at the end.
        struct stat st {};
        // Only a plain absent path counts as missing; a dangling symbolic link also gives ENOENT
        // but is reported as an error instead.
        missing =
            read.errorNumber == ENOENT && !(::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
        if (!missing)
            error =
                "cannot read the virtual mouse: " +
                (read.errorNumber == ENOENT ? path + ": a symbolic link to nothing" : read.error);
        return false;
    }
    const std::vector<std::uint8_t>& bytes = read.bytes;
    // The magic is checked before the length, so a foreign file of any size is called foreign
    // rather than damaged.
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        error = path + ": not a virtual mouse file";
        return false;
    }
    // The read stops at kFileLength + 1 bytes, so a longer file's true size is unknown and the
    // message can only say "larger than".
    if (bytes.size() != kFileLength) {
        error =
            path + ": damaged virtual mouse file (" +
            (bytes.size() > kFileLength ? "larger than " + std::to_string(kFileLength) + " bytes"
                                        : std::to_string(bytes.size()) + " bytes, expected " +
                                              std::to_string(kFileLength)) +
            ")";
        return false;
    }
    Layout layout;
    // The layout letter sits right after the magic, at offset 8, and the chip type at offset 9.
    switch (bytes[8]) {
        case 'A':
            layout = Layout::A;
            break;
        case 'B':
            layout = Layout::B;
            break;
        case 'C':
            layout = Layout::C;
            break;
        default:
            error = path + ": damaged virtual mouse file (unknown layout)";
            return false;
    }
    mouse.Options().layout = layout;
    mouse.Options().chipType = bytes[9];
    auto at = bytes.begin() + kHeaderLength;
    std::copy(at, at + 104, mouse.Parameter().begin());
    at += 104;
    std::copy(at, at + 145, mouse.Profile().begin());
    at += 145;
    // The length check leaves exactly kMemorySize bytes after both sections for the memory.
    std::copy(at, bytes.end(), mouse.Memory().begin());
    return true;
}

}  // namespace kelv::device
