/*
 * Describes, as static tables, every key the layout INI resources may hold and which controls each
 * key moves, sizes or colours, and reads those keys from a resource. KeyTable owns all names and
 * target lists in deques, so the views held by LayoutKey stay valid. Targeting builds the target
 * lists. The Section functions fill the language key list in a fixed order, and WebKeys fills the
 * web-link list. IniText parses INI text into sections and keys that ignore case. ReadLayout walks
 * a key list in order, reads each key as text, integer or R/G/B colour, skips positions gated off
 * by an earlier _Enable key, and stops at the first invalid integer, recording the error.
 */
#include "resources/layout.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

#include "resources/ascii.h"
#include "resources/bundle.h"

namespace kelv::res {
namespace {

// Casting to unsigned char keeps UTF-8 bytes, which are at or above 0x80, from passing as
// whitespace when char is signed.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

using Targets = std::vector<LayoutTarget>;
using A = LayoutAction;

// Builds the key tables once; the names and targets live as long as the program, so a
// LayoutKey can hold views of them.
class KeyTable {
  public:
    // Keys in insertion order; ReadLayout processes them in this order, which puts each _Enable
    // key before the position it gates.
    std::vector<LayoutKey> keys;

    // A name kept for the table's lifetime.
    std::string_view Keep(std::string s) { return names_.emplace_back(std::move(s)); }

    // t lists the controls the value applies to. The default, an empty list, means the key is read
    // but drives no control.
    void Int(LayoutSection s, std::string name, Targets t = {},
             LayoutSetting kept = LayoutSetting::None) {
        Add({s, Keep(std::move(name)), LayoutKind::Int, Store(std::move(t)), {}, {}, kept});
    }
    void Colour(LayoutSection s, std::string name, Targets t = {},
                LayoutSetting kept = LayoutSetting::None) {
        Add({s, Keep(std::move(name)), LayoutKind::Colour, Store(std::move(t)), {}, {}, kept});
    }
    void Text(LayoutSection s, std::string name) {
        // Text keys carry no targets.
        Add({s, Keep(std::move(name)), LayoutKind::Text});
    }
    // <point>_X, <point>_Y.
    void Point(LayoutSection s, const std::string& point, Targets t, std::string_view gate = {}) {
        // The _X and _Y keys share one stored target list and one gate, and both carry the bare
        // point name.
        const std::span<const LayoutTarget> targets = Store(std::move(t));
        const std::string_view name = Keep(point);
        Add({s, Keep(point + "_X"), LayoutKind::X, targets, gate, name});
        Add({s, Keep(point + "_Y"), LayoutKind::Y, targets, gate, name});
    }
    // An _Enable key followed by the position it gates.
    void ShownPair(LayoutSection s, const std::string& point, Targets shown, Targets placed,
                   LayoutSetting kept = LayoutSetting::None) {
        Add({s, Keep(point + "_Enable"), LayoutKind::Bool, Store(std::move(shown)), {}, {}, kept});
        // keys.back() is the _Enable key just added, so its name becomes the gate of _X and _Y;
        // ReadLayout skips both when that key reads as not shown.
        Point(s, point, std::move(placed), keys.back().key);
    }

  private:
    // emplace_back on a deque never relocates existing elements, so the string_views and spans
    // already handed out stay valid as the tables grow.
    std::deque<std::string> names_;
    std::deque<Targets> targets_;

