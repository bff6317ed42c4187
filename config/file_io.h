// The configuration's files: the names the dialogs choose, and the checked reads and the atomic
// writer of io/file_io.h that every file goes through.
#pragma once

#include <filesystem>

#include "io/file_io.h"

namespace kelv::config {

using io::ReadFile;
using io::ReadFileResult;
using io::WriteFileAtomic;
using io::WriteFileResult;

// The name a save dialog's choice is written under: ".bin" is always appended, also to a name
// that already ends in it ("a.bin" is written as "a.bin.bin"), as the dialogs have always done.
std::filesystem::path WithBinExtension(const std::filesystem::path& chosen);

}  // namespace kelv::config
