// What changed between two JSON documents of the same shape, one line per changed value, for
// showing what a command would do before it does it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json_writer.h"

namespace kelv::cli {

struct DiffRules {
    // An array whose element objects start with one of these keys pairs its elements by that
    // key's value and names them by it ("levels[3]"); other arrays by position, from 1.
    std::span<const std::string_view> identityKeys;
    // The values of these keys are compared and shown whole ("colour", a macro's "script").
    std::span<const std::string_view> wholeKeys;
};

// "path: old -> new", values as one-line JSON and "none" for a side without the value; paths
// join keys with "." ("parameter.dpi.levels[3].value"). Members in the order of `after`, then
// those only `before` has.
std::vector<std::string> DiffJson(const Json& before, const Json& after, const DiffRules& rules);

}  // namespace kelv::cli
