// kelvctl's JSON text: nlohmann-json documents printed in the one layout docs/kelvctl-json.md
// shows, so that every command's JSON looks alike and stays byte for byte what it was.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kelv::cli {

// Members keep the order they were added in.
using Json = nlohmann::ordered_json;

// The root and the containers that are values of a key in `blockKeys` are blocks: one member
// or element per line, two more spaces of indentation than the line they open on. Every other
// container stays on one line with ", " and ": " between its items; an empty one is {} or [].
// Ends with a line break.
void WriteJson(std::ostream& out, const Json& document,
               std::span<const std::string_view> blockKeys);

// The value on one line, as a container outside the blocks is printed.
std::string JsonLine(const Json& value);

// A JSON string of UTF-8 text: \" \\ \n \r \t, the other control characters and DEL as \u00XX
// (upper-case hex digits), everything else as is.
std::string JsonString(std::string_view utf8);

}  // namespace kelv::cli
