/*
 * Keeps routes as a vector of prefix and route pairs. Add replaces a route by exact prefix. Find
 * scans every entry for the longest prefix the name starts with, then parses the digits after it.
 * Click, Enter and Leave share Run, which picks one handler through a member pointer.
 */
#include "app/control_routes.h"

#include <charconv>
#include <utility>

namespace kelv::app {

void ControlRoutes::Add(std::string prefix, ControlRoute route) {
    for (auto& [p, r] : routes_) {
        if (p == prefix) {
            r = std::move(route);
            return;
        }
    }
    routes_.emplace_back(std::move(prefix), std::move(route));
}

const ControlRoute* ControlRoutes::Find(std::string_view name, ControlHit& hit) const {
    const std::pair<std::string, ControlRoute>* best = nullptr;
    for (const auto& entry : routes_) {
        // For "Key_Assembly", with "Key", "Key_" and "Key_Assembly" registered, the last one wins
        // by length.
        if (name.starts_with(entry.first) && (!best || entry.first.size() > best->first.size()))
            best = &entry;
    }
    if (!best) return nullptr;
    // hit.name views the caller's name, so it is valid only while that string lives.
    hit = {name, -1};
    const std::string_view rest = name.substr(best->first.size());
    int index = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
    // Only leading digits count. "Btn_Lang2_1" after "Btn_Lang" gives 2 and stops at "_". No
    // digits, a minus sign or an out-of-range number leaves -1.
    if (ec == std::errc() && end != rest.data() && index >= 0) hit.index = index;
    return &best->second;
}

bool ControlRoutes::Run(std::string_view name, ControlHandler ControlRoute::*which) const {
    ControlHit hit;
    const ControlRoute* route = Find(name, hit);
    // A missing route or an empty handler returns false without calling anything, so the caller
    // can fall back to its common handling.
    if (!route || !(route->*which)) return false;
    (route->*which)(hit);
    return true;
}

bool ControlRoutes::Click(std::string_view name) const {
    return Run(name, &ControlRoute::click);
}

bool ControlRoutes::Enter(std::string_view name) const {
    return Run(name, &ControlRoute::enter);
}

bool ControlRoutes::Leave(std::string_view name) const {
    return Run(name, &ControlRoute::leave);
}

}  // namespace kelv::app
