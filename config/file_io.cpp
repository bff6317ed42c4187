/*
 * Appends ".bin" to the chosen path whatever extension it already has.
 */
#include "config/file_io.h"

namespace kelv::config {

std::filesystem::path WithBinExtension(const std::filesystem::path& chosen) {
    std::filesystem::path result = chosen;
    result += ".bin";
    return result;
}

}  // namespace kelv::config
