/*
 * Generates a seeded stream of random user steps, applies each one to a target and to a model of
 * the window and mouse, and reports the first step where the two mice, or their saved and exported
 * files, differ. NextOp draws each step from the World, the model's view of the window, so steps
 * fit the page, buttons and macros the model shows. An edit for a page the window does not show is
 * replaced by a switch to that page. ModelStep then plays the same Op on the model, and kelvctl
 * commands run through a separate model window over the same mouse memory. The seed fixes the
 * setup and, together with the buttons the target shows, the whole step sequence.
 */
#include "tests/soak/driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "cli/cli.h"
#include "keys/catalogue.h"
#include "keys/combination.h"
#include "macros/events.h"
#include "resources/ascii.h"
#include "resources/bundle.h"
#include "resources/language.h"

namespace kelv::soak {
namespace {

using Rng = std::mt19937_64;

// Both ends are included, so Pick(rng, 0, 5) gives one of six values. hi must not be below lo.
int Pick(Rng& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Draws 1 to 100, so percent 0 never passes, 100 always passes, and 30 passes for 30 of the 100
// values.
bool Chance(Rng& rng, int percent) {
    return Pick(rng, 1, 100) <= percent;
}

// Sums the bytes, keeps the low eight bits and flips them with 0x5A, so bytes 01 02 sum to 03 and
// give 59. Callers store the result right after the n bytes it covers.
std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>((sum & 0xFF) ^ 0x5A);
}

// Copies the bundled resource into a fresh byte vector. World and InitialMouse both start from it.
Bytes DefaultImage() {
    const auto bytes = res::Get("KELV731xData");
    return Bytes(bytes.begin(), bytes.end());
}

// Indexed by a page step's number, which NextOp draws from 0 to 5.
const char* const kPageNames[] = {"Main", "Switch", "Fixed", "Advanced", "Breathing", "Macro"};

// Two uppercase digits per byte with no spaces. It stops at the end of the vector, so a short or
// cut file gives fewer digits.
std::string Hex(const Bytes& bytes, std::size_t from, std::size_t n) {
    std::string text;
    for (std::size_t i = from; i < from + n && i < bytes.size(); ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        text += b;
    }
    return text;
}

// A missing colour stands for a cancelled chooser. Otherwise the form is # and six uppercase hex
// digits, so red 255, green 0, blue 16 gives #FF0010.
std::string ColourText(const std::optional<Colour>& c) {
    if (!c) return "cancelled";
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c->r, c->g, c->b);
    return text;
}

// ---- random material ---------------------------------------------------------------------

// Macro names that no function bears; now and then one the packed list cannot hold, or none.
std::string RandomName(Rng& rng) {
    // Each of the two early returns fires on 3 percent of the calls that reach it. Every other
    // call builds a name from a fixed start and parts.
    if (Chance(rng, 3)) return "";
    if (Chance(rng, 3)) return "\xEF\xBC\x81x";  // U+FF01 first: ends the packed list
    static const char* const kParts[] = {"m", "宏", "Q", "連", "x", "7", "R闪", "a", "_", "Z"};
    // Starts with M or 宏 in equal measure, then adds 0 to 5 parts. A part may be several bytes of
    // UTF-8.
    std::string name = Chance(rng, 50) ? "M" : "宏";
    const int n = Pick(rng, 0, 5);
    for (int i = 0; i < n; ++i) name += kParts[Pick(rng, 0, 9)];
    return name;
}

// Event bytes (terminator included): keys, modifiers, mouse buttons and delays, pressed and
// released in order.
Bytes RandomEvents(Rng& rng, int maxBytes) {
    Bytes events;
    // Appends FE and then the milliseconds, high byte first. One delay in ten is a multiple of 256
    // with a zero low byte, so 512 gives FE 02 00; the others are 1 to 3000.
    const auto delay = [&] {
        const int ms = Chance(rng, 10) ? 256 * Pick(rng, 1, 3) : Pick(rng, 1, 3000);
        events.insert(events.end(),
                      {0xFE, static_cast<std::uint8_t>(ms >> 8), static_cast<std::uint8_t>(ms)});
    };
    const int groups = Pick(rng, 0, 8);
    // A group adds at most 11 bytes (case 1 plus a trailing delay). Starting a group only while
    // the size plus 12 stays under maxBytes leaves room for the terminator and keeps the result
    // shorter than maxBytes. With maxBytes 8 no group starts and only the terminator is returned.
    for (int g = 0; g < groups && static_cast<int>(events.size()) + 12 < maxBytes; ++g) {
        switch (Pick(rng, 0, 3)) {
            case 0: {
                // Usages 0x04 to 0x27, pressed and released, with a delay between them 70 percent
                // of the time.
                const std::uint8_t usage = static_cast<std::uint8_t>(Pick(rng, 0x04, 0x27));
                events.insert(events.end(), {0x82, usage});
                if (Chance(rng, 70)) delay();
                events.insert(events.end(), {0x02, usage});
                break;
            }
            case 1: {
                const std::uint8_t bit = Chance(rng, 50) ? 0x01 : 0x02;
                const std::uint8_t usage = static_cast<std::uint8_t>(Pick(rng, 0x04, 0x1D));
                // The key press and release sit inside the press and release of one modifier bit.
                events.insert(events.end(), {0x81, bit, 0x82, usage, 0x02, usage, 0x01, bit});
                break;
            }
            case 2: {
                // One of five buttons, 0 to 4, pressed and then released.
                const auto button = static_cast<macros::MouseButton>(Pick(rng, 0, 4));
                events.push_back(macros::MouseRecord(button, true));
                if (Chance(rng, 50)) delay();
                events.push_back(macros::MouseRecord(button, false));
                break;
            }
            default:
                delay();
                break;
        }
        if (Chance(rng, 40)) delay();
    }
    // The terminator counts toward the size the loop kept under maxBytes.
    events.push_back(0);
    return events;
}

// The name field comes first, then the events. resize pads with zeros to 288 bytes, or cuts the
// events if they run past that.
Bytes OneMacroFile(const std::string& name, const Bytes& events) {
    const macros::NameField field = macros::MacroNameStrToUnicode(name);
    Bytes file(field.begin(), field.end());
    file.insert(file.end(), events.begin(), events.end());
    file.resize(288, 0);
    return file;
}

// A profile file with the settings the pages show changed at random: another LED type and
// mode, DPI levels and values (now and then a code without a value text), colours, fall time,
// report rate and active profile.
Bytes RandomProfileFile(Rng& rng, Bytes file) {
    // type takes the top two bits of byte 37 and mode the low bits. Type 1 keeps mode 0 to 2, and
    // types 2 and 3 move mode 4 to 5, so type 2 with mode 4 writes 0x85.
    const int type = Pick(rng, 0, 3);
    int mode = Pick(rng, 0, 5);
    if (type == 1) mode = Pick(rng, 0, 2);
    if (type >= 2 && mode == 4) mode = 5;
    file[37] = static_cast<std::uint8_t>(type << 6 | mode);
    // Two values 0 to 7, packed as nibbles with the first draw high.
    file[38] = static_cast<std::uint8_t>(Pick(rng, 0, 7) << 4 | Pick(rng, 0, 7));
    for (int i = 0; i < 4; ++i) {
        // Each of the four bytes packs two 4-bit codes. One code in twenty is 12 to 15, beyond the
        // 0 to 11 that index kDpiValues.
        const auto code = [&] { return Chance(rng, 5) ? Pick(rng, 12, 15) : Pick(rng, 0, 11); };
        file[static_cast<std::size_t>(39 + i)] = static_cast<std::uint8_t>(code() << 4 | code());
    }
    // Bytes 75 to 86 take any value.
    for (int i = 0; i < 12; ++i)
        file[static_cast<std::size_t>(75 + i)] = static_cast<std::uint8_t>(Pick(rng, 0, 255));
    // Bytes 54 to 74 take values 0 to 15.
    for (int i = 0; i < 21; ++i)
        file[static_cast<std::size_t>(54 + i)] = static_cast<std::uint8_t>(Pick(rng, 0, 15));
    const int fall = Pick(rng, 0, 60);
    // Both bytes take the same value, 0 to 60.
    file[52] = file[53] = static_cast<std::uint8_t>(fall);
    // The mask 0xCF clears only bits 4 and 5, which then take a value 0 to 3; every other bit of
    // byte 6 stays.
    file[6] = static_cast<std::uint8_t>((file[6] & 0xCF) | Pick(rng, 0, 3) << 4);
    // CommandOnModel reads this same byte to choose the profile it shows for macro commands.
    file[33] = static_cast<std::uint8_t>(Pick(rng, 0, 2));
    // 30 percent of files also get a random byte 1.
    if (Chance(rng, 30)) file[1] = static_cast<std::uint8_t>(Pick(rng, 0, 255));
    // Recomputed last over bytes 0 to 102, so it covers every change above. The file must hold at
    // least 104 bytes for these writes.
    file[103] = Checksum(file.data(), 103);
    return file;
}

Colour RandomColour(Rng& rng) {
    // Each channel is drawn 0 to 255 on its own.
    return {Pick(rng, 0, 255), Pick(rng, 0, 255), Pick(rng, 0, 255)};
}

std::string RandomDigits(Rng& rng, int maxDigits) {
    // One in ten is empty. The rest have 1 to maxDigits digits.
    if (Chance(rng, 10)) return "";
    const int n = Pick(rng, 1, maxDigits);
    std::string text;
    for (int i = 0; i < n; ++i)
        text += static_cast<char>('0' + Pick(rng, i == 0 && n > 1 ? 1 : 0, 9));
    return text;
}

// Twelve values, indexed 0 to 11. kelvctl steps send the value, while the model gets the index,
// plus one where it clicks a step.
const int kDpiValues[] = {200, 400, 600, 800, 1000, 1200, 1600, 2000, 2400, 3200, 4800, 6000};

// ---- the world the model keeps -------------------------------------------------------------

struct World {
    // Kept for the layout that the model's kelvctl windows need.
    SoakSetup setup;
    res::LanguageTable texts;
    // The table that kelvctl names come from, whatever language was chosen.
    res::LanguageTable english;
    // The model of the mouse's memory. Every check compares the target's mouse with it.
    MouseMemory mouse;
    // Built over mouse and texts, with the packed area at the layout's base.
    ModelWindow window;
    // Reset returns to this image, and profile loads start from it while nothing has been saved.
    Bytes image = DefaultImage();
    // The last profile the model saved. Later loads start from it.
    std::optional<Bytes> saved;
    // Filled once from the target's ButtonShown for buttons 1 to 12. KeyEdit picks only among
    // these.
    std::vector<int> buttons;  // the captions that can be clicked

