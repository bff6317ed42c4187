// A button function written as text, the way kelvctl takes it: a function's name as the menus
// show it (case-insensitive), a key combination ("Ctrl+Shift+A"), "macro:NAME" or
// "code:XXXXXXXX". The choice is carried out by the same button editor the window uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/button_editor.h"
#include "keys/combination.h"
#include "resources/string_table.h"

namespace kelv::keys {

struct FunctionChoice {
    enum class Kind { Catalogue, Combination, Macro, Code };
    Kind kind = Kind::Catalogue;
    int tag = 0;                    // Catalogue: the menu item's Tag
    CombinationResult combination;  // Combination: as the dialog's Confirm would give it
    std::string macroName;          // Macro
    std::string code;               // Code: eight upper-case hex digits
};

// nullopt with `error` (one line) for a text that is none of the forms. `names` is the language
// table the menu names are matched in.
std::optional<FunctionChoice> ParseFunction(std::string_view text, const res::StringTable& names,
                                            std::string& error);

// The choice for the editor's selected button. A macro is looked up by name in the editor's
// store (exactly, else ignoring case when that names one macro); NotOffered with `error` set
// when none matches.
EditResult ApplyFunction(ButtonEditor& editor, const FunctionChoice& choice,
                         const macros::MacroStore& store, std::string& error);

// One line on why an edit was refused ("" for Stored).
std::string_view ExplainEdit(EditResult result);

// The names the menus offer, in menu order, and the key names a combination may use.
std::vector<std::string> FunctionNames(const res::StringTable& names);
std::vector<std::string> CombinationKeyNames();

// Fire settings and the AIM level as the pages would load them for `profile` (1..3): every fire
// code's settings by the fire key it names as, and the level of the profile's last AIM button
// (level 1 when it has none).
void LoadFireAim(const config::ConfigImage& image, int profile, HeldFireAimSettings& settings);

}  // namespace kelv::keys
