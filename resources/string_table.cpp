/*
 * Stores texts under lower-cased keys, so lookups ignore ASCII case and an unknown key reads as an
 * empty string.
 */
#include "resources/string_table.h"

#include "resources/ascii.h"

namespace kelv::res {

MapStringTable::MapStringTable(std::initializer_list<std::pair<std::string, std::string>> entries) {
    for (const auto& [k, v] : entries) Set(k, v);
}

void MapStringTable::Set(std::string key, std::string text) {
    // A later Set of an equal key replaces the earlier text.
    entries_[AsciiLower(key)] = std::move(text);
}

std::string MapStringTable::Text(std::string_view key) const {
    auto it = entries_.find(AsciiLower(key));
    return it == entries_.end() ? std::string() : it->second;
}

}  // namespace kelv::res