    // Members are initialised in declaration order, so texts and mouse exist before window is
    // built on them.
    explicit World(const SoakSetup& s)
        : setup(s),
          texts(res::LoadLanguageTable(s.language)),
          english(res::LoadLanguageTable(3)),
          mouse(InitialMouse(s)),
          window(mouse, texts, PackedBase(s.layout)) {}
};

// Looks the tag up in the catalogue and returns its English name, the form kelvctl is given. The
// tag must be in the catalogue.
std::string EnglishName(const World& w, int tag) {
    return w.english.Text(keys::FindCatalogueEntry(tag)->nameKey);
}

// What the window's page shows among Main and Switch, for a key edit.
std::optional<Op> NeedPage(const World& w, ModelPage page) {
    // When the window already shows the page, no step is needed and the caller makes its edit.
    if (w.window.CurrentPage() == page) return std::nullopt;
    Op op;
    op.kind = OpKind::kPage;
    op.a = static_cast<int>(page);
    return op;
}

// Six of ten draws assign a function, two assign a key combination and two assign a macro row.
Op KeyEdit(Rng& rng, const World& w) {
    // The drawn page matters only when leaving a page other than Main and Switch. While either of
    // those is shown, the edit goes to the page already shown.
    const ModelPage page = Chance(rng, 60) ? ModelPage::Main : ModelPage::Switch;
    if (w.window.CurrentPage() != ModelPage::Main && w.window.CurrentPage() != ModelPage::Switch)
        return *NeedPage(w, page);
    Op op;
    // A button the target showed. buttons must not be empty.
    op.a =
        w.buttons[static_cast<std::size_t>(Pick(rng, 0, static_cast<int>(w.buttons.size()) - 1))];
    const int what = Pick(rng, 0, 9);
    if (what <= 5) {
        op.kind = OpKind::kAssign;
        const auto catalogue = keys::Catalogue();
        // The switch, fire and AIM functions carry the rules worth exercising: more of them.
        if (Chance(rng, 45)) {
            static const int kSpecial[] = {1002,
                                           1005,
                                           keys::tag::kFire1,
                                           keys::tag::kFire2,
                                           keys::tag::kFire3,
                                           keys::tag::kAim,
                                           900};
            // Seven entries, matched by Pick(rng, 0, 6).
            op.b = kSpecial[Pick(rng, 0, 6)];
        } else {
            op.b = catalogue[static_cast<std::size_t>(
                                 Pick(rng, 0, static_cast<int>(catalogue.size()) - 1))]
                       .tag;
        }
    } else if (what <= 7) {
        op.kind = OpKind::kCombination;
        // The dialog is driven while the step is made, so the step carries the resulting text and
        // code, and the target and the model both get that same result.
        keys::CombinationDialog dialog;
        static const keys::ComboModifier kMods[] = {
            keys::ComboModifier::Ctrl, keys::ComboModifier::Shift, keys::ComboModifier::Alt,
            keys::ComboModifier::Win};
        for (auto m : kMods)
            if (Chance(rng, 30)) dialog.Toggle(m, true);
        // One or two letters A to Z are pressed on the dialog before it is confirmed.
        const int keyCount = Pick(rng, 1, 2);
        for (int i = 0; i < keyCount; ++i)
            dialog.KeyDown(static_cast<std::uint8_t>(Pick(rng, 'A', 'Z')), false);
        const keys::CombinationResult r = dialog.Confirm();
        op.text = r.text;
        op.code = r.code;
    } else {
        op.kind = OpKind::kAssignMacro;
        // Row 0 when there are no macros, so the step still runs against an empty list.
        op.b = w.window.MacroCount() > 0 ? Pick(rng, 0, w.window.MacroCount() - 1) : 0;
    }
    return op;
}

Op AdvancedEdit(Rng& rng, const World& w) {
    if (auto page = NeedPage(w, ModelPage::Advanced)) return *page;
    Op op;
    // Eleven outcomes, of which a DPI value change takes two.
    switch (Pick(rng, 0, 10)) {
        case 0:
            op.kind = OpKind::kDpiLevel;
            // Levels 1 to 8, not bounded by the current count.
            op.a = Pick(rng, 1, 8);
            break;
        case 1:
            op.kind = OpKind::kDpiCurrent;
            // Bounded by the level count the model shows, so these edits touch only existing
            // levels.
            op.a = Pick(rng, 1, w.window.LevelCount());
            break;
        case 2:
        case 3:
            op.kind = OpKind::kDpiValue;
            op.a = Pick(rng, 1, w.window.LevelCount());
            op.b = Pick(rng, 1, 12);
            break;
        case 4:
            op.kind = OpKind::kDpiColour;
            op.a = Pick(rng, 1, w.window.LevelCount());
            // One in ten carries no colour, which stands for the cancelled chooser.
            if (!Chance(rng, 10)) op.colour = RandomColour(rng);
            break;
        case 5:
            op.kind = OpKind::kRate;
            // Four rates, which Describe shows as 125, 250, 500 or 1000.
            op.a = Pick(rng, 1, 4);
            break;
        case 6:
            op.kind = OpKind::kAim;
            op.a = Pick(rng, 1, 12);
            break;
        case 7:
            op.kind = OpKind::kRepeat;
            op.a = Pick(rng, 1, 3);
            // Repeat text has up to two digits and delay text up to four, and either may be empty.
            op.text = RandomDigits(rng, 2);
            break;
        case 8:
            op.kind = OpKind::kDelay;
            op.a = Pick(rng, 1, 3);
            op.text = RandomDigits(rng, 4);
            break;
        default:
            op.kind = OpKind::kContinue;
            op.a = Pick(rng, 1, 3);
            break;
    }
    return op;
}

Op BreathingEdit(Rng& rng, const World& w) {
    if (auto page = NeedPage(w, ModelPage::Breathing)) return *page;
    Op op;
    switch (Pick(rng, 0, 2)) {
        case 0:
            op.kind = OpKind::kLedMode;
            op.a = Pick(rng, 0, 5);
            break;
        case 1:
            op.kind = OpKind::kFall;
            op.a = Pick(rng, 1, 10);
            break;
        default:
            op.kind = OpKind::kLedColour;
            op.a = Pick(rng, 1, 7);
            if (!Chance(rng, 10)) op.colour = RandomColour(rng);
            break;
    }
    return op;
}

Op MacroEdit(Rng& rng, const World& w) {
    if (auto page = NeedPage(w, ModelPage::Macro)) return *page;
    Op op;
    const int count = w.window.MacroCount();
    op.a = count > 0 ? Pick(rng, 0, count - 1) : 0;
    const int what = Pick(rng, 0, 12);
    // With no macros, every other edit lacks a row, so only a new macro or a select is made.
    // Otherwise those two also come on 2 of the 13 draws.
    if (count == 0 || what <= 1) {
        op.kind = Chance(rng, 80) ? OpKind::kNewMacro : OpKind::kSelectMacro;
        op.text = RandomName(rng);
        return op;
    }
    // The event count of the chosen row, read before the edit so that event indices stay in range.
    const int events = w.window.ScriptLength(op.a);
    switch (what) {
        case 2:
            op.kind = OpKind::kRename;
            op.text = RandomName(rng);
            break;
        case 3:
            op.kind = OpKind::kDeleteMacro;
            break;
        case 4:
            op.kind = OpKind::kClearMacro;
            op.flag = Chance(rng, 80);
            break;
        case 5:
        case 6:
            // A macro with no events has no index to delete at, so the step falls back to
            // importing a one-macro file.
            op.kind = events > 0 ? OpKind::kDeleteEvent : OpKind::kImportOne;
            op.b = events > 0 ? Pick(rng, 0, events - 1) : 0;
            break;
        case 7:
            op.kind = events > 0 ? OpKind::kInsertDelay : OpKind::kImportOne;
            op.b = events > 0 ? Pick(rng, 0, events - 1) : 0;
            op.flag = Chance(rng, 50);
            // One delay in ten is 60000 to 99999, and the rest are 0 to 2000.
            op.text = Chance(rng, 10) ? std::to_string(Pick(rng, 60000, 99999))
                                      : std::to_string(Pick(rng, 0, 2000));
            break;
        case 8:
        case 9:
            op.kind = OpKind::kImportOne;
            break;
        case 10:
            op.kind = OpKind::kExportOne;
            break;
        default:
            op.kind = OpKind::kSaveMacros;
            break;
    }
    if (op.kind == OpKind::kImportOne) {
        // What remains of 512 bytes plus 40, kept between 8 and 200: a total of 400 gives 152 and
        // 500 gives 52. From a total of 540 on no group fits, so only the terminator is written.
        const int room = 512 - w.window.TotalLength() + 40;
        op.file = OneMacroFile(RandomName(rng), RandomEvents(rng, std::clamp(room, 8, 200)));
    }
    return op;
}

Op KelvctlCommand(Rng& rng, const World& w) {
    Op op;
    op.kind = OpKind::kKelvctl;
    Command& c = op.command;
    // Profile 1 seven times in ten, otherwise profile 2. The choice is recorded in the command and
    // passed as --profile.
    const auto profileOption = [&](std::vector<std::string>& args) {
        c.profile = Chance(rng, 70) ? 1 : 2;
        args.push_back("--profile");
        args.push_back(std::to_string(c.profile));
    };
    std::vector<std::string> args;
    // Fifteen outcomes. Set button takes two, and the last covers both delete and clear.
    switch (Pick(rng, 0, 14)) {
        case 0:
        case 1: {
            c.verb = "set button";
            args = {"set", "button"};
            profileOption(args);
            c.a = Pick(rng, 1, 12);
            const auto catalogue = keys::Catalogue();
            c.b = catalogue[static_cast<std::size_t>(
                                Pick(rng, 0, static_cast<int>(catalogue.size()) - 1))]
                      .tag;
            // 40 percent replace the drawn tag with one of six special functions. The catalogue
            // draw above still takes its number from the generator either way.
            if (Chance(rng, 40)) {
                static const int kSpecial[] = {
                    1002,           1005, keys::tag::kFire1, keys::tag::kFire2, keys::tag::kFire3,
                    keys::tag::kAim};
                c.b = kSpecial[Pick(rng, 0, 5)];
            }
            args.push_back(std::to_string(c.a));
            if (w.window.MacroCount() > 0 && Chance(rng, 20)) {
                // A macro by its name, as the window's list shows it (the mouse may hold
                // another list by now).
                c.text = w.window.MacroName(Pick(rng, 0, w.window.MacroCount() - 1));
                // One name in five is uppercased, so the model's lookup of a name in any case is
                // exercised.
                if (Chance(rng, 20)) {
                    for (char& ch : c.text)
                        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                }
                args.push_back("macro:" + c.text);
            } else {
                // Otherwise the function is given by its English name.
                args.push_back(EnglishName(w, c.b));
            }
            break;
        }
        case 2:
            c.verb = "set dpi";
            c.a = Pick(rng, 1, 8);
            c.b = Pick(rng, 0, 11);
            // The DPI value is sent, and its index stays in b.
            args = {"set", "dpi", std::to_string(c.a), std::to_string(kDpiValues[c.b])};
            break;
        case 3:
            c.verb = "set dpi-levels";
            c.a = Pick(rng, 1, 8);
            args = {"set", "dpi-levels", std::to_string(c.a)};
            break;
        case 4:
            c.verb = "set dpi-current";
            c.a = Pick(rng, 1, 8);
            args = {"set", "dpi-current", std::to_string(c.a)};
            break;
        case 5:
            c.verb = "set dpi-colour";
            c.a = Pick(rng, 1, 8);
            c.colour = RandomColour(rng);
            args = {"set", "dpi-colour", std::to_string(c.a), ColourText(c.colour)};
            break;
        case 6:
            c.verb = "set rate";
            c.a = Pick(rng, 1, 4);
            // 125 shifted left by a minus one, so 1 gives 125 and 4 gives 1000.
            args = {"set", "rate", std::to_string(125 << (c.a - 1))};
            break;
        case 7:
            c.verb = "set lighting";
            c.a = Pick(rng, 0, 5);
            // Mode 0 is sent as off.
            args = {"set", "lighting", c.a == 0 ? "off" : std::to_string(c.a)};
            break;
        case 8:
            c.verb = "set lighting-colour";
            c.a = Pick(rng, 1, 7);
            c.colour = RandomColour(rng);
            args = {"set", "lighting-colour", std::to_string(c.a), ColourText(c.colour)};
            break;
        case 9:
            c.verb = "set fall-time";
            c.a = Pick(rng, 1, 10);
            args = {"set", "fall-time", std::to_string(c.a)};
            break;
        case 10:
            c.verb = "set fire";
            c.a = Pick(rng, 1, 3);
            args = {"set", "fire", std::to_string(c.a)};
            profileOption(args);
            if (Chance(rng, 60)) {
                c.repeat = Pick(rng, 1, 15);
                args.insert(args.end(), {"--repeat", std::to_string(*c.repeat)});
            }
            if (Chance(rng, 60)) {
                // Repeat is 1 to 15 and delay 0 to 4094. Each option is left out on some draws, so
                // a command may carry none of them.
                c.delay = Pick(rng, 0, 4094);
                args.insert(args.end(), {"--delay", std::to_string(*c.delay)});
            }
            if (Chance(rng, 40)) {
                c.continueFlag = Chance(rng, 50);
                args.insert(args.end(), {"--continue", *c.continueFlag ? "on" : "off"});
            }
            break;
        case 11:
            c.verb = "set aim-dpi";
            c.b = Pick(rng, 0, 11);
            args = {"set", "aim-dpi", std::to_string(kDpiValues[c.b])};
            profileOption(args);
            break;
        case 12:
            c.verb = "macro new";
            c.text = RandomName(rng);
            // kelvctl never gets an empty name: an empty draw becomes N here and R below.
            if (c.text.empty()) c.text = "N";
            args = {"macro", "new", c.text};
            break;
        case 13:
            c.verb = "macro rename";
            // Index 0 to MacroCount inclusive, so one past the last row is possible, and the model
            // then makes no change.
            c.a = Pick(rng, 0, std::max(0, w.window.MacroCount()));
            c.text = RandomName(rng);
            if (c.text.empty()) c.text = "R";
            args = {"macro", "rename", std::to_string(c.a), c.text};
            break;
        default:
            c.verb = Chance(rng, 50) ? "macro delete" : "macro clear";
            c.a = Pick(rng, 0, std::max(0, w.window.MacroCount()));
            // substr(6) drops the leading "macro " and leaves delete or clear.
            args = {"macro", c.verb.substr(6), std::to_string(c.a)};
            break;
    }
    op.args = args;
    return op;
}

Op NextOp(Rng& rng, World& w) {
    // Rolls 1 to 100: 22 key edits, 20 advanced, 10 breathing, 22 macro, 5 saves, 5 loads, 1
    // reset, 3 replugs, 3 page switches and 9 kelvctl commands.
    const int roll = Pick(rng, 1, 100);
    if (roll <= 22) return KeyEdit(rng, w);
    if (roll <= 42) return AdvancedEdit(rng, w);
    if (roll <= 52) return BreathingEdit(rng, w);
    if (roll <= 74) return MacroEdit(rng, w);
    Op op;
    if (roll <= 79) {
        op.kind = OpKind::kSaveProfile;
    } else if (roll <= 84) {
        op.kind = OpKind::kLoadProfile;
        // A load starts from the last saved profile, or from the image if nothing was saved.
        const Bytes base = w.saved ? *w.saved : w.image;
        // Twelve outcomes: 5 load the file unchanged, 4 a random profile, 2 a random profile cut
        // to 0 to 767 bytes, and 1 the file with byte 0 set.
        const int which = Pick(rng, 0, 11);
        if (which <= 4) {
            op.file = base;
        } else if (which <= 8) {
            op.file = RandomProfileFile(rng, base);
        } else if (which <= 10) {
            // Cut short: what it holds is taken, the rest stays as it was.
            op.file = RandomProfileFile(rng, base);
            op.file.resize(static_cast<std::size_t>(Pick(rng, 0, 767)));
        } else {
            op.file = base;
            op.file[0] = 0xF0;  // made for Flash macro storage
        }
    } else if (roll <= 85) {
        op.kind = OpKind::kReset;
    } else if (roll <= 88) {
        op.kind = OpKind::kReplug;
    } else if (roll <= 91) {
        op.kind = OpKind::kPage;
        op.a = Pick(rng, 0, 5);
    } else {
        op = KelvctlCommand(rng, w);
    }
    return op;
}

// ---- kelvctl on the model ------------------------------------------------------------------

// Profile 2 is edited only while profile 1 has a switch key; profile 3 never.
bool Editable(ModelWindow& c, int profile) {
    // Profile 1 is always editable. Profile 2 is editable only when the model's ProfileNames check
    // for profile 1 with that key passes, and any other number is not.
    return profile == 1 || (profile == 2 && c.ProfileNames(1, "Str242"));
}

// Models one kelvctl run with a fresh ModelWindow over the same mouse memory and English texts, so
// edits land in w.mouse while w.window keeps its own view. Each early return leaves the memory as
// the earlier calls left it.
void CommandOnModel(World& w, const Command& cmd) {
    // Macros are loaded for the macro verbs and for a set button that names a macro.
    const bool macrosNeeded = cmd.verb.starts_with("macro") || !cmd.text.empty();
    ModelWindow c(w.mouse, w.english, PackedBase(w.setup.layout));
    c.StartCommand(macrosNeeded);
    const std::string& v = cmd.verb;
    if (v == "set button") {
        if (!Editable(c, cmd.profile)) return;
        c.CommandLoadFireAim(cmd.profile);
        // For profile 2, profile 1 is shown first, then the profile asked for.
        if (cmd.profile == 2) c.CommandShowProfile(1);
        c.CommandShowProfile(cmd.profile);
        // Only profile 1 may take the profile key.
        c.profileKeyAllowed = cmd.profile == 1;
        if (!c.Enabled(cmd.a)) return;
        if (cmd.text.empty()) {
            c.AssignFunction(cmd.a, cmd.b);
            return;
        }
        // The macro of that name, else the one macro of that name in any case.
        std::optional<int> row;
        // Runs from the end down to 0 and overwrites row each time, so row ends at the first exact
        // match.
        for (int j = c.MacroCount() - 1; j >= 0; --j)
            if (c.MacroName(j) == cmd.text) row = j;
        if (!row) {
            // With no exact match, names are compared in ASCII lower case, and a row is taken only
            // when exactly one name matches, so Ma and MA with text ma assign nothing.
            int same = 0;
            for (int j = 0; j < c.MacroCount(); ++j) {
                if (res::AsciiLower(c.MacroName(j)) != res::AsciiLower(cmd.text)) continue;
                ++same;
                row = j;
            }
            if (same != 1) return;
        }
        c.AssignMacro(cmd.a, *row);
    } else if (v == "set dpi") {
        // Only existing levels are set. b is 0-based and the click 1-based, so index 0 clicks step
        // 1.
        if (cmd.a <= c.LevelCount()) c.DpiValueClick(cmd.a, cmd.b + 1);
    } else if (v == "set dpi-levels") {
        // Bounded as kelvctl bounds it: a model that does not follow its clicks ends the step.
        for (int clicks = 0; c.LevelCount() != cmd.a && clicks < 8; ++clicks) {
            const int now = c.LevelCount();
            // Below the target it clicks the next level label, and above it clicks the label of
            // the current count. Going from 2 to 4 clicks 3 and then 4.
            c.DpiLevelClick(now < cmd.a ? now + 1 : now);
        }
    } else if (v == "set dpi-current") {
        c.DpiCurrentClick(cmd.a);
    } else if (v == "set dpi-colour") {
        c.DpiColourClick(cmd.a, cmd.colour);
    } else if (v == "set rate") {
        c.RateClick(cmd.a);
    } else if (v == "set lighting") {
        c.LedModeClick(cmd.a);
    } else if (v == "set lighting-colour") {
        c.LedColourClick(cmd.a, cmd.colour);
    } else if (v == "set fall-time") {
        c.FallClick(cmd.a);
    } else if (v == "set fire") {
        if (!Editable(c, cmd.profile)) return;
        c.CommandProfile(cmd.profile);
        c.CommandRefreshFire();
        // Nothing changes unless the profile names that fire key, whose text is "Str23" followed
        // by the key number.
        if (!c.ProfileNames(cmd.profile, "Str23" + std::to_string(cmd.a))) return;
        // With no option given, the boxes are left alone.
        if (!cmd.repeat && !cmd.delay && !cmd.continueFlag) return;
        // Starts from the boxes as shown and overwrites only the options given.
        FireBoxes box = c.Box(cmd.a);
        if (cmd.repeat) box.repeat = std::to_string(*cmd.repeat);
        if (cmd.delay) box.delay = std::to_string(*cmd.delay);
        if (cmd.continueFlag) box.continueFlag = *cmd.continueFlag;
        // A repeat above 15 ends the command without writing.
        if (std::stoi(box.repeat) > 15) return;
        c.CommandSetFire(cmd.a, box);
    } else if (v == "set aim-dpi") {
        if (!Editable(c, cmd.profile)) return;
        c.CommandProfile(cmd.profile);
        if (!c.ProfileNames(cmd.profile, "Str234")) return;
        // Plus one for the same reason as set dpi.
        c.AimClick(cmd.b + 1);
    } else {
        c.piecesReachMouse = false;
        // Shows byte 33 of the parameters capped at 2, plus one: 0 shows profile 1, and 5 shows
        // profile 3.
        c.CommandShowProfile(std::min<int>(w.mouse.param[33], 2) + 1);
        c.LeaveProfiles();
        const int before = c.MacroCount();
        if (v == "macro new") {
            c.NewMacro(cmd.text);
            // If the list refuses the name, the count is unchanged and the command ends before
            // saving.
            if (c.MacroCount() == before) return;
        } else {
            // A row at or past the count, such as one past the end from KelvctlCommand, changes
            // nothing.
            if (cmd.a >= before) return;
            c.SelectMacro(cmd.a);
            if (v == "macro rename") {
                // A name the packed layout refuses ends the command before anything is saved.
                if (!macros::PackedLayoutAcceptsName(macros::MacroNameStrToUnicode(cmd.text)))
                    return;
                c.RenameMacro(cmd.text);
            } else if (v == "macro delete") {
                c.DeleteMacro();
            } else {
                c.ClearMacro(true);
            }
        }
        // Every macro verb that gets this far ends with a save of the macros.
        c.SaveMacros();
    }
}

// ---- one step on the model -----------------------------------------------------------------

StepOutput ModelStep(World& w, const Op& op) {
    ModelWindow& m = w.window;
    StepOutput out;
    switch (op.kind) {
        case OpKind::kPage:
            m.SwitchPage(static_cast<ModelPage>(op.a));
            break;
        case OpKind::kAssign:
            m.AssignFunction(op.a, op.b);
            break;
        case OpKind::kCombination:
            m.AssignCombination(op.a, op.text, op.code);
            break;
        case OpKind::kAssignMacro:
            m.AssignMacro(op.a, op.b);
            break;
        case OpKind::kDpiLevel:
            m.DpiLevelClick(op.a);
            break;
        case OpKind::kDpiCurrent:
            m.DpiCurrentClick(op.a);
            break;
        case OpKind::kDpiValue:
            m.DpiValueClick(op.a, op.b);
            break;
        case OpKind::kDpiColour:
            m.DpiColourClick(op.a, op.colour);
            break;
        case OpKind::kRate:
            m.RateClick(op.a);
            break;
        case OpKind::kAim:
            m.AimClick(op.a);
            break;
        case OpKind::kRepeat:
            m.TypeRepeat(op.a, op.text);
            break;
        case OpKind::kDelay:
            m.TypeDelay(op.a, op.text);
            break;
        case OpKind::kContinue:
            m.ToggleContinue(op.a);
            break;
        case OpKind::kLedMode:
            m.LedModeClick(op.a);
            break;
        case OpKind::kFall:
            m.FallClick(op.a);
            break;
        case OpKind::kLedColour:
            m.LedColourClick(op.a, op.colour);
            break;
        case OpKind::kSelectMacro:
            m.SelectMacro(op.a);
            break;
        case OpKind::kNewMacro:
            m.NewMacro(op.text);
            break;
        case OpKind::kRename:
            m.SelectMacro(op.a);
            m.RenameMacro(op.text);
            break;
        case OpKind::kDeleteMacro:
            m.SelectMacro(op.a);
            m.DeleteMacro();
            break;
        case OpKind::kClearMacro:
            m.SelectMacro(op.a);
            m.ClearMacro(op.flag);
            break;
        case OpKind::kDeleteEvent:
            m.SelectMacro(op.a);
            m.DeleteEvent(op.b);
            break;
        case OpKind::kInsertDelay:
            m.SelectMacro(op.a);
            m.InsertDelay(op.b, op.flag, op.text);
            break;
        case OpKind::kImportOne:
            m.SelectMacro(op.a);
            m.ImportOne(op.file);
            break;
        case OpKind::kExportOne:
            m.SelectMacro(op.a);
            out.exported = m.ExportOne();
            break;
        case OpKind::kSaveMacros:
            m.SaveMacros();
            break;
        case OpKind::kSaveProfile:
            out.savedProfile = m.SaveProfile();
            // Kept only when a save produced a file, so that later loads start from it.
            if (out.savedProfile) w.saved = out.savedProfile;
            break;
        case OpKind::kLoadProfile:
            m.LoadProfile(op.file);
            break;
        case OpKind::kReset:
            // Reset returns to the image the World started from.
            m.Reset(w.image);
            break;
        case OpKind::kReplug:
            // A replug is the mouse being lost and then read afresh.
            m.LoseMouse();
            m.ReadMouse();
            break;
        case OpKind::kKelvctl:
            CommandOnModel(w, op.command);
            // A faster rate restarted the mouse; the window sees it go and come back.
            if (op.command.verb == "set rate") {
                m.LoseMouse();
                m.ReadMouse();
            }
            break;
    }
    return out;
}

// Lists at most eight differing positions as name[index]=got want expected, both in hex. Both
// arrays must hold n bytes.
std::string FirstDifference(const char* what, const std::uint8_t* got, const std::uint8_t* want,
                            std::size_t n) {
    std::string text;
    int shown = 0;
    for (std::size_t i = 0; i < n && shown < 8; ++i) {
        if (got[i] == want[i]) continue;
        char line[64];
        std::snprintf(line, sizeof line, " %s[%zu]=%02X want %02X", what, i, got[i], want[i]);
        text += line;
        ++shown;
    }
    return text;
}

std::string Compare(const MouseMemory& got, const MouseMemory& want) {
    // Joins three lists, so up to 24 differences. The sizes are taken from got, so both sides must
    // match in size.
    return FirstDifference("param", got.param.data(), want.param.data(), got.param.size()) +
           FirstDifference("profile", got.profile.data(), want.profile.data(), got.profile.size()) +
           FirstDifference("area", got.area.data(), want.area.data(), got.area.size());
}

std::string CompareFile(const char* what, const std::optional<Bytes>& got,
                        const std::optional<Bytes>& want) {
    // Equal, or both absent, means no difference.
    if (got == want) return "";
    if (!got || !want)
        return std::string(" ") + what + (got ? " written, none expected" : " not written");
    // When the sizes differ, only the sizes are reported, since a byte-by-byte comparison would
    // read past the shorter file.
    if (got->size() != want->size())
        return std::string(" ") + what + " of " + std::to_string(got->size()) + " bytes, want " +
               std::to_string(want->size());
    return FirstDifference(what, got->data(), want->data(), got->size());
}

}  // namespace

