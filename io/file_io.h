// Whole-file reads of a bounded size, of regular files only, and the one crash-safe writer of
// every file the programs write.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv::io {

struct ReadFileResult {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;    // "<path>: <system error text>"
    int errorNumber = 0;  // errno of a failed call; 0 when the type was refused
};

struct WriteFileResult {
    bool ok = false;
    std::string error;  // "<path>: <system error text>"
};

// Regular files only: a directory, pipe, socket or device is refused rather than read (or
// waited on). At most `maxBytes` are read: a caller passes the largest size it takes plus one,
// so that it can refuse a longer file without reading all of it.
ReadFileResult ReadFile(const std::filesystem::path& path, std::size_t maxBytes);

// The same for a descriptor already open, such as standard input, which may also be a pipe, a
// socket or a terminal; a directory is refused. `name` stands for the path in errors.
ReadFileResult ReadStream(int fd, std::string_view name, std::size_t maxBytes);

struct WriteOptions {
    mode_t newFileMode = 0666;  // of a file that did not exist, before the umask
};

// Writes a temporary file beside the file the path names, syncs it, renames it over that file
// and syncs the folder, so that readers see either the old file or the whole new one. On
// failure the old file is left as it was and the temporary file is removed. A writer killed
// half-way leaves its temporary file ("<name>.kelvtmp-<pid>-<n>"); the next save into the same
// folder removes it once that process is gone. A symbolic link is followed and stays: its
// target is replaced, keeping its permission bits. Refused, with nothing written: an existing
// file this user may not write (EACCES), anything that is not a regular file (a folder, device,
// pipe or socket, also behind a link), a link to nothing and a loop of links.
WriteFileResult WriteFileAtomic(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes,
                                const WriteOptions& options = {});

// Opens a log to append lines to: a regular file (made if missing) or a terminal, never waiting
// on a pipe. -1 with `error` set otherwise.
int OpenAppendLog(const std::filesystem::path& path, std::string& error);

}  // namespace kelv::io
