// OEM layout resources: ORG holds [org] (the web link), ORG1..ORG3 hold [org1]..[org3], one
// complete layout per language. Single-byte INI text; every value but Web is a decimal integer.
//
// The reader hands the keys out in the one order the window applies them and stops at the
// first value that is absent or not an integer, so a partial layout is applied exactly as far
// as it is valid. The key tables also say what each key does to which controls of the window
// (LayoutTarget); the window applies them to its widgets.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelv::res {

// An INI text: lines trimmed; empty, ';' and '//' lines are comments; "[name]" opens a
// section; "key=value" is an entry (both trimmed, split at the first '='). Section names and
// keys ignore case; the later of two equal keys wins; lines before the first section are
// dropped.
class IniText {
  public:
    IniText() = default;
    static IniText Parse(std::string_view text);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // As Find(), absent gives "".
    std::string Read(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;

  private:
    std::map<std::string, std::map<std::string, std::string>> sections_;  // lower-case names
};

// Thrown by ParseLayoutInteger; what() is the user-facing text.
class LayoutError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "'<value>' is not a valid integer value".
std::string InvalidIntegerText(std::string_view value);

// A decimal integer with an optional sign that fits 32 bits; anything else (also "") throws
// LayoutError with InvalidIntegerText(value).
int ParseLayoutInteger(std::string_view value);

// File sections of a layout, in the order they are applied. Web is the [org] section.
enum class LayoutSection : std::uint8_t { Web, A, B, C, D, E, F, I };

enum class LayoutKind : std::uint8_t {
    Int,     // one integer key
    Colour,  // three keys <key>_R, <key>_G, <key>_B read in that order; red + 256 g + 65536 b
    Bool,    // an _Enable key: shown when the integer is 1, hidden for any other integer
    Text,    // taken as it is (only Web)
    X,       // the left of a position <point>_X: an integer
    Y,       // its top <point>_Y
};

// What a key does to one control. A position places its targets from (x, y) when its _Y is
// applied; its _X alone already moves their left edges (tops stay), so a layout that fails at
// a _Y leaves the left edges applied.
enum class LayoutAction : std::uint8_t {
    Move,        // position: to (x + dx, y + dy)
    Cover,       // position: onto the rectangle of `anchor` (a label over its picture)
    CoverInset,  // position: as Cover, narrowed by the front and back insets (FrontInset ...)
    SizeOf,      // position: to (x + dx, y + dy), as large as `anchor`
    RowStep,     // position: `step` widths of `anchor` right of (x + dx, y + dy)
    DpiStep,     // position: `step` pictures as large as `anchor` from (x + dx, y + dy), to
                 // the right (DpiOrientation 1) or upward (0); any other orientation: unmoved
    OptionRow,   // integer (row spacing h): to (x + dx, y + dy + step * h) from the position
                 // `from`; unmoved while that position has not been applied
    Width,       // integer: the width
    Height,      // integer: the height
    Font,        // integer: point size value + dx; below 1 the font stays, above 100 is 100
    TextColour,  // colour: of the text
    Background,  // colour: of an edit or list box's background
    BoxColours,  // colour: an edit box's border and background, its text in the colour of key
                 // `from` as applied before
    Show,        // _Enable: shown or hidden
};

struct LayoutTarget {
    LayoutAction action;
    std::string_view control;  // an object name of the window's design
    int dx = 0;
    int dy = 0;
    int step = 0;
    std::string_view anchor = {};  // a control whose place or size the target follows
    std::string_view from = {};    // a position (OptionRow) or a colour key (BoxColours)
};

// Values the window keeps besides what the targets show.
enum class LayoutSetting : std::uint8_t {
    None,
    FrontInset,       // CoverInset's narrowing
    BackInset,        //
    DpiOrientation,   // DpiStep's direction
    DpiSelected,      // the caption colours of DPI levels in use and not
    DpiUnselected,    //
    MacroText,        // the Macro page's texts
    MacroListText,    // its list and delay boxes' texts
    MacroNameHeight,  // the row height of the macro name list
    UpdateShown,      // the layout shows the Update button
};
inline constexpr std::size_t kLayoutSettings = 10;
static_assert(static_cast<std::size_t>(LayoutSetting::UpdateShown) + 1 == kLayoutSettings);

// One step of the layout. `targets` are what it does to the controls (both halves of a
// position share them); `kept`, when not None, is what the window keeps of it. `gate`, when
// not empty, is the Bool key that must read 1 for this key to be read at all (X and Y of a
// hidden pair may be absent). `point` names the position an X or Y key belongs to.
struct LayoutKey {
    LayoutSection section;
    std::string_view key;
    LayoutKind kind;
    std::span<const LayoutTarget> targets = {};
    std::string_view gate = {};
    std::string_view point = {};
    LayoutSetting kept = LayoutSetting::None;
};

// Sections A, B, C, D, E, F, I of a language layout, in application order.
std::span<const LayoutKey> LanguageLayoutKeys();
// Web, Web_X, Web_Y, Rev_Manu_ID, Rev_Pro_ID of [org].
std::span<const LayoutKey> WebLinkKeys();

struct LayoutValue {
    const LayoutKey* key = nullptr;
    int number = 0;    // Int, Colour (combined), Bool (the integer as written)
    std::string text;  // Text keys; for others the value as written (a colour: its _B text)
    bool Shown() const { return number == 1; }
};

struct LayoutRead {
    std::vector<LayoutValue> values;  // every key read, in order, up to the failure
    std::string error;                // "" when complete, else the user-facing error text
    std::string failedKey;            // the key (with _R/_G/_B for a colour) that failed
    bool Ok() const { return error.empty(); }
    // The value of `key` among those read (case ignored), or nullptr.
    const LayoutValue* Find(std::string_view key) const;
};

// Reads `keys` from `section` of `ini`, skipping keys whose gate reads hidden.
LayoutRead ReadLayout(const IniText& ini, std::string_view section,
                      std::span<const LayoutKey> keys);

// "org1".."org3" for language 1..3 (std::out_of_range otherwise).
std::string LayoutResourceName(int language);

// Reads `keys` from the section named like the built-in resource `name` ("org", "org1");
// a missing resource gives the error "Resource <name> not found" with no values.
LayoutRead ReadLayoutResource(std::string_view name, std::span<const LayoutKey> keys);

// Reads the built-in layout of language 1..3; a missing resource gives the error
// "Resource org1 not found" with no values.
LayoutRead ReadLanguageLayout(int language);

// Parses layout bytes (a UTF-8 byte-order mark is skipped).
IniText ParseLayoutText(std::span<const std::uint8_t> data);

struct WebLink {
    std::string url;
    int x = 0;
    int y = 0;
    int manufacturerId = 0;  // reserved
    int productId = 0;       // reserved
};

// Reads [org] of the built-in ORG resource. `read` receives what was read (and the error);
// the returned link holds the values read before any failure.
WebLink LoadWebLink(LayoutRead* read = nullptr);
WebLink WebLinkFrom(const LayoutRead& read);

}  // namespace kelv::res