// Text for the logs and failures. RunSoak also cuts it down to group steps into kinds for the
// statistics.
std::string Describe(const Op& op) {
    std::ostringstream s;
    switch (op.kind) {
        case OpKind::kPage:
            s << "page " << kPageNames[op.a];
            break;
        case OpKind::kAssign:
            s << "button " << op.a << " := tag " << op.b << " "
              << keys::FindCatalogueEntry(op.b)->item;
            break;
        case OpKind::kCombination:
            s << "button " << op.a << " := combination \"" << op.text << "\" " << op.code;
            break;
        case OpKind::kAssignMacro:
            s << "button " << op.a << " := macro row " << op.b;
            break;
        case OpKind::kDpiLevel:
            s << "DPI level label " << op.a;
            break;
        case OpKind::kDpiCurrent:
            s << "DPI current " << op.a;
            break;
        case OpKind::kDpiValue:
            s << "DPI level " << op.a << " step " << op.b;
            break;
        case OpKind::kDpiColour:
            s << "DPI colour " << op.a << " " << ColourText(op.colour);
            break;
        case OpKind::kRate:
            // The same shift that KelvctlCommand uses.
            s << "report rate " << (125 << (op.a - 1));
            break;
        case OpKind::kAim:
            s << "AIM step " << op.a;
            break;
        case OpKind::kRepeat:
            s << "fire " << op.a << " repeat \"" << op.text << "\"";
            break;
        case OpKind::kDelay:
            s << "fire " << op.a << " delay \"" << op.text << "\"";
            break;
        case OpKind::kContinue:
            s << "fire " << op.a << " continue toggled";
            break;
        case OpKind::kLedMode:
            s << "lighting mode " << op.a;
            break;
        case OpKind::kFall:
            s << "fall time " << op.a;
            break;
        case OpKind::kLedColour:
            s << "lighting colour " << op.a << " " << ColourText(op.colour);
            break;
        case OpKind::kSelectMacro:
            s << "select macro " << op.a;
            break;
        case OpKind::kNewMacro:
            s << "new macro \"" << op.text << "\"";
            break;
        case OpKind::kRename:
            s << "rename macro " << op.a << " \"" << op.text << "\"";
            break;
        case OpKind::kDeleteMacro:
            s << "delete macro " << op.a;
            break;
        case OpKind::kClearMacro:
            s << "clear macro " << op.a << (op.flag ? " (Yes)" : " (No)");
            break;
        case OpKind::kDeleteEvent:
            s << "macro " << op.a << " delete event " << op.b;
            break;
        case OpKind::kInsertDelay:
            s << "macro " << op.a << " insert delay \"" << op.text << "\" "
              << (op.flag ? "after" : "before") << " event " << op.b;
            break;
        case OpKind::kImportOne:
            // Only the first 64 bytes, and fewer if the file is shorter.
            s << "macro " << op.a << " import one " << Hex(op.file, 0, 64) << "...";
            break;
        case OpKind::kExportOne:
            s << "macro " << op.a << " export one";
            break;
        case OpKind::kSaveMacros:
            s << "Save Macro";
            break;
        case OpKind::kSaveProfile:
            s << "Save Profile";
            break;
        case OpKind::kLoadProfile:
            s << "Load Profile " << Hex(op.file, 0, 104) << " ...";
            break;
        case OpKind::kReset:
            s << "Reset";
            break;
        case OpKind::kReplug:
            s << "unplug and plug the mouse";
            break;
        case OpKind::kKelvctl:
            s << "kelvctl";
            for (const std::string& a : op.args) s << " " << a;
            break;
    }
    return s.str();
}

