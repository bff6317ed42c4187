// Which handler a click or hover on a control reaches: one table from control family (a name
// prefix) to its handlers, the family member's index taken from the digits right after the
// prefix ("Btn_Lang2_1" under "Btn_Lang" is 2, "Key7" under "Key" is 7). Every page registers
// its families here; the longest matching prefix wins, so "Key_Assembly" can stand apart from
// the other "Key_" items and from the "Key" captions. Qt-free.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelv::app {

struct ControlHit {
    std::string_view name;  // the control's object name
    int index = -1;         // digits after the prefix; -1 when there are none
};

using ControlHandler = std::function<void(const ControlHit&)>;

// Empty handlers leave the event to the window's common handling (the skin's hover pictures).
struct ControlRoute {
    ControlHandler click;
    ControlHandler enter;
    ControlHandler leave;
};

// A route that only answers clicks.
inline ControlRoute ClickRoute(ControlHandler click) {
    ControlRoute route;
    route.click = std::move(click);
    return route;
}

class ControlRoutes {
  public:
    // A later route for the same prefix replaces the earlier one.
    void Add(std::string prefix, ControlRoute route);
    // The route of the longest prefix `name` starts with, and the hit; nullptr when none.
    const ControlRoute* Find(std::string_view name, ControlHit& hit) const;
    // Run the route's handler; false when no route or no such handler (nothing ran).
    bool Click(std::string_view name) const;
    bool Enter(std::string_view name) const;
    bool Leave(std::string_view name) const;

  private:
    bool Run(std::string_view name, ControlHandler ControlRoute::*which) const;
    std::vector<std::pair<std::string, ControlRoute>> routes_;
};

}  // namespace kelv::app
