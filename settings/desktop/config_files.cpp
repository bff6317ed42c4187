/*
 * Loads a text file of at most 16 MiB and sorts the outcome into missing, unusable or read,
 * checking the bytes as UTF-8 with GLib's validator from LoadGio. It also replaces a file by first
 * creating its parent folders and then handing the bytes to io::WriteFileAtomic, with mode 0600
 * for a new file. Both report a failure as text in their result.
 */
#include "settings/desktop/config_files.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "io/file_io.h"
#include "settings/desktop/gio.h"

namespace kelv::settings {
namespace {

// 16 << 20 is 16 MiB, 16,777,216 bytes.
constexpr std::size_t kMaxFileSize = 16 << 20;

}  // namespace

LoadedFile LoadTextFile(const std::string& path) {
    LoadedFile out;
    // The limit passed is one byte past kMaxFileSize so that the size check below can tell a file
    // larger than the limit from one exactly at it.
    const io::ReadFileResult read = io::ReadFile(path, kMaxFileSize + 1);
    if (!read.ok) {
        // Only a missing file or a missing folder on its path counts as Missing; any other read
        // failure, such as a denied permission, is Unusable.
        const bool missing = read.errorNumber == ENOENT || read.errorNumber == ENOTDIR;
        out.state = missing ? FileState::Missing : FileState::Unusable;
        out.error = read.error;
        return out;
    }
    // Starts as Unusable so that each failing branch below only has to set the error.
    out.state = FileState::Unusable;
    const auto* text = reinterpret_cast<const char*>(read.bytes.data());
    std::string gioError;
    const Gio* g = LoadGio(gioError);
    // Without GIO the text cannot be validated, so the file is reported unusable rather than
    // accepted unchecked.
    if (!g) {
        out.error = path + ": cannot check its text: " + gioError;
    } else if (read.bytes.size() > kMaxFileSize) {
        out.error = path + ": larger than " + std::to_string(kMaxFileSize >> 20) + " MiB";
    } else if (!g->g_utf8_validate_len(text, read.bytes.size(), nullptr)) {
        out.error = path + ": not UTF-8 text";
    } else {
        out.state = FileState::Read;
        out.text.assign(text, read.bytes.size());
    }
    return out;
}

PointerResult ReplaceFile(const std::string& path, const std::string& text) {
    // A desktop's first settings need their folders.
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) return PointerResult::Failed(parent.string() + ": " + ec.message());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const io::WriteFileResult written =
        io::WriteFileAtomic(path, {bytes, text.size()}, {.newFileMode = 0600});
    if (!written.ok) return PointerResult::Failed(written.error);
    return {};
}

}  // namespace kelv::settings