std::uint16_t PackedBase(device::Layout layout) {
    // Layout B places the packed area at 0x4000, and every other layout at 0x0200.
    return layout == device::Layout::B ? 0x4000 : 0x0200;
}

SoakSetup SetupForSeed(std::uint64_t seed) {
    // Uses its own generator, seeded with the seed xor a constant, so these draws take nothing
    // from the step generator that RunSoak seeds with the seed itself.
    Rng rng(seed ^ 0x5EED);
    SoakSetup setup;
    // Layout A 70 percent of the time, language 1 to 3, LED type 0 to 2.
    setup.layout = Chance(rng, 70) ? device::Layout::A : device::Layout::B;
    setup.language = Pick(rng, 1, 3);
    setup.ledType = Pick(rng, 0, 2);
    return setup;
}

MouseMemory InitialMouse(const SoakSetup& setup) {
    // Cuts the image in three: bytes 0 to 103 as parameters, 104 to 248 as the profile and 256 to
    // 767 as the packed area. The image must hold at least 768 bytes.
    const Bytes image = DefaultImage();
    MouseMemory m;
    std::copy_n(image.begin(), 104, m.param.begin());
    std::copy_n(image.begin() + 104, 145, m.profile.begin());
    std::copy_n(image.begin() + 256, 512, m.area.begin());
    if (setup.layout == device::Layout::B)
        m.param[6] = static_cast<std::uint8_t>((m.param[6] & 0x3F) | 0x80);
    // Only the low nibble of byte 37 is kept as the mode. The LED type goes into bits 6 and 7, so
    // bits 4 and 5 end up clear.
    int mode = m.param[37] & 0x0F;
    // LED type 1 gets mode 1 in place of any mode above 2, and type 2 moves mode 4 to 5.
    if (setup.ledType == 1 && mode > 2) mode = 1;
    if (setup.ledType == 2 && mode == 4) mode = 5;
    m.param[37] = static_cast<std::uint8_t>(setup.ledType << 6 | mode);
    // Recomputed after the changes to bytes 6 and 37.
    m.param[103] = Checksum(m.param.data(), 103);
    return m;
}

