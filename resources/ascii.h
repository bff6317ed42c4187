// Case folding for keys, names and options, which are ASCII: the same in every locale, where
// std::tolower may fold bytes of a multibyte character under a single-byte locale.
#pragma once

#include <string>
#include <string_view>

namespace kelv::res {

inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace kelv::res
