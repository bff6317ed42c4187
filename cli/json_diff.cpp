/*
 * Walks two JSON documents together and records one "path: old -> new" line for each value that
 * differs. Compare recurses into objects by key, first in the order of `after` and then the keys
 * only `before` has. It recurses into arrays by pairing elements under the name that Name gives:
 * an identity key's value, or the position from 1. A value is printed whole when a side is
 * missing, the types differ, it is a scalar, or its key is a whole key. The exception is a whole
 * array made only of objects, which still recurses and prints each element whole. Lines collect in
 * lines_ and are moved out once through Lines().
 */
#include "cli/json_diff.h"

#include <algorithm>

namespace kelv::cli {

namespace {

class Differ {
  public:
    explicit Differ(const DiffRules& rules) : rules_(rules) {}

    void Compare(const std::string& path, const Json* before, const Json* after, bool whole) {
        // Equal subtrees produce no line, so only the changed leaves below a container are
        // reported.
        if (before && after && *before == *after) return;
        // A missing side, a change of type (array to object) or a scalar ends the recursion with
        // one line for the whole value.
        const bool structured =
            before && after && before->type() == after->type() && before->is_structured();
        // A whole array of objects ("colours") is still compared element by element.
        const bool wholeElements =
            whole && structured && before->is_array() && AllObjects(*before) && AllObjects(*after);
        // Example: a whole key whose value is an object prints as one line, while a whole array of
        // objects falls through to the element loop below.
        if (!structured || (whole && !wholeElements)) {
            lines_.push_back(path + ": " + Text(before) + " -> " + Text(after));
            return;
        }
        if (before->is_object()) {
            for (const auto& [key, value] : after->items()) {
                // Find gives nullptr for a key new in `after`, which Text prints as "none".
                Compare(Join(path, key), Find(*before, key), &value, IsWhole(key));
            }
            for (const auto& [key, value] : before->items()) {
                if (!after->contains(key)) Compare(Join(path, key), &value, nullptr, IsWhole(key));
            }
            return;
        }
        struct Pair {
            std::string name;
            const Json* before = nullptr;
            const Json* after = nullptr;
        };
        // Pairs keep the order of first appearance: `after`'s names, then names only `before` has.
        // Elements with the same name share one Pair, and the later element replaces the earlier
        // one.
        std::vector<Pair> pairs;
        const auto pairOf = [&](const std::string& name) -> Pair& {
            const auto found = std::find_if(pairs.begin(), pairs.end(),
                                            [&](const Pair& p) { return p.name == name; });
            if (found != pairs.end()) return *found;
            // The returned reference is used at once, before any later emplace_back can reallocate
            // the vector.
            return pairs.emplace_back(Pair{name});
        };
        // Example: `before` has 3 positional elements and `after` has 2. The pairs are "1" and
        // "2", then "3" with no `after`, giving "path[3]: ... -> none".
        for (std::size_t i = 0; i < after->size(); ++i)
            pairOf(Name(*after, i)).after = &(*after)[i];
        for (std::size_t i = 0; i < before->size(); ++i)
            pairOf(Name(*before, i)).before = &(*before)[i];
        for (const Pair& pair : pairs) {
            // wholeElements makes each element of a whole array of objects compare as one value.
            Compare(path + "[" + pair.name + "]", pair.before, pair.after, wholeElements);
        }
    }

    // Rvalue-qualified: moves the lines out, so it is called once, on std::move(differ).
    std::vector<std::string> Lines() && { return std::move(lines_); }

  private:
    static std::string Join(const std::string& path, const std::string& key) {
        // The root path is empty, so top-level keys carry no leading ".".
        return path.empty() ? key : path + "." + key;
    }
    static const Json* Find(const Json& object, const std::string& key) {
        const auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    }
    static std::string Text(const Json* value) { return value ? JsonLine(*value) : "none"; }
    static bool AllObjects(const Json& array) {
        return std::all_of(array.begin(), array.end(), [](const Json& e) { return e.is_object(); });
    }

    bool IsWhole(std::string_view key) const {
        return std::find(rules_.wholeKeys.begin(), rules_.wholeKeys.end(), key) !=
               rules_.wholeKeys.end();
    }

    // The element's identity value, or its position from 1.
    std::string Name(const Json& array, std::size_t i) const {
        const Json& element = array[i];
        // Only the object's first member is examined. Its key must be an identity key, and a
        // string value is used unquoted while any other value is dumped (3 gives "levels[3]").
        if (element.is_object() && !element.empty()) {
            const auto first = element.begin();
            const bool identity = std::find(rules_.identityKeys.begin(), rules_.identityKeys.end(),
                                            first.key()) != rules_.identityKeys.end();
            if (identity) return first->is_string() ? first->get<std::string>() : first->dump();
        }
        // Used for non-objects, empty objects and objects whose first key is not an identity key.
        return std::to_string(i + 1);
    }

    // A reference: the rules must outlive the Differ, as they do within DiffJson.
    const DiffRules& rules_;
    std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> DiffJson(const Json& before, const Json& after, const DiffRules& rules) {
    Differ differ(rules);
    // The root starts with an empty path and is not treated as whole.
    differ.Compare("", &before, &after, false);
    return std::move(differ).Lines();
}

}  // namespace kelv::cli