// The inverse of MemoryOf: it writes the parameters and profile whole, and the 512 area bytes at
// the layout's base.
void LoadIntoMouse(device::VirtualMouse& mouse, device::Layout layout, const MouseMemory& memory) {
    std::copy(memory.param.begin(), memory.param.end(), mouse.Parameter().begin());
    std::copy(memory.profile.begin(), memory.profile.end(), mouse.Profile().begin());
    std::copy(memory.area.begin(), memory.area.end(), mouse.Memory().begin() + PackedBase(layout));
}

// Reads back the same three regions LoadIntoMouse writes, so checks look at nothing else in the
// mouse's memory.
MouseMemory MemoryOf(const device::VirtualMouse& mouse, device::Layout layout) {
    MouseMemory m;
    m.param = mouse.Parameter();
    m.profile = mouse.Profile();
    std::copy_n(mouse.Memory().begin() + PackedBase(layout), 512, m.area.begin());
    return m;
}

// Runs the command-line tool on the mouse through a file: it saves the mouse, runs cli::Run with
// that file and loads the file back into the same object. It returns -1 with the error text if
// saving or loading fails; otherwise it returns the tool's status, with standard output followed
// by error output.
int RunKelvctl(device::VirtualMouse& mouse, device::Clock& clock, const std::filesystem::path& dir,
               const std::vector<std::string>& args, std::string* output) {
    const std::string path = (dir / "mouse.vm").string();
    std::string error;
    if (!device::SaveVirtualMouse(mouse, path, error)) {
        if (output) *output = error;
        return -1;
    }
    std::vector<std::string> line = {"--virtual-mouse=" + path};
    line.insert(line.end(), args.begin(), args.end());
    std::ostringstream out, err;
    // The soak's clock is passed on, so the tool's waits move the same clock.
    const int status = cli::Run(line, out, err, clock);
    bool missing = false;
    // Loaded back even after a failing status, so any changes the tool made before failing are
    // seen.
    if (!device::LoadVirtualMouse(mouse, path, missing, error)) {
        if (output) *output = error;
        return -1;
    }
    if (output) *output = out.str() + err.str();
    return status;
}

