#include "settings/desktop/config_files.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "io/file_io.h"
#include "settings/desktop/gio.h"

namespace kelv::settings {
namespace {

constexpr std::size_t kMaxFileSize = 16 << 20;

}  // namespace

LoadedFile LoadTextFile(const std::string& path) {
    LoadedFile out;
    const io::ReadFileResult read = io::ReadFile(path, kMaxFileSize + 1);
    if (!read.ok) {
        const bool missing = read.errorNumber == ENOENT || read.errorNumber == ENOTDIR;
        out.state = missing ? FileState::Missing : FileState::Unusable;
        return out;
    }
    out.state = FileState::Unusable;
    const auto* text = reinterpret_cast<const char*>(read.bytes.data());
    const Gio* g = LoadGio();
    if (g && read.bytes.size() <= kMaxFileSize &&
        g->g_utf8_validate_len(text, read.bytes.size(), nullptr)) {
        out.state = FileState::Read;
        out.text.assign(text, read.bytes.size());
    }
    return out;
}

bool ReplaceFile(const std::string& path, const std::string& text) {
    // A desktop's first settings need their folders.
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return io::WriteFileAtomic(path, {bytes, text.size()}, {.newFileMode = 0600}).ok;
}

}  // namespace kelv::settings
