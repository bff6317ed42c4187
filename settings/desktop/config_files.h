// Reading and replacing a desktop's small configuration files safely.
#pragma once

#include <optional>
#include <string>

#include "settings/desktop_pointer.h"

namespace kelv::settings {

enum class FileState { Missing, Unusable, Read };

struct LoadedFile {
    FileState state = FileState::Missing;
    std::string text;
    std::string error;  // Unusable: "<path>: <reason>"
};

// Unusable: exists but cannot be read, is too large, or is not UTF-8 text.
LoadedFile LoadTextFile(const std::string& path);

// Replaces the file in one step (a new file renamed over it), so a reader never sees half of it
// and a failure leaves the old one. A symbolic link stays a link; the file keeps its permissions
// (a new file is private to the user). Creates missing folders. Failed with "<path>: <reason>".
PointerResult ReplaceFile(const std::string& path, const std::string& text);

}  // namespace kelv::settings
