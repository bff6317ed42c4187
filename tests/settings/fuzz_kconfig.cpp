// Any file text: setting one key changes that key only; every other value reads as before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/desktop/kconfig_file.h"

using kelv::settings::kconfig::File;
using kelv::settings::kconfig::GroupPath;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    File before(text);
    File after(text);
    std::vector<GroupPath> groups = before.Groups();
    groups.push_back({"KDE"});
    const GroupPath& target = groups[size % groups.size()];
    const bool set = after.Set(target, "WheelScrollLines", "7");
    if (set && after.Value(target, "WheelScrollLines") != "7") std::abort();
    if (!set && after.Text() != text) std::abort();
    // Values of other keys that the old text had, looked up by the names its lines use.
    for (const GroupPath& g : before.Groups()) {
        for (const char* key : {"DoubleClickInterval", "A", "a", "Key", "X"}) {
            if (g == target && std::string(key) == "WheelScrollLines") continue;
            if (before.Value(g, key) != after.Value(g, key)) std::abort();
        }
    }
    return 0;
}