// Adds the counts kind by kind. A kind missing here starts at zero.
void SoakStats::Add(const SoakStats& other) {
    for (const auto& [kind, counts] : other.steps) {
        steps[kind].first += counts.first;
        steps[kind].second += counts.second;
    }
}

std::string SoakStats::Summary() const {
    std::string text;
    for (const auto& [kind, counts] : steps) {
        char line[96];
        // One line per kind, with the name padded to 22 columns.
        std::snprintf(line, sizeof line, "  %-22s %6d steps, %6d changed the mouse\n", kind.c_str(),
                      counts.first, counts.second);
        text += line;
    }
    return text;
}

// Returns the first step where target and model differ, or nothing if every step agrees. The
// target starts first, so the buttons it shows decide what KeyEdit can pick. The model then starts
// without the mouse and reads it, and step 0 checks that first read.
std::optional<SoakFailure> RunSoak(SoakTarget& target, std::uint64_t seed, int steps,
                                   std::vector<std::string>* log, SoakStats* stats) {
    const SoakSetup setup = SetupForSeed(seed);
    World w(setup);
    Rng rng(seed);
    target.Start();
    for (int k = 1; k <= 12; ++k)
        if (target.ButtonShown(k)) w.buttons.push_back(k);
    w.window.StartWithoutMouse(w.image);
    w.window.ReadMouse();
    // Compares the whole mouse memory and both files. Step 0 passes empty outputs, since no file
    // exists yet.
    const auto check = [&](int step, const StepOutput& got,
                           const StepOutput& want) -> std::optional<SoakFailure> {
        std::string diff = Compare(MemoryOf(target.Mouse(), setup.layout), w.mouse);
        diff += CompareFile("saved", got.savedProfile, want.savedProfile);
        diff += CompareFile("exported", got.exported, want.exported);
        if (diff.empty()) return std::nullopt;
        return SoakFailure{step, diff};
    };
    if (auto failure = check(0, {}, {})) {
        failure->what = "after the first read:" + failure->what;
        return failure;
    }
    int step = 0;
    long waits = 0;
    std::vector<std::string> recent;  // the log's tail, for the watchdog's report
    // Counts waits within a step. Past kMaxWaitsPerStep it prints the seed, the step, the last ten
    // steps and a replay line, then aborts, since a step that keeps waiting would never return.
    target.WatchWaits([&] {
        if (++waits <= kMaxWaitsPerStep) return;
        std::fprintf(stderr, "soak: seed %llu step %d waits more than %ld times: it does not end\n",
                     static_cast<unsigned long long>(seed), step, kMaxWaitsPerStep);
        for (const std::string& line : recent) std::fprintf(stderr, "  %s\n", line.c_str());
        std::fprintf(stderr, "replay: KELV_SOAK_SEED=%llu KELV_SOAK_STEPS=%d\n",
                     static_cast<unsigned long long>(seed), step);
        std::abort();
    });
    for (step = 1; step <= steps; ++step) {
        const Op op = NextOp(rng, w);
        if (log) log->push_back(std::to_string(step) + ": " + Describe(op));
        // Keeps only the last ten descriptions.
        if (recent.size() == 10) recent.erase(recent.begin());
        recent.push_back(std::to_string(step) + ": " + Describe(op));
        // The wait count restarts with every step.
        waits = 0;
        const MouseMemory before = w.mouse;
        // The target applies the step first, then the model applies the same Op.
        const StepOutput got = target.Apply(op);
        const StepOutput want = ModelStep(w, op);
        if (stats) {
            std::string kind = Describe(op);
            // A kind is the description up to its first digit, quote, # or colon, so "fire 2
            // repeat" becomes "fire ". kelvctl steps use their verb instead.
            kind = op.kind == OpKind::kKelvctl
                       ? "kelvctl " + op.command.verb
                       : kind.substr(0, kind.find_first_of("0123456789\"#:"));
            auto& counts = stats->steps[kind];
            ++counts.first;
            // A step counts as a change only if the model's memory differs from before it.
            counts.second += w.mouse == before ? 0 : 1;
        }
        if (auto failure = check(step, got, want)) {
            failure->what = Describe(op) + ":" + failure->what;
            // The watcher captures this function's locals by reference, so it is removed before
            // they go out of scope.
            target.WatchWaits({});
            return failure;
        }
    }
    target.WatchWaits({});
    return std::nullopt;
}

}  // namespace kelv::soak