    // The span views the vector stored in the deque, whose buffer is not touched again.
    std::span<const LayoutTarget> Store(Targets t) { return targets_.emplace_back(std::move(t)); }
    void Add(LayoutKey key) { keys.push_back(key); }
};

std::string N(int i) {
    return std::to_string(i);
}

// Concatenates two target lists; the left one is taken by value and extended.
Targets operator+(Targets a, const Targets& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The builders below take names from the table, so that the views stay valid.
struct Targeting {
    // Every name is kept in this table, so the targets' views outlive the builders.
    KeyTable& t;

    std::string_view K(std::string s) const { return t.Keep(std::move(s)); }

    Targets Each(A action, const std::vector<std::string>& controls, int dx = 0) const {
        Targets out;
        // Every control in the list gets the same dx.
        for (const std::string& c : controls) out.push_back({action, K(c), dx});
        return out;
    }
    Targets Move(const std::string& control, int dx = 0, int dy = 0) const {
        return {{A::Move, K(control), dx, dy}};
    }
    // A caption label over its picture.
    Targets Pair(const std::string& picture, const std::string& label, bool inset = false) const {
        // The picture is moved; the label covers it and names the picture as its reference. inset
        // selects CoverInset instead of Cover.
        return {{A::Move, K(picture)},
                {inset ? A::CoverInset : A::Cover, K(label), 0, 0, 0, K(picture)}};
    }
    // A colour well: the picture, and the shape and label over it at its size.
    Targets Well(const std::string& picture, const std::string& shape,
                 const std::string& label) const {
        return {{A::Move, K(picture)},
                {A::SizeOf, K(shape), 0, 0, 0, K(picture)},
                {A::SizeOf, K(label), 0, 0, 0, K(picture)}};
    }
    // A ten-step strip <picture>1..10 and its number labels.
    Targets TenSteps(const std::string& picture, const std::string& label) const {
        Targets out;
        // Every step names the strip's first picture and carries its step index, 0 to 9; each
        // label is offset by (-4, 8).
        const std::string_view first = K(picture + "1");
        for (int k = 1; k <= 10; ++k) {
            out.push_back({A::RowStep, K(picture + N(k)), 0, 0, k - 1, first});
            out.push_back({A::RowStep, K(label + N(k)), -4, 8, k - 1, first});
        }
        return out;
    }
    // A twelve-step DPI strip <prefix>1..12.
    Targets DpiSteps(const std::string& prefix) const {
        Targets out;
        // The twelve steps carry indices 0 to 11 and all refer to <prefix>1.
        const std::string_view first = K(prefix + "1");
        for (int k = 1; k <= 12; ++k)
            out.push_back({A::DpiStep, K(prefix + N(k)), 0, 0, k - 1, first});
        return out;
    }
    // A choice picture with its click label a little up and left.
    Targets Choice(const std::string& picture, const std::string& label) const {
        // The label sits at (-4, -2) from the point.
        return Move(picture) + Move(label, -4, -2);
    }
    // The three option rows (LED_ picture, IB_ caption) of a delay group.
    Targets Rows(const std::string& prefix, const std::string& point) const {
        Targets out;
        // Rows carry indices 0, 1 and 2 in the order RecDelay, DelayTime, NoDelay, and name the
        // point they hang from. For example, prefix "Insert" gives LED_InsertRecDelay and
        // IB_InsertRecDelay; captions sit 2 to the left.
        const std::string_view from = K(point);
        int r = 0;
        for (const char* row : {"RecDelay", "DelayTime", "NoDelay"}) {
            out.push_back({A::OptionRow, K("LED_" + prefix + row), 0, 0, r, {}, from});
            out.push_back({A::OptionRow, K("IB_" + prefix + row), -2, 0, r, {}, from});
            ++r;
        }
        return out;
    }
    Targets Boxes(const std::vector<std::string>& controls, const std::string& textKey) const {
        Targets out;
        for (const std::string& c : controls) {
            // Controls named Edt_ get BoxColours and name textKey, the colour key they pair with;
            // all other controls get Background only.
            const bool edit = c.starts_with("Edt_");
            out.push_back({edit ? A::BoxColours : A::Background,
                           K(c),
                           0,
                           0,
                           0,
                           {},
                           edit ? K(textKey) : std::string_view()});
        }
        return out;
    }
};

// <base>1..<base>count<suffix>.
std::vector<std::string> Numbered(const std::string& base, int count,
                                  const std::string& suffix = {}) {
    std::vector<std::string> out;
    // For example, Numbered("lbl_DPI", 8, "Value") gives lbl_DPI1Value to lbl_DPI8Value.
    for (int k = 1; k <= count; ++k) out.push_back(base + N(k) + suffix);
    return out;
}
// The five page copies <base>1..<base>5.
std::vector<std::string> Copies(const std::string& base) {
    return Numbered(base, 5);
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void SectionA(KeyTable& t, const Targeting& g) {
    using S = LayoutSection;
    // Ten captions: Btn_Reset_1..5 followed by Btn_Exit_1..5.
    const auto captions = Copies("Btn_Reset_") + Copies("Btn_Exit_");
    t.Int(S::A, "Size_A", g.Each(A::Font, captions));
    t.Colour(S::A, "Color_A", g.Each(A::TextColour, captions));
    // Produces the keys Btn_A3_Enable, Btn_A3_X and Btn_A3_Y, and the same three for Btn_A4.
    for (const auto& [point, name] : {std::pair{"Btn_A3", "Reset"}, std::pair{"Btn_A4", "Exit"}}) {
        Targets shown, placed;
        for (int c = 1; c <= 5; ++c) {
            const std::string img = std::string("Img_") + name + "_" + N(c);
            const std::string btn = std::string("Btn_") + name + "_" + N(c);
            // Show covers all five copies of the image and of the button; placed pairs each copy.
            shown = shown + g.Each(A::Show, {img, btn});
            placed = placed + g.Pair(img, btn);
        }
        t.ShownPair(S::A, point, shown, placed);
    }
}

// Page, profile and language buttons, in their order of application.
void SectionB(KeyTable& t, const Targeting& g) {
    using S = LayoutSection;
    // The list is in application order, not numeric order: 11 and 12 come between 5 and 6. Each
    // entry gives keys Btn_B<k>_Enable, _X and _Y.
    const std::pair<int, const char*> buttons[] = {
        {1, "Main"},    {2, "Switch"}, {3, "Fixed"}, {4, "Adv"},   {5, "Breath"}, {11, "Macro"},
        {12, "Update"}, {6, "Save"},   {7, "Load"},  {8, "Lang1"}, {9, "Lang2"},  {10, "Lang3"}};
    std::vector<std::string> captions;
    for (const auto& b : buttons)
        captions = captions + Copies(std::string("Btn_") + b.second + "_");
    t.Int(S::B, "Size_B", g.Each(A::Font, captions));
    t.Colour(S::B, "Color_B", g.Each(A::TextColour, captions));
    t.Int(S::B, "Btn_Space_F", {}, LayoutSetting::FrontInset);
    t.Int(S::B, "Btn_Space_B", {}, LayoutSetting::BackInset);
    for (const auto& [k, name] : buttons) {
        Targets shown, placed;
        for (int c = 1; c <= 5; ++c) {
            const std::string img = std::string("Img_") + name + "_" + N(c);
            const std::string btn = std::string("Btn_") + name + "_" + N(c);
            shown = shown + g.Each(A::Show, {img, btn});
            placed = placed + g.Pair(img, btn, true);
        }
        // Only Btn_B12_Enable carries the UpdateShown setting.
        t.ShownPair(S::B, "Btn_B" + N(k), shown, placed,
                    k == 12 ? LayoutSetting::UpdateShown : LayoutSetting::None);
    }
}

// The key-assignment page.
void SectionC(KeyTable& t, const Targeting& g) {
    using S = LayoutSection;
    // Key1..Key12 serve both as caption controls and as point names.
    const auto captions = Numbered("Key", 12);
    t.Int(S::C, "Size_C", g.Each(A::Font, captions));
    t.Colour(S::C, "Color_C", g.Each(A::TextColour, captions));
    t.Point(S::C, "P1", g.Move("Img_P1"));
    for (int k = 1; k <= 12; ++k) {
        t.ShownPair(S::C, "Key" + N(k), g.Each(A::Show, {"Img_Key" + N(k), "Key" + N(k)}),
                    g.Pair("Img_Key" + N(k), "Key" + N(k)));
    }
    t.Point(S::C, "Disable", g.Move("Disable"));
    t.Int(S::C, "Disable_H", g.Each(A::Height, {"Disable"}));
    t.Int(S::C, "Disable_W", g.Each(A::Width, {"Disable"}));
}

// The Advanced page.
void SectionD(KeyTable& t, const Targeting& g) {
    using S = LayoutSection;
    const auto strips = Numbered("lbl_Spd", 10) + Numbered("lbl_DbSpd", 10) +
                        Numbered("lbl_ScrSpd", 10) + Numbered("lbl_DPI", 8, "Value");
    const auto fireBoxes = Numbered("Edt_Repeat", 3) + Numbered("Edt_DelayTime", 3);
    // The eight name labels lbl_DPI1..8 get their font with dx 1; the value labels are in strips
    // with dx 0.
    t.Int(S::D, "Size_D", g.Each(A::Font, strips) + g.Each(A::Font, Numbered("lbl_DPI", 8), 1));
    t.Colour(S::D, "Color_D_Selected", {}, LayoutSetting::DpiSelected);
    // The fire boxes take this colour as text colour, and Color_D_Back names it again for their
    // box colours.
    t.Colour(S::D, "Color_D_notSelected", g.Each(A::TextColour, strips + fireBoxes),
             LayoutSetting::DpiUnselected);
    t.Colour(S::D, "Color_D_Back", g.Boxes(fireBoxes, "Color_D_notSelected"));
    t.Point(S::D, "P2", g.Move("Img_P2"));
    for (int k = 1; k <= 3; ++k) t.Point(S::D, "FK" + N(k) + "Cnt", g.Move("Edt_Repeat" + N(k)));
    for (int k = 1; k <= 3; ++k) {
        t.Point(S::D, "FK" + N(k) + "Delay", g.Move("Edt_DelayTime" + N(k)));
    }
    for (int k = 1; k <= 3; ++k) {
        const std::string f = "Fire" + N(k) + "Continue";
        t.Point(S::D, "FK" + N(k) + "Continue", g.Move("Img_" + f) + g.Move("lbl_" + f, -2));
    }
    for (int k = 1; k <= 4; ++k)
        t.Point(S::D, "Rep" + N(k), g.Choice("Img_Rep" + N(k), "lbl_Rep" + N(k)));
    // Produces the points Spd, DbSpd and ScrSpd, each a ten-step strip.
    for (const char* strip : {"Spd", "DbSpd", "ScrSpd"}) {
        t.Point(S::D, strip, g.TenSteps(std::string("Img_") + strip, std::string("lbl_") + strip));
    }
    t.Int(S::D, "DPI_Orientation", {}, LayoutSetting::DpiOrientation);
    for (int k = 1; k <= 8; ++k) {
        const std::string d = "DPI" + N(k);
        t.Point(S::D, d + "_Color",
                g.Well("Img_" + d + "Col", "cs_" + d + "Col", "lbl_" + d + "Col"));
        t.Point(S::D, d + "_Check", g.Move("Img_" + d));
        t.Point(S::D, d, g.Move("lbl_" + d));
        t.Point(S::D, d + "_Value", g.Move("lbl_" + d + "Value"));
        // "Img_DPI1_" gives steps Img_DPI1_1 to Img_DPI1_12.
        t.Point(S::D, d + "_Steps", g.DpiSteps("Img_" + d + "_"));
    }
    t.Point(S::D, "AIMDPI", g.Move("lbl_AIMDPI"));
    t.Point(S::D, "AIMDPI_Value", g.Move("lbl_AIMDPIValue"));
    t.Point(S::D, "AIMDPI_Steps", g.DpiSteps("Img_AIMDPI_"));
}

// The Breathing Light page.
void SectionE(KeyTable& t, const Targeting& g) {
    using S = LayoutSection;
    const auto steps = Numbered("lbl_Fall", 10);
    std::vector<std::string> colourBoxes;
    for (int k = 1; k <= 7; ++k) {
        for (const char* ch : {"R", "G", "B"}) colourBoxes.push_back("Edt_Col" + N(k) + ch);
    }
    t.Int(S::E, "Size_E", g.Each(A::Font, steps));
    t.Colour(S::E, "Color_E", g.Each(A::TextColour, steps + colourBoxes));
    t.Point(S::E, "P3", g.Move("Img_P3"));
    t.Point(S::E, "StepTime", g.TenSteps("Img_Fall", "lbl_Fall"));
    t.Point(S::E, "LEDOff", g.Choice("Img_Off", "lbl_Off"));
    for (int k = 1; k <= 5; ++k)
        t.Point(S::E, "LEDMode" + N(k), g.Choice("Img_LED" + N(k), "lbl_LED" + N(k)));
    for (int k = 1; k <= 7; ++k) {
        t.Point(S::E, "LEDColor" + N(k),
                g.Well("Img_Col" + N(k), "cs_Col" + N(k), "lbl_Col" + N(k)));
    }
}

// The Macro page.
void SectionF(KeyTable& t, const Targeting& g) {
    using S = LayoutSection;
    const std::pair<const char*, const char*> pairs[] = {
        {"BtnStart", "Start"},         {"BtnDel", "Del"},
        {"BtnInsert", "Insert"},       {"BtnClear", "Clear"},
        {"BtnSaveMacro", "SaveMacro"}, {"BtnRename", "NewName"},
        {"BtnNewMacro", "NewMacro"},   {"BtnDelMacro", "DelMacro"},
        {"BtnExportOne", "ExportOne"}, {"BtnExport", "Export"},
        {"BtnImportOne", "ImportOne"}, {"BtnImport", "Import"}};
    std::vector<std::string> buttons;
    for (const auto& p : pairs) buttons.push_back(std::string("Btn_") + p.second);
    const std::vector<std::string> insertTexts = {"IB_InsertRecDelay", "IB_InsertDelayTime",
                                                  "IB_InsertNoDelay", "lbl_Delay", "lbl_s_A"};
    const std::vector<std::string> insertButtons = {"Btn_InsertStart", "Btn_OK", "Btn_Cancel"};
    const std::vector<std::string> boxes = {"LB_MacroName", "LB_macro", "Edt_Delay",
                                            "Edt_InsertDelay"};
    // CB_Insert is added separately so that it alone gets dx -1.
    t.Int(S::F, "Size_F",
          g.Each(A::Font, buttons + std::vector<std::string>{"LB_MacroName", "Edt_Delay"} +
                              insertTexts + std::vector<std::string>{"Edt_InsertDelay"} +
                              insertButtons) +
              g.Each(A::Font, {"CB_Insert"}, -1));
    t.Colour(S::F, "Color_F",
             g.Each(A::TextColour,
                    buttons + std::vector<std::string>{"CB_Insert"} + insertTexts + insertButtons),
             LayoutSetting::MacroText);
    t.Colour(S::F, "Color_F_Font", g.Each(A::TextColour, boxes), LayoutSetting::MacroListText);
    t.Colour(S::F, "Color_F_Back", g.Boxes(boxes, "Color_F_Font"));
    t.Point(S::F, "P4", g.Move("Img_P4"));
    t.Point(S::F, "MacroName", g.Move("LB_MacroName"));
    t.Int(S::F, "MacroNameHeight", {}, LayoutSetting::MacroNameHeight);
    for (const auto& [key, name] : pairs) {
        t.Point(S::F, key, g.Pair(std::string("Img_") + name, std::string("Btn_") + name));
    }
    t.Point(S::F, "MacroContent", g.Move("LB_macro"));
    // The option rows and boxes of the two groups are placed inside their group.
    t.Point(S::F, "DelayTime", g.Move("Gb_Delay"));
    // Has no targets of its own; its X and Y are read so that RecDelay_H's rows, which name
    // RecDelay, can hang from it.
    t.Point(S::F, "RecDelay", {});
    t.Int(S::F, "RecDelay_H", g.Rows("", "RecDelay"));
    t.Point(S::F, "DelayEdit", g.Move("Edt_Delay"));
    t.Point(S::F, "Insert", g.Move("Gb_Insert") + g.Move("Img_InsertBase"));
    t.Point(S::F, "InsertList", g.Move("CB_Insert"));
    t.Point(S::F, "InsertRecDelay", {});
    t.Int(S::F, "InsertRecDelay_H", g.Rows("Insert", "InsertRecDelay"));
    t.Point(S::F, "InsertDelayEdit",
            g.Move("Edt_InsertDelay") + g.Move("lbl_Delay", -74, 2) + g.Move("lbl_s_A", 44, 2));
    t.Point(S::F, "InsertBtnStart", g.Pair("Img_InsertStart", "Btn_InsertStart"));
    t.Point(S::F, "InsertBtnOK", g.Pair("Img_OK", "Btn_OK"));
    t.Point(S::F, "InsertBtnCancel", g.Pair("Img_Cancel", "Btn_Cancel"));
}

// The Update page.
void SectionI(KeyTable& t, const Targeting& g) {
    using S = LayoutSection;
    t.Int(S::I, "Size_I",
          g.Each(A::Font, {"Btn_LoadBIN", "Btn_Program"}) + g.Each(A::Font, {"lbl_LoadBIN"}, 2));
    t.Colour(S::I, "Color_I", g.Each(A::TextColour, {"lbl_LoadBIN", "Btn_LoadBIN", "Btn_Program"}));
    t.Point(S::I, "P5", g.Move("Img_P5"));
    t.Point(S::I, "lbl_BINPath", g.Move("lbl_BINPath"));
    t.Point(S::I, "lbl_LoadBin", g.Move("lbl_LoadBIN"));
    t.Point(S::I, "Btn_LoadBin", g.Pair("Img_LoadBIN", "Btn_LoadBIN"));
    t.Point(S::I, "Btn_Program", g.Pair("Img_Program", "Btn_Program"));
}

const KeyTable& LanguageKeys() {
    // Built on first use and kept for the program's lifetime, so the LayoutKey views never dangle.
    static const KeyTable table = [] {
        KeyTable t;
        const Targeting g{t};
        // This order fixes the order of LanguageLayoutKeys.
        for (auto* section : {SectionA, SectionB, SectionC, SectionD, SectionE, SectionF, SectionI})
            section(t, g);
        return t;
    }();
    return table;
}

const KeyTable& WebKeys() {
    static const KeyTable table = [] {
        KeyTable t;
        const Targeting g{t};
        Targets pairs;
        for (int n = 1; n <= 5; ++n) pairs = pairs + g.Pair("Img_Web_" + N(n), "Btn_Web_" + N(n));
        // Web is read as text, and Web_X and Web_Y place the five web buttons.
        t.Text(LayoutSection::Web, "Web");
        t.Point(LayoutSection::Web, "Web", pairs);
        t.Int(LayoutSection::Web, "Rev_Manu_ID");  // reserved
        t.Int(LayoutSection::Web, "Rev_Pro_ID");   // reserved
        return t;
    }();
    return table;
}

}  // namespace

IniText IniText::Parse(std::string_view text) {
    IniText ini;
    std::map<std::string, std::string>* current = nullptr;
    while (!text.empty()) {
        // A line ends at either \r or \n, so \r\n yields an empty line that is then skipped.
        std::size_t end = text.find_first_of("\r\n");
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank lines and lines starting with ';' or '//' are skipped.
        if (line.empty() || line.front() == ';' || line.starts_with("//")) continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // A repeated header reopens the same map.
            current = &ini.sections_[AsciiLower(Trim(line.substr(1, line.size() - 2)))];
            continue;
        }
        auto eq = line.find('=');
        // Lines before any header or without '=' are ignored. The first '=' splits the line, and a
        // repeated key keeps its last value.
        if (current == nullptr || eq == std::string_view::npos) continue;
        (*current)[AsciiLower(Trim(line.substr(0, eq)))] = std::string(Trim(line.substr(eq + 1)));
    }
    return ini;
}

// nullopt tells a missing key apart from an empty value.
std::optional<std::string> IniText::Find(std::string_view section, std::string_view key) const {
    auto s = sections_.find(AsciiLower(section));
    if (s == sections_.end()) return std::nullopt;
    auto e = s->second.find(AsciiLower(key));
    if (e == s->second.end()) return std::nullopt;
    return e->second;
}

std::string IniText::Read(std::string_view section, std::string_view key) const {
    // Missing and empty both give "", so a missing integer key fails parsing as ''.
    return Find(section, key).value_or(std::string());
}

bool IniText::HasSection(std::string_view section) const {
    return sections_.count(AsciiLower(section)) != 0;
}

std::string InvalidIntegerText(std::string_view value) {
    return "'" + std::string(value) + "' is not a valid integer value";
}

int ParseLayoutInteger(std::string_view value) {
    std::string_view digits = value;
    bool negative = false;
    // One sign at most; "+-5" fails on the second sign.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) throw LayoutError(InvalidIntegerText(value));
    long long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') throw LayoutError(InvalidIntegerText(value));
        n = n * 10 + (c - '0');
        // Magnitudes up to INT_MAX + 1 are allowed so that INT_MIN parses. The check inside the
        // loop also keeps a long digit string from overflowing long long.
        if (n > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
            throw LayoutError(InvalidIntegerText(value));
        }
    }
    if (negative) n = -n;
    // After the sign is applied, "2147483648" is rejected here, while "-2147483648" returns
    // INT_MIN. Whitespace is not accepted, but IniText has already trimmed values.
    if (n > std::numeric_limits<int>::max()) throw LayoutError(InvalidIntegerText(value));
    return static_cast<int>(n);
}

std::span<const LayoutKey> LanguageLayoutKeys() {
    return LanguageKeys().keys;
}
std::span<const LayoutKey> WebLinkKeys() {
    return WebKeys().keys;
}

const LayoutValue* LayoutRead::Find(std::string_view key) const {
    const std::string lower = AsciiLower(key);
    for (const LayoutValue& v : values) {
        // A linear search, ignoring case.
        if (AsciiLower(v.key->key) == lower) return &v;
    }
    return nullptr;
}

LayoutRead ReadLayout(const IniText& ini, std::string_view section,
                      std::span<const LayoutKey> keys) {
    LayoutRead read;
    // Filled by Bool keys and read by later gated keys.
    std::unordered_map<std::string, bool> shown;  // lower-case _Enable key -> shown
    auto integer = [&](const std::string& name, int& out) {
        std::string text = ini.Read(section, name);
        try {
            out = ParseLayoutInteger(text);
            return true;
        } catch (const LayoutError& e) {
            read.error = e.what();
            read.failedKey = name;
            return false;
        }
    };
    for (const LayoutKey& key : keys) {
        // A position is skipped only when its gate was read earlier and was not shown; if no gate
        // was read, the position is read anyway.
        if (!key.gate.empty()) {
            auto g = shown.find(AsciiLower(key.gate));
            if (g != shown.end() && !g->second) continue;
        }
        LayoutValue value;
        value.key = &key;
        const std::string name(key.key);
        switch (key.kind) {
            case LayoutKind::Text:
                value.text = ini.Read(section, name);
                break;
            case LayoutKind::Int:
            case LayoutKind::X:
            case LayoutKind::Y:
            case LayoutKind::Bool:
                // The first invalid integer ends the read: values keeps what was read so far, and
                // error and failedKey are set.
                if (!integer(name, value.number)) return read;
                value.text = ini.Read(section, name);
                // Records this key's state for the positions it gates.
                if (key.kind == LayoutKind::Bool) shown[AsciiLower(name)] = value.Shown();
                break;
            case LayoutKind::Colour: {
                int r = 0, g = 0, b = 0;
                if (!integer(name + "_R", r) || !integer(name + "_G", g) ||
                    !integer(name + "_B", b)) {
                    return read;
                }
                // No range test: a channel above 255 spills into the next one.
                value.number =
                    static_cast<int>(static_cast<unsigned>(r) + 256u * static_cast<unsigned>(g) +
                                     65536u * static_cast<unsigned>(b));
                // text holds only the _B string.
                value.text = ini.Read(section, name + "_B");
                break;
            }
        }
        read.values.push_back(std::move(value));
    }
    return read;
}

std::string LayoutResourceName(int language) {
    // Only languages 1..3 have a layout.
    if (language < 1 || language > 3) {
        throw std::out_of_range("layout " + std::to_string(language) + " does not exist");
    }
    return "org" + std::to_string(language);
}

IniText ParseLayoutText(std::span<const std::uint8_t> data) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // Skips a UTF-8 byte order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return IniText::Parse(text);
}

