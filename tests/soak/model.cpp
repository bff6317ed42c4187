/*
 * Models the configuration window and the mouse memory it edits, so that each soak step can be
 * applied here as well as to the program under test. Page copies of the param and profile bytes
 * hold what the window shows. Device copies hold what was last read or saved. The macro list is
 * parsed from the packed area and rebuilt into it. Edits change the page state and, while
 * connected, not reading and piecesReachMouse is set, send pieces to the referenced MouseMemory
 * through ParamPiece and WriteKeySlot. Whole transfers (ReadMouse, Reset, LoadProfile,
 * SaveProfile, SaveMacros) move everything at once, and macro library changes are bracketed by
 * BeforeChange and AfterChange so that buttons keep pointing at their macros.
 */
#include "tests/soak/model.h"

#include <algorithm>

#include "keys/catalogue.h"
#include "keys/key_tables.h"
#include "keys/naming.h"
#include "macros/script.h"

namespace kelv::soak {
namespace {

// Catalogue tag that AssignFunction refuses while profileKeyAllowed is false.
constexpr int kTagKbSwitch = 1002;
// The packed macro area is 512 bytes; each macro in it is a 32-byte name field followed by its
// event bytes.
constexpr int kAreaSize = 512;
constexpr int kNameSize = 32;

// Sum of the bytes modulo 256, XORed with 0x5A: for bytes {0x01, 0x02} the sum is 3 and the result
// is 0x59. Callers use it over the first 103 param bytes and the first 144 profile bytes.
std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>((sum & 0xFF) ^ 0x5A);
}

// Keeps the low eight bits, so B(0x1A3) is 0xA3 and B(-1) is 0xFF.
std::uint8_t B(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// Modes each LED type offers (bits 7-6 of LedMode: 0 RGB, 1 Sync, 2 and 3 NT).
bool Offered(int type, int mode) {
    // Type 1 offers modes 0..2, types 2 and 3 offer every mode but 4, and type 0 offers all six.
    if (mode < 0 || mode > 5) return false;
    if (type == 1) return mode <= 2;
    if (type >= 2) return mode != 4;
    return true;
}

// A decimal number made of digits only; nullopt for anything else (or too long to matter).
std::optional<long long> Number(const std::string& text) {
    // The twelve-digit cap keeps v well inside long long, so the loop cannot overflow. Leading
    // zeros are accepted: "0123" gives 123.
    if (text.empty() || text.size() > 12) return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Length of the event record that starts with `type`.
std::size_t RecordLength(std::uint8_t type) {
    // A 0xFE record takes three bytes, the five listed types take two, and anything else takes
    // one, including the 0 terminator.
    if (type == 0xFE) return 3;
    if (type == 0x81 || type == 0x01 || type == 0x82 || type == 0x02 || type == 0xFD) return 2;
    return 1;
}

// Events from `at` up to and including the first terminator found by walking records;
// nullopt when none lies within `limit` bytes.
std::optional<Bytes> WalkEvents(const std::uint8_t* bytes, std::size_t limit) {
    // Stepping by record length keeps a zero operand inside a two- or three-byte record from being
    // read as the terminator. For {0x81, 0x00, 0x00} the walk visits index 0, skips to index 2 and
    // returns all three bytes. A record that runs past limit ends the loop with nullopt, and no
    // byte at or past limit is read.
    std::size_t i = 0;
    while (i < limit) {
        if (bytes[i] == 0) return Bytes(bytes, bytes + i + 1);
        i += RecordLength(bytes[i]);
    }
    return std::nullopt;
}

// What a macro button falls back to when its macro is gone, indexed by button number minus one.
struct Fallback {
    const char* caption;  // language key, or the text itself for button 8
    keys::KeyFunctionCode code;
};
// Button 8 has no language key; AfterChange captions it "Win+D". Buttons 11 and 12 share one
// entry.
const Fallback kFallbacks[12] = {
    {"Str210", {0x01, 0x01, 0, 0}}, {"Str213", {0x01, 0x08, 0, 0}},
    {"Str247", {0x09, 0x01, 0, 0}}, {"Str260", {0x03, 0x02, 0x23, 0}},
    {"Str211", {0x01, 0x02, 0, 0}}, {"Str214", {0x01, 0x10, 0, 0}},
    {"Str248", {0x09, 0x02, 0, 0}}, {nullptr, {0x02, 0x08, 0x07, 0}},
    {"Str212", {0x01, 0x04, 0, 0}}, {"Str243", {0x09, 0x00, 0, 0}},
    {"Str241", {0x08, 0x00, 0, 0}}, {"Str241", {0x08, 0x00, 0, 0}},
};

// Lets the naming code turn a macro code's address into that macro's name; an address with no
// macro gives an empty name.
class Directory : public keys::MacroDirectory {
  public:
    explicit Directory(std::vector<std::pair<std::uint16_t, std::string>> rows)
        : rows_(std::move(rows)) {}
    std::string MacroNameAt(std::uint16_t address) const override {
        for (const auto& [a, name] : rows_)
            if (a == address) return name;
        return "";
    }

  private:
    std::vector<std::pair<std::uint16_t, std::string>> rows_;
};

// Adapter handed to RefreshMacroList to name key usages in decoded scripts.
std::string KeyName(std::uint8_t usage) {
    return std::string(keys::KeyNameFromUsage(usage));
}

}  // namespace

// base_ is the mouse address where the packed area begins, the origin of every macro code's
// address.
ModelWindow::ModelWindow(MouseMemory& mouse, const res::StringTable& texts,
                         std::uint16_t packedBase)
    : mouse_(mouse), texts_(texts), base_(packedBase) {}

// ---- bytes -----------------------------------------------------------------------------------

void ModelWindow::ParamPiece(int offset, std::initializer_list<int> bytes) {
    // Writes only into the mouse's param bytes, at consecutive offsets, and never into pageParam.
    // ParamPiece(52, {10, 10}) sets param[52] and param[53]. Nothing happens when disconnected or
    // when pieces are switched off.
    if (!connected_ || !piecesReachMouse) return;
    int i = 0;
    for (int b : bytes) mouse_.param[static_cast<std::size_t>(offset + i++)] = B(b);
}

keys::KeyFunctionCode ModelWindow::Code(int p, int k) const {
    // Each profile takes 48 bytes and each button 4, so profile 2, button 3 starts at 48 + 8 = 56.
    const std::size_t at = static_cast<std::size_t>(48 * (p - 1) + 4 * (k - 1));
    return {pageProfile[at], pageProfile[at + 1], pageProfile[at + 2], pageProfile[at + 3]};
}

// pageProfile always changes; the mouse copy changes only outside a read, while connected, and
// with pieces reaching the mouse.
void ModelWindow::WriteKeySlot(int p, int k, const keys::KeyFunctionCode& code) {
    const std::size_t at = static_cast<std::size_t>(48 * (p - 1) + 4 * (k - 1));
    std::copy(code.begin(), code.end(), pageProfile.begin() + static_cast<std::ptrdiff_t>(at));
    if (reading_ || !connected_ || !piecesReachMouse) return;
    std::copy(code.begin(), code.end(), mouse_.profile.begin() + static_cast<std::ptrdiff_t>(at));
}

// A macro code addresses the macro's events, past its name. With base 0x100, row 0 is 0x120. If
// macro 0 has 5 event bytes, row 1 is 0x120 + 32 + 5 = 0x145. Any edit to an earlier macro's
// events therefore moves every later address.
std::uint16_t ModelWindow::Address(int row) const {
    int at = base_ + kNameSize;
    for (int j = 0; j < row; ++j)
        at += kNameSize + static_cast<int>(macros_[static_cast<std::size_t>(j)].events.size());
    return static_cast<std::uint16_t>(at);
}

// Type 0x10 followed by the address, high byte first: 0x145 gives {0x10, 0x01, 0x45, 0}.
keys::KeyFunctionCode ModelWindow::MacroCode(int row) const {
    const std::uint16_t a = Address(row);
    return {0x10, B(a >> 8), B(a), 0};
}

std::string ModelWindow::MacroName(int row) const {
    return macros::MacroNameFromField(macros_[static_cast<std::size_t>(row)].name);
}

// The number of bytes the macros take in the packed area, names included.
int ModelWindow::TotalLength() const {
    int total = 0;
    for (const ModelMacro& m : macros_) total += kNameSize + static_cast<int>(m.events.size());
    return total;
}

// Names and events are packed back to back from offset 0. The untouched remainder stays zero,
// which ParseArea reads as the end of the list.
Area ModelWindow::BuildArea() const {
    Area area{};
    std::size_t at = 0;
    for (const ModelMacro& m : macros_) {
        for (std::uint8_t b : m.name) area[at++] = b;
        for (std::uint8_t b : m.events) area[at++] = b;
    }
    return area;
}

// The packed area's records, up to the first position that reads as the end of the list.
void ModelWindow::ParseArea(const Area& area) {
    // The list ends at 15 macros, at a name starting with two zero bytes, at 0xFF in either of the
    // first two name bytes, or at events with no terminator within 256 bytes or before the area's
    // end. Whatever lies after that point is dropped.
    macros_.clear();
    std::size_t at = 0;
    while (macros_.size() < 15 && at + kNameSize < kAreaSize) {
        if ((area[at] == 0 && area[at + 1] == 0) || area[at] == 0xFF || area[at + 1] == 0xFF) break;
        ModelMacro m;
        std::copy_n(area.begin() + static_cast<std::ptrdiff_t>(at), kNameSize, m.name.begin());
        const std::size_t from = at + kNameSize;
        auto events = WalkEvents(area.data() + from, std::min<std::size_t>(256, kAreaSize - from));
        if (!events) break;
        m.events = *events;
        at = from + m.events.size();
        macros_.push_back(std::move(m));
    }
}

// The directory is rebuilt on each call from the current addresses, so a macro code names
// whichever macro starts there now. pageParam[1] supplies the language. With load set, a fire
// code's settings overwrite that fire key's boxes, so across several calls the last fire code
// named wins.
std::string ModelWindow::NameOf(const keys::KeyFunctionCode& code, bool load) {
    std::vector<std::pair<std::uint16_t, std::string>> rows;
    for (int j = 0; j < MacroCount(); ++j) rows.emplace_back(Address(j), MacroName(j));
    const Directory directory(std::move(rows));
    const keys::NamingContext context{texts_, pageParam[1], &directory};
    const keys::CodeName named = keys::NameOfCode(keys::FormatCodeText(code), context);
    if (load && named.fire) {
        FireBoxes& box = fire_[static_cast<std::size_t>(named.fire->fireKey - 1)];
        box.repeat = std::to_string(named.fire->settings.repeat);
        box.delay = std::to_string(named.fire->settings.delay);
        box.continueFlag = named.fire->settings.continueFlag;
    }
    return named.name;
}

std::string ModelWindow::Name(int p, int k, bool load) {
    return NameOf(Code(p, k), load);
}

// ---- showing ---------------------------------------------------------------------------------

void ModelWindow::ShowProfile(int p) {
    // Captions are named with load set, so the fire boxes end up holding this profile's last fire
    // codes. Profile 3 disables every button. Profiles 1 and 2 disable buttons whose captions
    // match the listed keys.
    shown_ = edited_ = p;
    for (int k = 1; k <= 12; ++k) {
        std::string& caption = captions_[static_cast<std::size_t>(k - 1)];
        caption = Name(p, k, true);
        bool enabled = true;
        if (p == 1) enabled = caption != T("Str245");
        if (p == 2) enabled = caption != T("Str242") && caption != T("Str245");
        if (p == 3) enabled = false;
        enabled_[static_cast<std::size_t>(k - 1)] = enabled;
    }
}

// Byte 38 holds the level count minus one in the high nibble and the current index in the low
// nibble. 0x32 gives 4 levels, index 2 and selected level 3. A high nibble above 7 leaves
// levelCount_ as it was. Bytes 39..42 hold two DPI codes each, the odd level in the low nibble,
// and 0x0F keeps the code already held. Bits 5-4 of byte 6 give rate choice 1..4, and 125 <<
// (choice - 1) gives 125, 250, 500 or 1000.
void ModelWindow::RefreshDpi() {
    const int levels = pageParam[38];
    if ((levels >> 4) <= 7) levelCount_ = (levels >> 4) + 1;
    currentIndex_ = levels & 0x0F;
    if (currentIndex_ < 8) selectedLevel_ = currentIndex_ + 1;
    for (int n = 1; n <= 8; ++n) {
        const std::uint8_t byte = pageParam[static_cast<std::size_t>(39 + (n - 1) / 2)];
        const int code = n % 2 == 1 ? byte & 0x0F : byte >> 4;
        if (code != 0x0F) dpiCodes_[static_cast<std::size_t>(n - 1)] = code;
        // The hidden colour texts follow the section for every LED type (they are written back).
        const std::size_t pair = static_cast<std::size_t>(75 + 3 * ((n - 1) / 2));
        const auto nibble = [&](std::size_t j) {
            return n % 2 == 1 ? pageParam[pair + j] & 0x0F : pageParam[pair + j] >> 4;
        };
        dpiColours_[static_cast<std::size_t>(n - 1)] = {nibble(0), nibble(1), nibble(2)};
    }
    rateChoice_ = ((pageParam[6] >> 4) & 3) + 1;
    enumeratedRate_ = 125 << (rateChoice_ - 1);
}

// Type 3 is treated as type 2. A mode the type does not offer leaves no mode selected. The fall
// step rounds byte 53 up to a multiple of 5 and clamps it to 1..10: 23 gives 27 / 5 = 5. Seven
// colour triples start at byte 54.
void ModelWindow::RefreshLighting() {
    const int type = std::min(pageParam[37] >> 6, 2);
    const int mode = pageParam[37] & 0x0F;
    ledType_ = type;
    ledMode_ = Offered(type, mode) ? std::optional<int>(mode) : std::nullopt;
    fallEnabled_ = mode != 0;
    fallStep_ = std::clamp((pageParam[53] + 4) / 5, 1, 10);
    for (int c = 0; c < 7; ++c) {
        const std::size_t at = static_cast<std::size_t>(54 + 3 * c);
        ledColours_[static_cast<std::size_t>(c)] = {pageParam[at], pageParam[at + 1],
                                                    pageParam[at + 2]};
    }
}

// Names all 36 slots in profile order with load, so the fire boxes end up holding the last fire
// code found for each key.
void ModelWindow::NameAll() {
    for (int p = 1; p <= 3; ++p)
        for (int k = 1; k <= 12; ++k) Name(p, k, true);
}

// Naming the active profile again afterwards makes its fire codes, rather than profile 3's, the
// ones left in the boxes. Byte 33 is capped at 2 to give profile 1..3.
void ModelWindow::RefreshFireKey() {
    NameAll();
    const int p = std::min<int>(pageParam[33], 2) + 1;
    for (int k = 1; k <= 12; ++k) Name(p, k, true);
}

// Unlike RefreshFireKey it loads no fire settings: naming all codes here would put the last fire
// code of any profile into the boxes after the profile's own, and the next fire edit would write
// those values into the profile's fire buttons.
void ModelWindow::RefreshAimKey() {
    // The aim level comes from the last button named Str234 whose level byte is 11 or less; with
    // no such button it becomes 1.
    const int p = std::min<int>(pageParam[33], 2) + 1;
    bool found = false;
    for (int k = 1; k <= 12; ++k) {
        if (Name(p, k, false) != T("Str234")) continue;
        found = true;
        const int t = Code(p, k)[1];
        if (t <= 11) aimLevel_ = t + 1;
    }
    if (!found) aimLevel_ = 1;
}

// DPI and lighting are read before the key names. Fire boxes are loaded before the aim level. The
// final ShowProfile loads the active profile's fire settings once more.
void ModelWindow::RefreshAll() {
    RefreshDpi();
    RefreshLighting();
    RefreshFireKey();
    RefreshAimKey();
    const int active = std::min<int>(pageParam[33], 2);
    page_ = static_cast<ModelPage>(active);
    ShowProfile(active + 1);
}

// ---- whole transfers -------------------------------------------------------------------------

void ModelWindow::StartWithoutMouse(const Bytes& image) {
    // The image holds 104 param bytes at offset 0, 145 profile bytes at 104 and the packed area at
    // 256. The mouse memory is not touched.
    connected_ = false;
    std::copy_n(image.begin(), 104, deviceParam.begin());
    std::copy_n(image.begin() + 104, 145, deviceProfile.begin());
    pageParam = deviceParam;
    pageProfile = deviceProfile;
    Area area{};
    std::copy_n(image.begin() + 256, kAreaSize, area.begin());
    ParseArea(area);
    RefreshAll();
}

// reading_ stays set throughout so that the refresh and the SwitchPage call send no pieces and
// leave the aim level alone. lostView_ is cleared first because SwitchPage refuses while it is
// set.
void ModelWindow::ReadMouse() {
    connected_ = true;
    reading_ = true;
    ParseArea(mouse_.area);
    selected_.reset();
    script_.clear();
    pageParam = deviceParam = mouse_.param;
    pageProfile = deviceProfile = mouse_.profile;
    RefreshAll();
    lostView_ = false;
    if (page_ == ModelPage::Main || page_ == ModelPage::Switch || page_ == ModelPage::Fixed)
        SwitchPage(page_);
    reading_ = false;
}

// Clearing ledType_ makes LedModeClick refuse until the next read. Selection and script are
// dropped, and the page bytes stay as they were.
void ModelWindow::LoseMouse() {
    connected_ = false;
    lostView_ = true;
    ledType_.reset();
    enumeratedRate_ = 0;
    selected_.reset();
    script_.clear();
}

// Ignored without a connection. Uses the same image layout as StartWithoutMouse, then writes the
// whole param, profile and packed area to the mouse at once.
void ModelWindow::Reset(const Bytes& image) {
    if (!connected_) return;
    Area area{};
    std::copy_n(image.begin() + 256, kAreaSize, area.begin());
    ParseArea(area);
    selected_.reset();
    script_.clear();
    std::copy_n(image.begin(), 104, deviceParam.begin());
    std::copy_n(image.begin() + 104, 145, deviceProfile.begin());
    pageParam = deviceParam;
    pageProfile = deviceProfile;
    RefreshAll();
    mouse_.param = pageParam;
    mouse_.profile = pageProfile;
    mouse_.area = BuildArea();
    lostView_ = false;
}

// Folds the page controls back into pageParam, the inverse of RefreshDpi and RefreshLighting. A
// DPI code of 12 or more is written as 0x0F. Type 0 stores the mode alone, type 1 stores 0x40 |
// mode, and type 2 keeps the high nibble. Fall step 4 writes 20 into both bytes 52 and 53, and
// each colour channel takes a whole byte.
void ModelWindow::WritePagesBack() {
    Param& p = pageParam;
    if (selectedLevel_) p[38] = B((levelCount_ - 1) * 16 + (*selectedLevel_ - 1));
    for (int n = 1; n <= 8; ++n) {
        const int code = dpiCodes_[static_cast<std::size_t>(n - 1)];
        const int nibble = code < 12 ? code : 0x0F;
        std::uint8_t& byte = p[static_cast<std::size_t>(39 + (n - 1) / 2)];
        byte = n % 2 == 1 ? B((byte & 0xF0) | nibble) : B((byte & 0x0F) | nibble << 4);
    }
    for (int pair = 0; pair < 4; ++pair) {
        const Colour& odd = dpiColours_[static_cast<std::size_t>(2 * pair)];
        const Colour& even = dpiColours_[static_cast<std::size_t>(2 * pair + 1)];
        const std::size_t at = static_cast<std::size_t>(75 + 3 * pair);
        p[at] = B(even.r << 4 | odd.r);
        p[at + 1] = B(even.g << 4 | odd.g);
        p[at + 2] = B(even.b << 4 | odd.b);
    }
    if (rateChoice_ >= 1 && rateChoice_ <= 4) p[6] = B((p[6] & 0xCF) | (rateChoice_ - 1) << 4);
    if (ledType_ && ledMode_) {
        if (*ledType_ == 0) p[37] = B(*ledMode_);
        if (*ledType_ == 1) p[37] = B(0x40 | *ledMode_);
        if (*ledType_ == 2) p[37] = B((p[37] & 0xF0) | *ledMode_);
    }
    p[52] = p[53] = B(5 * fallStep_);
    for (int c = 0; c < 7; ++c) {
        const Colour& colour = ledColours_[static_cast<std::size_t>(c)];
        const std::size_t at = static_cast<std::size_t>(54 + 3 * c);
        p[at] = B(colour.r);
        p[at + 1] = B(colour.g);
        p[at + 2] = B(colour.b);
    }
}

// The file is 104 param bytes, 145 profile bytes and seven 0xFF bytes, making 256, followed by the
// 512-byte area: 768 bytes in all. Byte 0 becomes 0xE0, the mark LoadProfile requires. The device
// copies are updated, but the mouse is not written.
std::optional<Bytes> ModelWindow::SaveProfile() {
    if (!connected_) return std::nullopt;
    WritePagesBack();
    pageParam[0] = 0xE0;
    pageParam[103] = Checksum(pageParam.data(), 103);
    pageProfile[144] = Checksum(pageProfile.data(), 144);
    deviceParam = pageParam;
    deviceProfile = pageProfile;
    Bytes file(pageParam.begin(), pageParam.end());
    file.insert(file.end(), pageProfile.begin(), pageProfile.end());
    file.insert(file.end(), 7, 0xFF);
    const Area area = BuildArea();
    file.insert(file.end(), area.begin(), area.end());
    return file;
}

// The file needs a connection and 0xE0 at byte 0. over copies only as far as the file reaches, so
// a short file leaves the remaining param, profile and area bytes at their current values; the
// area starts from the current macros. Everything is then written to the mouse.
bool ModelWindow::LoadProfile(const Bytes& file) {
    if (!connected_ || file.empty() || file[0] != 0xE0) return false;
    const auto over = [&](auto& target, std::size_t from) {
        for (std::size_t i = 0; i < target.size() && from + i < file.size(); ++i)
            target[i] = file[from + i];
    };
    Area area = BuildArea();
    over(area, 256);
    ParseArea(area);
    selected_.reset();
    script_.clear();
    over(deviceParam, 0);
    over(deviceProfile, 104);
    pageParam = deviceParam;
    pageProfile = deviceProfile;
    RefreshAll();
    mouse_.param = pageParam;
    mouse_.profile = pageProfile;
    mouse_.area = BuildArea();
    return true;
}

// On profile 1 or 2, every macro button whose caption names a macro is pointed at that macro's
// current address. When two macros share the caption the later row wins, because the loop does not
// stop at the first match. The checksum and device copy change even when disconnected.
void ModelWindow::SaveMacros() {
    if (shown_ == 1 || shown_ == 2) {
        for (int k = 1; k <= 12; ++k) {
            if (Code(shown_, k)[0] != 0x10) continue;
            for (int j = 0; j < MacroCount(); ++j) {
                if (Caption(k) == MacroName(j)) {
                    const keys::KeyFunctionCode code = MacroCode(j);
                    const std::size_t at =
                        static_cast<std::size_t>(48 * (shown_ - 1) + 4 * (k - 1));
                    std::copy(code.begin(), code.end(),
                              pageProfile.begin() + static_cast<std::ptrdiff_t>(at));
                }
            }
        }
    }
    pageProfile[144] = Checksum(pageProfile.data(), 144);
    deviceProfile = pageProfile;
    if (!connected_) return;
    mouse_.profile = pageProfile;
    mouse_.area = BuildArea();
}

// ---- page switches ---------------------------------------------------------------------------

void ModelWindow::SwitchPage(ModelPage page) {
    // Switch needs some profile 1 button named Str242, and Fixed needs some profile 2 button named
    // Str245. A page past index 2 clears edited_, so no key edit applies there. ShowProfile runs
    // before byte 33 is set, and RefreshAimKey runs after, because it reads byte 33.
    if (!connected_ || lostView_) return;
    const auto any = [&](int p, const char* key) {
        for (int k = 1; k <= 12; ++k)
            if (Name(p, k, false) == T(key)) return true;
        return false;
    };
    if (page == ModelPage::Switch && !any(1, "Str242")) return;
    if (page == ModelPage::Fixed && !any(2, "Str245")) return;
    page_ = page;
    const int index = static_cast<int>(page);
    if (index > 2) {
        edited_ = 0;
        return;
    }
    if (!reading_) ParamPiece(33, {index});
    if (page == ModelPage::Main) profileKeyAllowed = true;
    if (page == ModelPage::Switch) profileKeyAllowed = false;
    ShowProfile(index + 1);
    pageParam[33] = B(index);
    RefreshAimKey();
}

// ---- key page --------------------------------------------------------------------------------

bool ModelWindow::LastLeftKey(int k) const {
    // True when k holds the only Str210 caption. Combinations and macros are refused there so that
    // the caption is never lost.
    if (Caption(k) != T("Str210")) return false;
    for (int other = 1; other <= 12; ++other)
        if (other != k && Caption(other) == T("Str210")) return false;
    return true;
}

bool ModelWindow::Editable(int k) const {
    return (edited_ == 1 || edited_ == 2) && k >= 1 && k <= 12 &&
           enabled_[static_cast<std::size_t>(k - 1)];
}

// The repeat must be 0..15 and the delay 0..65535. Continue adds 143 rather than 15, which sets
// bit 7. Repeat 3 with continue gives 146 (0x92), and delay 300 gives 0x01, 0x2C.
std::optional<keys::KeyFunctionCode> ModelWindow::FireCode(int fireKey) const {
    const FireBoxes& box = fire_[static_cast<std::size_t>(fireKey - 1)];
    const auto repeat = Number(box.repeat);
    const auto delay = Number(box.delay);
    if (!repeat || !delay || *repeat > 15 || *delay > 0xFFFF) return std::nullopt;
    const int b1 = static_cast<int>(*repeat) + (box.continueFlag ? 143 : 15);
    return keys::KeyFunctionCode{0x06, B(b1), B(static_cast<int>(*delay >> 8)),
                                 B(static_cast<int>(*delay))};
}

// The new caption is put in place before the check for a remaining Str210. If none is left, the
// button is captioned Str210 and nothing is written. Fire codes come from the boxes, aim from
// aimLevel_, and everything else from the catalogue text. A failure restores the old caption.
void ModelWindow::AssignFunction(int k, int tag) {
    if (!Editable(k)) return;
    const keys::CatalogueEntry* entry = keys::FindCatalogueEntry(tag);
    if (!entry || (tag == kTagKbSwitch && !profileKeyAllowed)) return;
    std::string& caption = captions_[static_cast<std::size_t>(k - 1)];
    const std::string old = caption;
    const std::string name = T(entry->nameKey);
    caption = name;
    if (std::find(captions_.begin(), captions_.end(), T("Str210")) == captions_.end()) {
        caption = T("Str210");
        return;
    }
    std::optional<keys::KeyFunctionCode> code;
    if (tag >= keys::tag::kFire1 && tag <= keys::tag::kFire3) {
        code = FireCode(tag - keys::tag::kFire1 + 1);
    } else if (tag == keys::tag::kAim) {
        if (aimLevel_ && *aimLevel_ >= 1 && *aimLevel_ <= 12)
            code = keys::KeyFunctionCode{0x05, B(*aimLevel_ - 1), 0, 0};
    } else {
        code = keys::ParseCodeText(entry->codeText);
    }
    if (!code) {
        caption = old;
        return;
    }
    WriteKeySlot(edited_, k, *code);
    // On profile 1, assigning to or from Str242 also writes the same slot of profiles 2 and 3.
    if (edited_ == 1 && (name == T("Str242") || old == T("Str242"))) {
        WriteKeySlot(2, k, *code);
        WriteKeySlot(3, k, *code);
    }
}

void ModelWindow::AssignCombination(int k, const std::string& text, const std::string& code) {
    if (!Editable(k) || LastLeftKey(k)) return;
    const auto bytes = keys::ParseCodeText(code);
    if (!bytes) return;
    captions_[static_cast<std::size_t>(k - 1)] = text;
    WriteKeySlot(edited_, k, *bytes);
}

void ModelWindow::AssignMacro(int k, int row) {
    if (!Editable(k) || LastLeftKey(k) || row < 0 || row >= MacroCount()) return;
    captions_[static_cast<std::size_t>(k - 1)] = MacroName(row);
    WriteKeySlot(edited_, k, MacroCode(row));
}

// ---- Advanced page ---------------------------------------------------------------------------

void ModelWindow::DpiLevelClick(int level) {
    // Clicking the first level past the count adds a level, and clicking the last level removes
    // it. A single level is never removed. With 3 levels, clicking 4 gives 4 levels. Clicking 3
    // gives 2 levels and, if index 2 was current, moves the current level to 2. Any other click
    // changes nothing but still sends byte 38.
    const auto on = [&](int n) { return n >= 1 && n <= levelCount_; };
    if (on(level) && levelCount_ == 1) return;
    if (!on(level) && on(level - 1)) {
        ++levelCount_;
    } else if (on(level) && level == levelCount_) {
        --levelCount_;
        if (currentIndex_ == level - 1) {
            selectedLevel_ = level - 1;
            currentIndex_ = level - 2;
        }
    }
    if (!reading_) ParamPiece(38, {(levelCount_ - 1) * 16 + currentIndex_});
}

void ModelWindow::DpiCurrentClick(int level) {
    if (level < 1 || level > levelCount_) return;
    selectedLevel_ = level;
    currentIndex_ = level - 1;
    if (!reading_) ParamPiece(38, {(levelCount_ - 1) * 16 + currentIndex_});
}

// step is 1-based and the code 0-based. Level 3 pairs with level 4: odd is 3, and byte 40 gets
// code[3] << 4 | code[2]. Byte 38 is then sent twice, first naming another level (index 1 when the
// current index is 0) and then the current one.
void ModelWindow::DpiValueClick(int level, int step) {
    if (level < 1 || level > levelCount_) return;
    dpiCodes_[static_cast<std::size_t>(level - 1)] = step - 1;
    if (reading_) return;
    const int odd = (level - 1) / 2 * 2 + 1;
    const int pair = (dpiCodes_[static_cast<std::size_t>(odd)] & 0x0F) << 4 |
                     (dpiCodes_[static_cast<std::size_t>(odd - 1)] & 0x0F);
    ParamPiece(39 + (level - 1) / 2, {pair});
    const int away = currentIndex_ != 0 ? currentIndex_ - 1 : 1;
    ParamPiece(38, {(levelCount_ - 1) * 16 + away});
    ParamPiece(38, {(levelCount_ - 1) * 16 + currentIndex_});
}

void ModelWindow::DpiColourClick(int level, std::optional<Colour> picked) {
    if (level < 1 || level > levelCount_ || pageParam[37] >> 6 == 1 || !picked) return;
    dpiColours_[static_cast<std::size_t>(level - 1)] = {picked->r * 15 / 255, picked->g * 15 / 255,
                                                        picked->b * 15 / 255};
    if (reading_) return;
    const int pair = (level - 1) / 2;
    const Colour& odd = dpiColours_[static_cast<std::size_t>(2 * pair)];
    const Colour& even = dpiColours_[static_cast<std::size_t>(2 * pair + 1)];
    ParamPiece(75 + 3 * pair, {even.r << 4 | odd.r, even.g << 4 | odd.g, even.b << 4 | odd.b});
}

// A restart follows only when the chosen rate is above the one read when the mouse was found:
// choice 3 restarts from 125 or 250, and choice 1 never does. The re-read picks up byte 6, which
// was sent just before.
void ModelWindow::RateClick(int choice) {
    rateChoice_ = choice;
    if (reading_) return;
    pageParam[6] = B((pageParam[6] & 0xCF) | (choice - 1) << 4);
    const int read = enumeratedRate_;
    const bool restart = (choice == 2 && read == 125) ||
                         (choice == 3 && (read == 125 || read == 250)) ||
                         (choice == 4 && read != 1000);
    ParamPiece(6, {pageParam[6]});
    if (!restart || !connected_) return;
    // The mouse restarts, leaves the bus and is found and read again.
    LoseMouse();
    ReadMouse();
}

// Every button named Str234 on the active profile gets the current level; profile 3 is never
// written. aimLevel_ must hold a value here. With no such button, outside a read, the level falls
// back to 1.
bool ModelWindow::SettingAimKey() {
    const int p = std::min<int>(pageParam[33], 2) + 1;
    bool any = false;
    if (p != 3) {
        for (int k = 1; k <= 12; ++k) {
            if (Name(p, k, false) != T("Str234")) continue;
            any = true;
            WriteKeySlot(p, k, {0x05, B(*aimLevel_ - 1), 0, 0});
        }
    }
    if (!any && !reading_) aimLevel_ = 1;
    return any;
}

void ModelWindow::AimClick(int step) {
    aimLevel_ = step;
    if (!reading_) SettingAimKey();
}

// All carriers are collected before anything is written, so a code that a new repeat count makes
// name as another fire key still counts as this key's carrier. A key whose boxes do not parse
// leaves its buttons unchanged.
void ModelWindow::SettingFireKey() {
    const int p = std::min<int>(pageParam[33], 2) + 1;
    if (p == 3) return;
    // The buttons that carry each fire key are the fire codes captioned with its name: a code
    // rewritten with another repeat count may name as another key, its caption stays. Without
    // the profile's captions, the names of its codes.
    std::array<std::vector<int>, 3> carriers;
    for (int n = 1; n <= 3; ++n) {
        // Fire keys 1..3 are named by the keys Str231 to Str233.
        const std::string name = T("Str23" + std::to_string(n));
        for (int k = 1; k <= 12; ++k) {
            const bool carries = shown_ == p ? Caption(k) == name && Code(p, k)[0] == 0x06
                                             : Name(p, k, false) == name;
            if (carries) carriers[static_cast<std::size_t>(n - 1)].push_back(k);
        }
    }
    for (int n = 1; n <= 3; ++n) {
        const auto code = FireCode(n);
        if (!code) continue;
        for (int k : carriers[static_cast<std::size_t>(n - 1)]) WriteKeySlot(p, k, *code);
    }
}

void ModelWindow::FireChanged() {
    if (connected_ && !reading_) SettingFireKey();
}

// Typing "20" over "5" makes the changes "2" and "20", then leaving the box clamps it to "15", a
// third change. Typing nothing empties the box, and leaving sets it to "1". Text that is not a
// number stays as typed, and FireCode then refuses it.
void ModelWindow::TypeRepeat(int fireKey, const std::string& text) {
    std::string& box = fire_[static_cast<std::size_t>(fireKey - 1)].repeat;
    // Typed over the selected text, one key at a time: each key is a change of its own.
    for (std::size_t n = text.empty() ? 0 : 1; n <= text.size(); ++n) {
        if (box == text.substr(0, n)) continue;
        box = text.substr(0, n);
        FireChanged();
    }
    std::string left = box;
    if (left.empty()) left = "1";
    if (const auto v = Number(left); v && *v > 15) left = "15";
    if (left != box) {
        box = left;
        FireChanged();
    }
}

// Each prefix is sent as typed, so typing "5000" passes through 5, 50, 500 and 5000 before leaving
// clamps it to 4094. An empty box becomes "0".
void ModelWindow::TypeDelay(int fireKey, const std::string& text) {
    std::string& box = fire_[static_cast<std::size_t>(fireKey - 1)].delay;
    // Typed over the selected text, one key at a time: each key is a change of its own.
    for (std::size_t n = text.empty() ? 0 : 1; n <= text.size(); ++n) {
        if (box == text.substr(0, n)) continue;
        box = text.substr(0, n);
        FireChanged();
    }
    std::string left = box;
    if (left.empty()) left = "0";
    if (const auto v = Number(left); v && *v > 4094) left = "4094";
    if (left != box) {
        box = left;
        FireChanged();
    }
}

// Unlike FireChanged it does not require a connection; WriteKeySlot still keeps the mouse out of
// it.
void ModelWindow::ToggleContinue(int fireKey) {
    bool& flag = fire_[static_cast<std::size_t>(fireKey - 1)].continueFlag;
    flag = !flag;
    if (!reading_) SettingFireKey();
}

// ---- Breathing Light page --------------------------------------------------------------------

void ModelWindow::LedModeClick(int mode) {
    // Only the mouse's byte 37 gets the mode, with the high nibble kept; pageParam changes at
    // WritePagesBack. Mode 0 disables the fall step.
    if (!ledType_ || !Offered(*ledType_, mode)) return;
    ledMode_ = mode;
    fallEnabled_ = mode != 0;
    if (!reading_) ParamPiece(37, {(pageParam[37] & 0xF0) | mode});
}

// pageParam[53] changes at once, so a later RefreshLighting reads the new step; the mouse gets
// bytes 52 and 53.
void ModelWindow::FallClick(int step) {
    if (!fallEnabled_) return;
    fallStep_ = step;
    if (reading_) return;
    pageParam[53] = B(5 * step);
    ParamPiece(52, {5 * step, 5 * step});
}

// Same scaling and type 1 refusal as DpiColourClick; colour is 1..7.
void ModelWindow::LedColourClick(int colour, std::optional<Colour> picked) {
    if (pageParam[37] >> 6 == 1 || !picked) return;
    Colour& c = ledColours_[static_cast<std::size_t>(colour - 1)];
    c = {picked->r * 15 / 255, picked->g * 15 / 255, picked->b * 15 / 255};
    if (!reading_) ParamPiece(54 + 3 * (colour - 1), {c.r, c.g, c.b});
}

// ---- macro buttons around library changes ----------------------------------------------------

std::vector<ModelWindow::Entry> ModelWindow::Entries() const {
    // Snapshot of row, name and address, which AfterChange uses to find where each macro code
    // pointed.
    std::vector<Entry> entries;
    for (int j = 0; j < MacroCount(); ++j) entries.push_back({j, MacroName(j), Address(j)});
    return entries;
}

// With byName, a button is marked when its caption names a macro and its code on profile 1, or
// otherwise on profile 2, is a macro code naming that macro. Indices 0..11 are profile 1 and
// 12..23 profile 2. Captions are the shown profile's.
void ModelWindow::BeforeChange(bool byName) {
    before_ = Entries();
    marks_ = {};
    if (!byName) return;
    for (int k = 1; k <= 12; ++k) {
        for (const Entry& e : before_) {
            if (e.name.empty() || Caption(k) != e.name) continue;
            // Only macro buttons: a combination or function that bears a macro's name stays.
            if (Code(1, k)[0] == 0x10 && Name(1, k, false) == e.name) {
                marks_[static_cast<std::size_t>(k - 1)] = true;
            } else if (Code(2, k)[0] == 0x10 && Name(2, k, false) == e.name) {
                marks_[static_cast<std::size_t>(12 + k - 1)] = true;
            }
        }
    }
}

template <typename Map>
void ModelWindow::AfterChange(Map rowAfter, bool send) {
    const auto store = [&](int p, int k, const keys::KeyFunctionCode& code) {
        if (send) {
            WriteKeySlot(p, k, code);
        } else {
            const std::size_t at = static_cast<std::size_t>(48 * (p - 1) + 4 * (k - 1));
            std::copy(code.begin(), code.end(),
                      pageProfile.begin() + static_cast<std::ptrdiff_t>(at));
        }
    };
    const auto fallbackCaption = [&](int k) {
        const Fallback& f = kFallbacks[k - 1];
        return f.caption ? T(f.caption) : std::string("Win+D");
    };
    // By name: the marked buttons point at the last macro their caption names.
    const std::array<bool, 24> marked = marks_;
    for (int k = 1; k <= 12; ++k) {
        for (int p = 1; p <= 2; ++p) {
            if (!marked[static_cast<std::size_t>(12 * (p - 1) + k - 1)]) continue;
            std::optional<int> found;
            for (int j = 0; j < MacroCount(); ++j)
                if (MacroName(j) == Caption(k)) found = j;
            if (found) {
                store(p, k, MacroCode(*found));
            } else {
                captions_[static_cast<std::size_t>(k - 1)] = fallbackCaption(k);
                store(p, k, kFallbacks[k - 1].code);
            }
        }
    }
    // By address: every other macro button follows the macro it ran.
    for (int p = 1; p <= 3; ++p) {
        for (int k = 1; k <= 12; ++k) {
            if (p <= 2 && marked[static_cast<std::size_t>(12 * (p - 1) + k - 1)]) continue;
            const keys::KeyFunctionCode code = Code(p, k);
            if (code[0] != 0x10) continue;
            const std::uint16_t address = static_cast<std::uint16_t>(code[1] << 8 | code[2]);
            const auto was = std::find_if(before_.begin(), before_.end(),
                                          [&](const Entry& e) { return e.address == address; });
            if (was == before_.end()) continue;
            const int now = rowAfter(was->row);
            keys::KeyFunctionCode next;
            std::string caption;
            if (now >= 0 && now < MacroCount()) {
                next = MacroCode(now);
                caption = MacroName(now);
            } else {
                next = kFallbacks[k - 1].code;
                caption = fallbackCaption(k);
            }
            if (p == shown_) captions_[static_cast<std::size_t>(k - 1)] = caption;
            if (next != code) store(p, k, next);
        }
    }
    marks_ = {};
}

// ---- kelvctl's starting points ---------------------------------------------------------------

void ModelWindow::StartCommand(bool withMacros) {
    // Copies the mouse into the page state without naming keys or loading boxes; the macros are
    // re-parsed only when asked.
    connected_ = true;
    reading_ = false;
    pageParam = mouse_.param;
    pageProfile = mouse_.profile;
    if (withMacros) ParseArea(mouse_.area);
    RefreshDpi();
    RefreshLighting();
}

// Sets the active profile and captions without loading any fire boxes.
void ModelWindow::CommandProfile(int p) {
    pageParam[33] = B(p - 1);
    shown_ = edited_ = p;
    for (int k = 1; k <= 12; ++k) captions_[static_cast<std::size_t>(k - 1)] = Name(p, k, false);
}

// Loads boxes from every profile in order. The aim level comes from the last code of type 0x05 in
// profile p with level 11 or less, by code rather than by name.
void ModelWindow::CommandLoadFireAim(int p) {
    NameAll();
    aimLevel_ = 1;
    for (int k = 1; k <= 12; ++k) {
        const keys::KeyFunctionCode code = Code(p, k);
        if (code[0] == 0x05 && code[1] <= 11) aimLevel_ = code[1] + 1;
    }
}

void ModelWindow::CommandSetFire(int fireKey, const FireBoxes& boxes) {
    fire_[static_cast<std::size_t>(fireKey - 1)] = boxes;
    SettingFireKey();
}

bool ModelWindow::ProfileNames(int p, std::string_view key) {
    for (int k = 1; k <= 12; ++k)
        if (Name(p, k, false) == T(key)) return true;
    return false;
}

// A macro holding only its terminator counts zero events.
int ModelWindow::ScriptLength(int row) const {
    const Bytes& events = macros_[static_cast<std::size_t>(row)].events;
    if (events.size() <= 1) return 0;
    return static_cast<int>(macros::RefreshMacroList(events, KeyName).script.EventCount());
}

// ---- Macro page ------------------------------------------------------------------------------

int ModelWindow::EventCount() const {
    return script_.empty() ? 0 : static_cast<int>(script_.size()) - 1;
}

void ModelWindow::LoadScript() {
    script_.clear();
    if (!selected_) return;
    const Bytes& events = macros_[static_cast<std::size_t>(*selected_)].events;
    if (events.size() <= 1) return;
    const macros::DecodedMacro decoded = macros::RefreshMacroList(events, KeyName);
    script_ = decoded.script.Lines();
}

void ModelWindow::SelectMacro(int row) {
    if (row < 0 || row >= MacroCount()) return;
    selected_ = row;
    LoadScript();
}

// Refused at 15 macros, or when another 32-byte name would bring the total to 500 or more. The new
// macro holds only a terminator and becomes selected.
void ModelWindow::NewMacro(const std::string& name) {
    if (MacroCount() == 15 || TotalLength() + 32 >= 500) return;
    if (name.empty()) return;
    const macros::NameField field = macros::MacroNameStrToUnicode(name);
    if (!macros::PackedLayoutAcceptsName(field)) return;
    macros_.push_back({field, {0}});
    selected_ = MacroCount() - 1;
    LoadScript();
}

// Names are fixed-size, so no address moves. The identity mapping stores no code and only
// refreshes captions on the shown profile.
void ModelWindow::RenameMacro(const std::string& name) {
    if (!selected_ || name.empty()) return;
    const macros::NameField field = macros::MacroNameStrToUnicode(name);
    if (!macros::PackedLayoutAcceptsName(field)) return;
    BeforeChange(false);
    macros_[static_cast<std::size_t>(*selected_)].name = field;
    AfterChange([](int row) { return row; }, false);
}

void ModelWindow::DeleteMacro() {
    if (!selected_) return;
    const int k = *selected_;
    BeforeChange(true);
    macros_.erase(macros_.begin() + k);
    // Deleting row 1 of 3 maps row 0 to 0, row 1 to -1 (fallback) and row 2 to 1. Later macros
    // shift down by the removed 32 plus event bytes, and the moved codes are sent.
    AfterChange([k](int row) { return row < k ? row : row == k ? -1 : row - 1; }, true);
    script_.clear();
    if (macros_.empty()) {
        selected_.reset();
    } else {
        // The selection moves to the row above, or stays at 0.
        selected_ = k > 0 ? k - 1 : 0;
        LoadScript();
    }
}

// The macro shrinks to its terminator, so later macros move down and their buttons are re-sent.
void ModelWindow::ClearMacro(bool yes) {
    if (!selected_ || !yes) return;
    BeforeChange(true);
    macros_[static_cast<std::size_t>(*selected_)].events = {0};
    AfterChange([](int row) { return row; }, true);
    LoadScript();
}

// selected_ must hold a row. The events are limited to 256 bytes and the area to 512. Codes moved
// here change only pageProfile, and script_ takes the given lines without decoding them again.
bool ModelWindow::StoreScript(const std::vector<std::string>& lines) {
    const Bytes events = macros::MacroListToBin(macros::MacroScript(lines));
    ModelMacro& m = macros_[static_cast<std::size_t>(*selected_)];
    const int total =
        TotalLength() - static_cast<int>(m.events.size()) + static_cast<int>(events.size());
    if (events.size() > 256 || total > kAreaSize) return false;
    BeforeChange(false);
    m.events = events;
    AfterChange([](int row) { return row; }, false);
    script_ = lines;
    return true;
}

void ModelWindow::DeleteEvent(int item) {
    if (!selected_ || item < 0 || item >= EventCount()) return;
    std::vector<std::string> lines = script_;
    const std::size_t s = static_cast<std::size_t>(item);
    const std::string line = lines[s + 1];
    const std::string name = macros::KeyNameOfLine(line);
    if (line[0] == '0') {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(s + 1));
    } else if (line[0] == '1') {
        std::optional<std::size_t> partner;
        for (std::size_t j = s + 2; j < lines.size() && !partner; ++j)
            if (macros::KeyNameOfLine(lines[j]) == name) partner = j;
        if (partner) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*partner));
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(s + 1));
    } else {
        std::optional<std::size_t> partner;
        for (std::size_t j = s; j >= 1 && !partner; --j)
            if (macros::KeyNameOfLine(lines[j]) == name) partner = j;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(s + 1));
        if (partner) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*partner));
    }
    StoreScript(lines);
}

