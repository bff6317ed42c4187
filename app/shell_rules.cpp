/*
 * Holds the main window's rules as plain functions with no widget involved. They map pages to
 * their groups, button names, profiles and background resources, and decide what a page switch may
 * do. They also name a caption label's skin pictures from the label's own name, which mostly
 * follows a "Btn_" prefix and an optional "_1".."_5" copy suffix. The file also scrolls a caption,
 * fixes the start-up order, places windows and traces a window shape from a picture. Marquee keeps
 * two copies of the caption, the UTF-8 original for restoring and a UTF-32 working copy that
 * rotates, so it must be started before it is ticked.
 */
#include "app/shell_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kelv::app {

namespace {

// Same order as the Page enum, so AllPages lists the page buttons in page order.
constexpr std::array<Page, 7> kPages = {Page::Main,      Page::Switch, Page::Fixed, Page::Advanced,
                                        Page::Breathing, Page::Macro,  Page::Update};

// Name without its "_n" copy suffix ("Btn_Reset_3" -> "Btn_Reset"); unchanged without one.
std::string_view StripCopy(std::string_view name) {
    if (CopyOf(name) == 0) return name;
    // CopyOf has already checked that the name ends in '_' and one digit, so dropping exactly two
    // characters removes the suffix.
    return name.substr(0, name.size() - 2);
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

int PageGroupOf(Page page) {
    // Main, Switch and Fixed share group 1, and so one page image; each other page has a group of
    // its own.
    switch (page) {
        case Page::Main:
        case Page::Switch:
        case Page::Fixed:
            return 1;
        case Page::Advanced:
            return 2;
        case Page::Breathing:
            return 3;
        case Page::Macro:
            return 4;
        case Page::Update:
            return 5;
    }
    // Reached only for a value outside the enum.
    return 1;
}

std::string_view PageButtonName(Page page) {
    switch (page) {
        case Page::Main:
            return "Main";
        case Page::Switch:
            return "Switch";
        case Page::Fixed:
            return "Fixed";
        case Page::Advanced:
            return "Adv";
        case Page::Breathing:
            return "Breath";
        case Page::Macro:
            return "Macro";
        case Page::Update:
            return "Update";
    }
    return "Main";
}

std::span<const Page> AllPages() {
    return kPages;
}

// Only the three profile pages map to a profile; PageOfProfile is the inverse for 0..2.
std::optional<int> ProfileOfPage(Page page) {
    switch (page) {
        case Page::Main:
            return 0;
        case Page::Switch:
            return 1;
        case Page::Fixed:
            return 2;
        default:
            return std::nullopt;
    }
}

Page PageOfProfile(int profile) {
    if (profile == 1) return Page::Switch;
    if (profile == 2) return Page::Fixed;
    return Page::Main;
}

std::string PageBackground(Page page, int language) {
    // Update has one picture for all languages. Other pages are named by language and group:
    // Advanced in language 2 gives "L2_Back2", and Switch in language 1 gives "L1_Back1".
    if (page == Page::Update) return "Update";
    return "L" + std::to_string(language) + "_Back" + std::to_string(PageGroupOf(page));
}

std::string WindowBackground(int language) {
    return "L" + std::to_string(language) + "_BackGround";
}

bool GatePasses(Page page, std::span<const std::string> names, std::string_view gateText) {
    // Pages without a gate always pass. Otherwise the gate text must equal one of the names
    // exactly, so an empty names span refuses.
    if (!GateProfile(page)) return true;
    return std::find(names.begin(), names.end(), gateText) != names.end();
}

std::optional<int> GateProfile(Page page) {
    // Each gate tests the profile before its own page: Switch (profile 1) looks at profile 0's
    // names, and Fixed (profile 2) looks at profile 1's.
    if (page == Page::Switch) return 0;
    if (page == Page::Fixed) return 1;
    return std::nullopt;
}

std::string_view GateTextKey(Page page) {
    return page == Page::Fixed ? "Str245" : "Str242";
}

std::string_view GateMessageKey(Page page) {
    return page == Page::Fixed ? "Str021" : "Str020";
}

SwitchVerdict DecidePageSwitch(bool connected, bool deviceLostView, bool gatePasses) {
    // The checks run in this order. A missing device is reported even in the device-lost view, and
    // the gate only counts when a device is connected and that view is off.
    if (!connected) return SwitchVerdict::NoDevice;
    if (deviceLostView) return SwitchVerdict::Ignored;
    if (!gatePasses) return SwitchVerdict::GateRefused;
    return SwitchVerdict::Proceed;
}

bool WritesProfileByte(Page page, bool readingDevice) {
    return ProfileOfPage(page).has_value() && !readingDevice;
}

bool DisableShown(Page page, bool connected) {
    // The cover is always shown on Fixed, and on every page while no device is connected.
    return page == Page::Fixed || !connected;
}

// ---- skin ----------------------------------------------------------------------------------

int CopyOf(std::string_view name) {
    // Only a single trailing digit 1..5 after '_' counts, and something must come before the '_':
    // "Btn_Reset_3" gives 3, while "Btn_Reset_6" and "_3" give 0.
    if (name.size() < 3 || name[name.size() - 2] != '_') return 0;
    const char c = name.back();
    return c >= '1' && c <= '5' ? c - '0' : 0;
}

SkinFamily FamilyOfLabel(std::string_view label) {
    if (label.starts_with("Key")) {
        int n = 0;
        const auto digits = label.substr(3);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // "Key" labels are C only when the rest parses wholly as a number from 1 to 12: "Key7" and
        // "Key12" pass, while "Key13", "Key" and "Key7a" give None.
        if (ec == std::errc() && end == digits.data() + digits.size() && n >= 1 && n <= 12) {
            return SkinFamily::C;
        }
        return SkinFamily::None;
    }
    if (!label.starts_with("Btn_")) return SkinFamily::None;
    // base drops "Btn_" and any copy suffix: "Btn_Main_2" becomes "Main".
    const std::string_view base = StripCopy(label).substr(4);
    // Labels with a copy number can only be A, B, D or Web (navigation-bar buttons); labels
    // without one can only be E, F or G.
    if (CopyOf(label) != 0) {
        if (OneOf(base, {"Reset", "Exit"})) return SkinFamily::A;
        if (OneOf(base, {"Main", "Switch", "Fixed", "Adv", "Breath", "Macro", "Update", "Save",
                         "Load"})) {
            return SkinFamily::B;
        }
        if (OneOf(base, {"Lang1", "Lang2", "Lang3"})) return SkinFamily::D;
        if (base == "Web") return SkinFamily::Web;
        return SkinFamily::None;
    }
    if (OneOf(base, {"LoadBIN", "Program"})) return SkinFamily::E;
    if (OneOf(base, {"NewName", "NewMacro", "DelMacro", "Clear", "ExportOne", "Export", "ImportOne",
                     "Import", "Del", "Insert", "SaveMacro", "Start", "InsertStart"})) {
        return SkinFamily::F;
    }
    if (OneOf(base, {"OK", "Cancel"})) return SkinFamily::G;
    return SkinFamily::None;
}

SkinPictures PicturesOf(SkinFamily family) {
    switch (family) {
        case SkinFamily::A:
            return {"BtnS_01", "BtnS_02", "BtnS_03"};
        case SkinFamily::B:
        case SkinFamily::D:
            // For B, D and Web the hover picture is the _03 file and the pressed picture the _02
            // file, the reverse of A, F and G.
            return {"SetS_01", "SetS_03", "SetS_02"};
        case SkinFamily::C:
        case SkinFamily::E:
            // C and E have no pressed picture, so that view is empty.
            return {"KeyS_01", "KeyS_02", ""};
        case SkinFamily::F:
            return {"MacroS_01", "MacroS_02", "MacroS_03"};
        case SkinFamily::G:
            return {"MacroBtnS_01", "MacroBtnS_02", "MacroBtnS_03"};
        case SkinFamily::Web:
            return {"WebS_01", "WebS_03", "WebS_02"};
        case SkinFamily::None:
            break;
    }
    return {"", "", ""};
}

std::vector<std::string> PictureControlsOf(std::string_view label) {
    const SkinFamily family = FamilyOfLabel(label);
    if (family == SkinFamily::None) return {};
    // Key labels keep their whole name: "Key3" gives "Img_Key3".
    if (family == SkinFamily::C) return {"Img_" + std::string(label)};
    const std::string picture = "Img_" + std::string(label.substr(4));
    if (family == SkinFamily::A || family == SkinFamily::Web) {
        // For A and Web the copy digit is replaced by each of 1..kPageCopies: "Btn_Exit_2" gives
        // "Img_Exit_1" through "Img_Exit_5", so every page copy's picture changes together.
        const std::string base = picture.substr(0, picture.size() - 1);
        std::vector<std::string> all;
        for (int n = 1; n <= kPageCopies; ++n) all.push_back(base + std::to_string(n));
        return all;
    }
    return {picture};
}

// ---- marquee -------------------------------------------------------------------------------

std::u32string Utf8ToUtf32(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // extra is the count of continuation bytes read from the lead byte's top bits: 110xxxxx
        // gives 1, 1110xxxx gives 2 and 11110xxx gives 3. A stray continuation byte or any other
        // lead gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A bad lead byte, or a sequence cut short by the end of the text, becomes one U+FFFD, and
        // decoding resumes at the next byte.
        if (extra < 0 || i + extra >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // 0x3F >> extra keeps the lead byte's payload bits: 5 bits for two bytes, 4 for three, 3
        // for four. For C3 A9, (0xC3 & 0x1F) << 6 | (0xA9 & 0x3F) gives 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        // The branches pick 1, 2, 3 or 4 bytes by the code point's range; everything from 0x10000
        // up takes four.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

void Marquee::Start(std::string caption) {
    working_ = Utf8ToUtf32(caption);
    // The UTF-8 original is kept untouched for Restore(), while only the working copy rotates.
    restore_ = std::move(caption);
    counter_ = 0;
}

const std::u32string& Marquee::Tick() {
    // The counter is 1 only on the first tick after Start, so the four-space gap is inserted once.
    // Past 65535 the counter wraps to 2, not 1, so the gap is never added again.
    counter_ = counter_ >= 65535 ? 2 : counter_ + 1;
    const std::u32string rest = working_.empty() ? std::u32string() : working_.substr(1);
    const std::u32string first = working_.empty() ? std::u32string() : working_.substr(0, 1);
    // Rotates left by one character: for "abc" the first tick gives "bc    a" and the next gives
    // "c    ab". An empty caption stays empty.
    working_ = counter_ == 1 ? rest + U"    " + first : rest + first;
    return working_;
}

// ---- start-up ------------------------------------------------------------------------------

namespace {
// The array is sized by kStartupStepCount, so a new step needs the count raised as well; this
// order is the one StartupOrder returns.
constexpr std::array<StartupStep, kStartupStepCount> kStartup = {
    StartupStep::InitialState,
    StartupStep::Geometry,
    StartupStep::HandlesInvalid,
    StartupStep::FirstPageVisible,
    StartupStep::LoadSkinImages,
    StartupStep::LoadWebLink,
    StartupStep::ApplyLanguageLayout,
    StartupStep::MacroNameRowHeight,
    StartupStep::LoadDefaultImage,
    StartupStep::InitNoDevice,
    StartupStep::PointerSettings,
    StartupStep::ApplicationTitle,
    StartupStep::RightAlignedBoxes,
    StartupStep::LanguageButton,
    StartupStep::Repaint,
};
}  // namespace

std::span<const StartupStep> StartupOrder() {
    return kStartup;
}

std::string_view StartupStepName(StartupStep step) {
    switch (step) {
        case StartupStep::InitialState:
            return "initial state";
        case StartupStep::Geometry:
            return "geometry";
        case StartupStep::HandlesInvalid:
            return "handles invalid";
        case StartupStep::FirstPageVisible:
            return "first page visible";
        case StartupStep::LoadSkinImages:
            return "LoadSkinImages";
        case StartupStep::LoadWebLink:
            return "LoadWebLink";
        case StartupStep::ApplyLanguageLayout:
            return "ApplyLanguageLayout";
        case StartupStep::MacroNameRowHeight:
            return "macro name row height";
        case StartupStep::LoadDefaultImage:
            return "default image";
        case StartupStep::InitNoDevice:
            return "InitNoDevice";
        case StartupStep::PointerSettings:
            return "pointer settings";
        case StartupStep::ApplicationTitle:
            return "application title";
        case StartupStep::RightAlignedBoxes:
            return "right-aligned boxes";
        case StartupStep::LanguageButton:
            return "language button";
        case StartupStep::Repaint:
            return "repaint";
    }
    // Reached only for a value outside the enum.
    return "";
}

Point CentredOrigin(int screenW, int screenH, int w, int h) {
    // Integer division rounds toward zero, so a window wider than the screen gets a negative
    // origin: a screen of 800 and a window of 1001 give -100.
    return {(screenW - w) / 2, (screenH - h) / 2};
}

Point OriginInArea(int areaX, int areaY, int areaW, int areaH, int w, int h) {
    const Point centred = CentredOrigin(areaW, areaH, w, h);
    // The centred offset is clamped at zero before the area's position is added: an area at x 0
    // and 800 wide with a 1000-wide window keeps x at 0 instead of -100.
    return {areaX + std::max(centred.x, 0), areaY + std::max(centred.y, 0)};
}

Point BusyPopupOrigin(Point window, int windowW, int windowH, int popupW, int popupH) {
    // Centred horizontally on the window; vertically centred, then moved 40 pixels down.
    return {window.x + (windowW - popupW) / 2, window.y + (windowH - popupH) / 2 + 40};
}

std::vector<ShapeRect> ShapeOfPicture(const std::uint8_t* rgba, int width, int height,
                                      std::size_t stride, std::uint32_t keyRgb) {
    std::vector<ShapeRect> rects;
    std::vector<std::pair<int, int>> runs, previous;  // [x, end) of the opaque runs of a row
    std::size_t bandStart = 0;                        // first rect of the band being extended
    // Only the RGB bytes are compared with the key; the fourth byte of each pixel is never read.
    const std::uint8_t kr = (keyRgb >> 16) & 0xFF, kg = (keyRgb >> 8) & 0xFF, kb = keyRgb & 0xFF;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * stride;
        runs.clear();
        for (int x = 0; x < width;) {
            auto key = [&](int at) {
                const std::uint8_t* p = row + 4 * static_cast<std::size_t>(at);
                return p[0] == kr && p[1] == kg && p[2] == kb;
            };
            while (x < width && key(x)) ++x;
            const int start = x;
            while (x < width && !key(x)) ++x;
            // Each row becomes a list of maximal runs of non-key pixels, as [start, end) pairs.
            if (x > start) runs.emplace_back(start, x);
        }
        // A row whose runs equal those of the last new row grows every rectangle of the current
        // band by one pixel: three rows opaque at x 2..5 give the single rectangle {2, 0, 4, 3}. A
        // repeated fully keyed row adds nothing.
        if (y > 0 && runs == previous) {
            for (std::size_t i = bandStart; i < rects.size(); ++i) ++rects[i].height;
            continue;
        }
        // A row that differs starts a new band of one-pixel-high rectangles. previous takes its
        // runs by swap, and runs is cleared at the next row.
        bandStart = rects.size();
        for (const auto& [x0, x1] : runs) rects.push_back({x0, y, x1 - x0, 1});
        previous.swap(runs);
    }
    return rects;
}

}  // namespace kelv::app
