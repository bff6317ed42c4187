/*
 * Builds the Mouse that the configuration commands work on and the connect-and-read sequence they
 * start with. It also holds the checks that judge a read or a write by the session's failed-report
 * count, and it prints a configuration as text or JSON. Decode turns the parameter, profile and
 * macro sections into one Decoded struct. ConfigurationJson and the text branch of
 * PrintConfiguration both walk that same struct, so both forms show the same buttons, DPI levels
 * and macros. Connect clears the session's failed reports after opening, so ReadSucceeded judges
 * only the read itself. Small helpers cover completion words, layout letters and whole-file input
 * and output.
 */
#include "cli/cmd_support.h"

#include <charconv>
#include <cstdio>
#include <ostream>

#include "cli/colour_text.h"
#include "cli/json_writer.h"
#include "config/file_io.h"
#include "config/macro_directory.h"
#include "config/sections.h"
#include "io/output.h"
#include "keys/key_tables.h"
#include "keys/naming.h"
#include "macros/script.h"
#include "resources/language.h"
#include "settings/setting_text.h"

namespace kelv::cli {

namespace {

// The containers of the configuration's JSON that take a line per item.
constexpr std::string_view kConfigurationBlocks[] = {"parameter", "dpi",     "levels", "led",
                                                     "profiles",  "buttons", "macros"};

// Zero-padded uppercase hex of `digits` width, for example Hex(0x1A, 4) gives "001A".
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The product name is stored as single bytes; anything outside printable ASCII is taken as
// Latin-1 so that the output is always valid UTF-8.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes 0x80..0xFF become two UTF-8 bytes: 0xE9 gives lead 0xC0|3 = 0xC3 and trail
        // 0x80|0x29 = 0xA9. The lead byte is only ever C2 or C3.
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

Json JsonRgb(config::Rgb c) {
    Json colour;
    colour["r"] = c.r;
    colour["g"] = c.g;
    colour["b"] = c.b;
    return colour;
}

// Absent counts and levels become JSON null rather than a made-up number.
Json OrNull(const std::optional<int>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The text form shows colours as the set commands take them; the stored bytes are in the JSON.
std::string TextRgb(config::Rgb c) {
    return StoredColourText(c);
}

// DPI value of a code (0..11), from the language table; nullopt for an empty level or a
// code without text.
std::optional<int> DpiValue(std::uint8_t code) {
    // Codes 0..11 look up the texts "Str300".."Str311"; code 2 reads "Str302". The whole text must
    // be digits, so an empty text or trailing words give nullopt.
    if (code > 11) return std::nullopt;
    const std::string text = EnglishTexts().Text("Str" + std::to_string(300 + code));
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// One key slot of one profile as both forms print it. The number counts from 1, the code is the
// formatted slot code, and the name and fire come from NameOfCode; fire stays empty when
// NameOfCode gave none.
struct Button {
    int number;
    std::string code;
    std::string name;
    std::optional<keys::FireSettingsUpdate> fire;
};

// A macro slot with its event length and its script lines. The script is left empty when the slot
// has no events, and recordLength is 0 unless the store is packed.
struct MacroRow {
    macros::MacroEntry entry;
    int eventLength;
    int recordLength;  // packed only
    std::vector<std::string> script;
};

// Renders each entry's events through RefreshMacroList, naming keys by their usage codes. Entries
// with no events are still listed, with an empty script.
std::vector<MacroRow> MacroRows(const macros::MacroStore& store) {
    std::vector<MacroRow> rows;
    const macros::KeyNameFn keyName = [](std::uint8_t usage) {
        return std::string(keys::KeyNameFromUsage(usage));
    };
    for (const auto& entry : store.Entries()) {
        MacroRow row{entry,
                     store.EventLength(entry.slot),
                     store.Layout() == macros::MacroLayout::kPacked ? store.Length(entry.slot) : 0,
                     {}};
        const std::vector<std::uint8_t> events = store.Events(entry.slot);
        if (!events.empty()) row.script = macros::RefreshMacroList(events, keyName).script.Lines();
        rows.push_back(std::move(row));
    }
    return rows;
}

// A paged slot with neither name nor events is an empty page; the text form leaves it out.
bool EmptyPagedSlot(const macros::MacroStore& store, const MacroRow& row) {
    // An event length of 0 or 1 with no name counts as empty. Packed slots are never treated as
    // empty pages.
    return store.Layout() == macros::MacroLayout::kPaged && row.entry.name.empty() &&
           row.eventLength <= 1;
}

// What both forms print, decoded once.
struct Decoded {
    // p and r refer into the Configuration's sections, so a Decoded must not outlive the
    // Configuration given to Decode.
    const config::ParameterSection& p;
    const config::ProfileSection& r;
    std::vector<std::vector<Button>> profiles;
    std::vector<MacroRow> macroRows;
    std::optional<int> levels;
    std::optional<int> current;
    int rate;
    std::string layout;
    std::string storage;
};

// Dereferences parameter, profile and store, so all three must be set; Configuration leaves them
// null by default. Fills kProfileCount lists of kKeySlotCount buttons each.
Decoded Decode(const Configuration& c) {
    using namespace config;
    Decoded d{*c.parameter,
              *c.profile,
              {},
              MacroRows(*c.store),
              DpiLevelCount(*c.parameter),
              CurrentDpiLevel(*c.parameter),
              ReportRateCode(*c.parameter),
              std::string(device::LayoutName(c.layout)),
              std::string(StorageText(c.storage))};
    // Kept in a local because naming holds only its raw pointer, which must stay valid through the
    // loop.
    const auto directory = config::MacroDirectoryOf(*c.store);
    const keys::NamingContext naming{EnglishTexts(), FireKeyIds(d.p), directory.get()};
    d.profiles.resize(kProfileCount);
    for (int pr = 0; pr < kProfileCount; ++pr) {
        for (int k = 0; k < kKeySlotCount; ++k) {
            const std::string code = keys::FormatCodeText(KeySlot(d.r, pr, k));
            keys::CodeName name = keys::NameOfCode(code, naming);
            // Button numbers count from 1: slot k = 0 is button 1.
            d.profiles[static_cast<std::size_t>(pr)].push_back(
                {k + 1, code, std::move(name.name), name.fire});
        }
    }
    return d;
}

}  // namespace

// Loaded once on the first call; every later call returns the same table.
const res::StringTable& EnglishTexts() {
    // Language 3 of the built-in tables is English; the tool speaks it whatever the desktop's.
    static const res::LanguageTable table = res::LoadLanguageTable(3);
    return table;
}

// service takes the connection's link and the host, both declared before it in Mouse, so both are
// built first. The image gets the parsed defaults in the body, once every member exists.
Mouse::Mouse(Session& session)
    : connection(session),
      service(connection.Link(), session.Clock(), host),
      defaults(config::ParseDefaultImage(session.Image())) {
    config::ApplyDefaults(image, defaults);
}

std::unique_ptr<Mouse> Connect(Session& session, bool read, std::ostream& err) {
    auto mouse = std::make_unique<Mouse>(session);
    std::string error;
    // The session's note is printed before opening, so it shows even when opening fails.
    if (!session.MouseNote().empty())
        err << "kelvctl: note: " << io::Printable(session.MouseNote()) << "\n";
    if (!mouse->connection.Open(error)) {
        Fail(err, error);
        return nullptr;
    }
    // The search tries every interface; the ones that are not the mouse may refuse its probe.
    session.ForgetFailedReports();
    // Without `read`, the image holds only the defaults applied when Mouse was built.
    if (!read) return mouse;
    mouse->service.ReadAll(mouse->image, mouse->store);
    if (!ReadSucceeded(session, err)) return nullptr;
    return mouse;
}

// Counts every failure since the session's last ForgetFailedReports, so the caller decides where a
// read starts.
bool ReadSucceeded(Session& session, std::ostream& err) {
    if (session.FailedReports() == 0) return true;
    Fail(err, session.FailureText() + "; nothing was written");
    return false;
}

bool WriteSucceeded(Session& session, std::ostream& err) {
    if (session.FailedReports() == 0) return true;
    Fail(err,
         session.FailureText() + "; it may hold part of the old configuration and part of the new");
    return false;
}

// The JSON keeps stored values as they are. activeProfile, for one, stays raw here while the text
// form adds 1, so a stored 0 prints as profile 1 in the text form.
Json ConfigurationJson(const Configuration& c) {
    using namespace config;
    const Decoded d = Decode(c);
    const auto& [p, r, profiles, macroRows, levels, current, rate, layout, storage] = d;
    Json doc;
    doc["format"] = 1;
    doc["source"] = c.source;
    doc["layout"] = layout;
    doc["storage"] = storage;
    Json& param = doc["parameter"];
    param["storageMarker"] = unsigned{StorageMarker(p)};
    param["vendorId"] = VendorId(p);
    param["productId"] = ProductId(p);
    param["productName"] = Latin1ToUtf8(ProductName(p));
    param["activeProfile"] = unsigned{ActiveProfile(p)};
    // Both the stored code and its Hz are written, so a code with no known rate still shows.
    param["reportRate"]["code"] = rate;
    param["reportRate"]["hz"] = ReportRateHz(rate);
    Json& dpi = param["dpi"];
    dpi["levelCount"] = OrNull(levels);
    dpi["currentLevel"] = OrNull(current);
    dpi["levels"] = Json::array();
    // Every level up to kDpiLevelMax is listed, including those beyond levelCount; the text form
    // marks those as unused.
    for (int level = 1; level <= kDpiLevelMax; ++level) {
        const std::uint8_t code = DpiValueCode(p, level);
        Json row;
        row["level"] = level;
        row["code"] = unsigned{code};
        row["value"] = OrNull(DpiValue(code));
        row["colour"] = JsonRgb(DpiColour(p, level));
        dpi["levels"].push_back(std::move(row));
    }
    Json& led = param["led"];
    led["type"] = LedTypeText(LedTypeOf(p));
    led["mode"] = LightingMode(p);
    led["colours"] = Json::array();
    for (int i = 0; i < kLedColourCount; ++i) led["colours"].push_back(JsonRgb(LedColour(p, i)));
    param["fallTime"] = FallTimeStep(p);
    param["fireKeyIds"] = unsigned{FireKeyIds(p)};
    // Checksums are reported as found, valid or not; nothing here refuses a configuration with a
    // wrong one.
    param["checksumValid"] = ParameterChecksumValid(p);
    doc["profileChecksumValid"] = ProfileChecksumValid(r);
    doc["profiles"] = Json::array();
    for (std::size_t pr = 0; pr < profiles.size(); ++pr) {
        Json profile;
        profile["profile"] = pr + 1;
        profile["buttons"] = Json::array();
        for (const Button& b : profiles[pr]) {
            Json button;
            button["button"] = b.number;
            button["code"] = b.code;
            button["name"] = b.name;
            if (b.fire) {
                Json& fire = button["fire"];
                fire["key"] = b.fire->fireKey;
                fire["repeat"] = b.fire->settings.repeat;
                fire["delay"] = b.fire->settings.delay;
                fire["continue"] = b.fire->settings.continueFlag;
            }
            profile["buttons"].push_back(std::move(button));
        }
        doc["profiles"].push_back(std::move(profile));
    }
    doc["macros"] = Json::array();
    for (const MacroRow& m : macroRows) {
        Json macro;
        macro["slot"] = m.entry.slot;
        macro["name"] = m.entry.name;
        macro["address"] = m.entry.address;
        macro["length"] = m.eventLength;
        // recordLength appears only for the packed layout, matching MacroRows, which sets it to 0
        // otherwise.
        if (c.store->Layout() == macros::MacroLayout::kPacked)
            macro["recordLength"] = m.recordLength;
        macro["script"] = m.script;
        doc["macros"].push_back(std::move(macro));
    }
    return doc;
}

void PrintConfiguration(const Configuration& c, bool json, std::ostream& out) {
    using namespace config;
    using io::Printable;
    // The JSON form goes through ConfigurationJson and WriteJson, with kConfigurationBlocks
    // choosing which containers get a line per item.
    if (json) {
        WriteJson(out, ConfigurationJson(c), kConfigurationBlocks);
        return;
    }
    const Decoded d = Decode(c);
    const auto& [p, r, profiles, macroRows, levels, current, rate, layout, storage] = d;

    const auto orDash = [](const std::optional<int>& v) {
        return v ? std::to_string(*v) : std::string("-");
    };
    out << "source          " << c.source << "\n"
        << "storage         " << (storage.empty() ? "unknown" : storage);
    if (!layout.empty()) out << " (layout " << layout << ")";
    out << "\n"
        << "device          " << Hex4(VendorId(p)) << ":" << Hex4(ProductId(p)) << " \""
        << Printable(Latin1ToUtf8(ProductName(p))) << "\"\n"
        << "active profile  " << unsigned{ActiveProfile(p)} + 1 << "\n"
        << "report rate     " << ReportRateHz(rate) << " Hz\n"
        << "LED             " << LedTypeText(LedTypeOf(p)) << ", mode " << LightingMode(p) << "\n"
        << "fall time       step " << FallTimeStep(p) << "\n"
        << "DPI levels      " << orDash(levels) << ", current " << orDash(current) << "\n";
    for (int level = 1; level <= kDpiLevelMax; ++level) {
        const std::uint8_t code = DpiValueCode(p, level);
        const std::optional<int> value = DpiValue(code);
        // A code without a DPI value prints "-". With 4 levels in use, levels 5 and up are tagged
        // "(unused)"; with an unknown count none are.
        out << "  level " << level << "       " << (value ? std::to_string(*value) : "-")
            << " DPI (code " << unsigned{code} << "), colour " << TextRgb(DpiColour(p, level))
            << (levels && level > *levels ? "  (unused)" : "") << "\n";
    }
    out << "LED colours    ";
    for (int i = 0; i < kLedColourCount; ++i) out << " " << TextRgb(LedColour(p, i));
    out << "\nchecksums       parameter " << (ParameterChecksumValid(p) ? "ok" : "wrong")
        << ", profile " << (ProfileChecksumValid(r) ? "ok" : "wrong") << "\n";
    for (std::size_t pr = 0; pr < profiles.size(); ++pr) {
        out << "profile " << pr + 1 << "\n";
        for (const Button& b : profiles[pr]) {
            // Buttons 1..9 get one space more, so the codes line up with those of button 10 and
            // above.
            out << "  button " << b.number << (b.number < 10 ? "   " : "  ") << b.code << "  "
                << Printable(b.name) << "\n";
        }
    }
    // Counts only the slots the loop below prints, so the header matches the rows.
    int shown = 0;
    for (const MacroRow& m : macroRows) shown += EmptyPagedSlot(*c.store, m) ? 0 : 1;
    out << "macros          " << shown << "\n";
    for (const MacroRow& m : macroRows) {
        if (EmptyPagedSlot(*c.store, m)) continue;
        out << "  slot " << m.entry.slot << "  \"" << Printable(m.entry.name) << "\"  address 0x"
            << Hex(m.entry.address, 4) << "  length " << m.eventLength << "\n";
        for (const std::string& line : m.script) out << "    " << Printable(line) << "\n";
    }
}

std::string DpiWords() {
    std::string words = settings::DpiValueList(EnglishTexts());
    // The search resumes at the single "|" just written, which cannot match ", ". For example
    // "200, 400, 800" becomes "200|400|800".
    for (std::size_t at = words.find(", "); at != std::string::npos; at = words.find(", ", at))
        words.replace(at, 2, "|");
    return words;
}

std::string SlotWords() {
    // Slots 0 through kPagedSlotCount - 1.
    return NumberWords(0, macros::kPagedSlotCount - 1);
}

std::optional<device::Layout> ParseLayout(std::string_view text) {
    // Only a single letter A, B or C in either case is accepted; anything else gives nullopt.
    if (text == "A" || text == "a") return device::Layout::A;
    if (text == "B" || text == "b") return device::Layout::B;
    if (text == "C" || text == "c") return device::Layout::C;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadInput(const std::string& path, std::size_t maxBytes,
                                                   std::ostream& err) {
    config::ReadFileResult result = config::ReadFile(path, maxBytes);
    if (!result.ok) {
        Fail(err, result.error);
        return std::nullopt;
    }
    // The bytes are moved out of the result rather than copied.
    return std::move(result.bytes);
}

bool WriteOutput(const std::string& path, const std::vector<std::uint8_t>& bytes,
                 std::ostream& err) {
    // WriteFileAtomic does the writing; its error text is passed on unchanged.
    const config::WriteFileResult result = config::WriteFileAtomic(path, bytes);
    if (!result.ok) Fail(err, result.error);
    return result.ok;
}

}  // namespace kelv::cli