// A non-number becomes "1" and a number is clamped to 1..65535; an empty field stays empty, giving
// "0 ". Before event item, the line goes to index item + 1, and after it to item + 2.
void ModelWindow::InsertDelay(int item, bool after, const std::string& field) {
    if (!selected_ || item < 0 || item >= EventCount()) return;
    std::string text = field;
    if (!text.empty()) {
        const auto v = Number(text);
        if (!v) {
            text = "1";
        } else {
            text = std::to_string(std::clamp<long long>(*v, 1, 65535));
        }
    }
    std::vector<std::string> lines = script_;
    const std::size_t at = static_cast<std::size_t>(item) + (after ? 2 : 1);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "0 " + text);
    StoreScript(lines);
}

// 288 bytes is a 32-byte name plus 256 event bytes. The selected macro is replaced only if its
// events terminate and the area stays within 512 bytes.
void ModelWindow::ImportOne(const Bytes& file) {
    if (!selected_ || file.size() != 288) return;
    ModelMacro m;
    std::copy_n(file.begin(), kNameSize, m.name.begin());
    // A name that reads as the end of the list would lose this macro and every one after it.
    if (!macros::PackedLayoutAcceptsName(m.name)) return;
    const auto events = WalkEvents(file.data() + kNameSize, 256);
    if (!events) return;
    m.events = *events;
    const ModelMacro& old = macros_[static_cast<std::size_t>(*selected_)];
    if (TotalLength() - static_cast<int>(old.events.size()) + static_cast<int>(m.events.size()) >
        kAreaSize)
        return;
    BeforeChange(false);
    macros_[static_cast<std::size_t>(*selected_)] = m;
    AfterChange([](int row) { return row; }, false);
    LoadScript();
}

// The name and events, padded with zeros to the 288 bytes ImportOne expects.
std::optional<Bytes> ModelWindow::ExportOne() const {
    if (!selected_) return std::nullopt;
    const ModelMacro& m = macros_[static_cast<std::size_t>(*selected_)];
    Bytes file(m.name.begin(), m.name.end());
    file.insert(file.end(), m.events.begin(), m.events.end());
    file.resize(288, 0);
    return file;
}

}  // namespace kelv::soak