LayoutRead ReadLayoutResource(std::string_view name, std::span<const LayoutKey> keys) {
    // A missing resource is reported through error, with no values, instead of being thrown.
    auto data = Find(name);
    if (!data) {
        LayoutRead read;
        read.error = NotFoundText(name);
        return read;
    }
    // The resource name is also the section read.
    return ReadLayout(ParseLayoutText(*data), name, keys);
}

LayoutRead ReadLanguageLayout(int language) {
    return ReadLayoutResource(LayoutResourceName(language), LanguageLayoutKeys());
}

WebLink WebLinkFrom(const LayoutRead& read) {
    WebLink link;
    for (const LayoutValue& v : read.values) {
        // Keys match regardless of case; fields whose keys are absent keep their WebLink defaults.
        std::string key = AsciiLower(v.key->key);
        if (key == "web")
            link.url = v.text;
        else if (key == "web_x")
            link.x = v.number;
        else if (key == "web_y")
            link.y = v.number;
        else if (key == "rev_manu_id")
            link.manufacturerId = v.number;
        else if (key == "rev_pro_id")
            link.productId = v.number;
    }
    return link;
}

WebLink LoadWebLink(LayoutRead* read) {
    // Reads section org of resource org. After a failed read, link holds only the fields read
    // before the error, and the error reaches the caller through read.
    LayoutRead local = ReadLayoutResource("org", WebLinkKeys());
    WebLink link = WebLinkFrom(local);
    // Moved only after WebLinkFrom has taken what it needs.
    if (read != nullptr) *read = std::move(local);
    return link;
}

}  // namespace kelv::res
