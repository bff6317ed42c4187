// kelvctl macro list|show|new|rename|delete|clear|set: the Macro page's library and editing
// from the command line, through the window's own controller, written to the mouse at once as
// Save Macro writes it. Buttons that run macros are kept on them as in the window.
#include <unistd.h>

#include <charconv>
#include <memory>
#include <ostream>

#include "cli/macro_session.h"
#include "io/file_io.h"
#include "io/output.h"
#include "keys/key_tables.h"
#include "macros/script_text.h"
#include "resources/utf.h"

namespace kelv::cli {
namespace {

// The largest script file accepted, 1 << 20 bytes. RunSet reads one byte more to detect a longer
// file and states the limit as kMaxScriptText >> 20, that is 1 MiB.
constexpr std::size_t kMaxScriptText = 1 << 20;

// Writes the lowest 16 bits as four upper-case hex digits, filling from the right, so 0x2A5 gives
// "02A5" and 0x12345 gives "2345".
std::string Hex4Upper(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 15];
    return text;
}

// Wraps the text, made printable by io::Printable, in double quotes for messages.
std::string Quoted(std::string_view text) {
    return "\"" + io::Printable(text) + "\"";
}

// The slot as the lists and dump number it; an error when the mouse shows no such row, with
// `status` the exit status it calls for.
std::optional<int> ParseSlot(const std::string& text, const macros::MacroStore& store,
                             std::ostream& err, int& status) {
    // The whole text must be a decimal int of 0 or more, so "-1", "1x" and "" are usage errors. A
    // number at or past MacroCount fails instead: "3" with two macros gives "no macro in slot 3
    // (the mouse has 2 macros)".
    int slot = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), slot);
    if (ec != std::errc() || end != text.data() + text.size() || slot < 0) {
        status = Usage(err, "SLOT must be a macro slot number (0, 1, ...) as macro list shows it");
        return std::nullopt;
    }
    if (slot >= store.MacroCount()) {
        const int count = store.MacroCount();
        status = Fail(err, "no macro in slot " + text + " (the mouse has " + std::to_string(count) +
                               (count == 1 ? " macro)" : " macros)"));
        return std::nullopt;
    }
    return slot;
}

// Why a name cannot be given; empty when it can.
std::string NameError(const std::string& name, const macros::MacroStore& store) {
    // Checks run in order: empty; then length in UTF-16 units, where a character outside the Basic
    // Multilingual Plane counts as two; then, for the packed layout only, whether the first
    // character is accepted.
    if (name.empty()) return "a macro name cannot be empty";
    const std::size_t units = res::Utf8ToUtf16(name).size();
    if (units > macros::kNameFieldUnits)
        return Quoted(name) + " is " + std::to_string(units) +
               " characters long; a macro name has " + std::to_string(macros::kNameFieldUnits) +
               " at most";
    if (store.Layout() == macros::MacroLayout::kPacked &&
        !macros::PackedLayoutAcceptsName(macros::MacroNameStrToUnicode(name)))
        return Quoted(name) +
               " cannot be stored: its first character would end the mouse's "
               "macro list";
    return {};
}

// Connects, reads everything and checks that the mouse keeps macros.
std::unique_ptr<Mouse> ConnectForMacros(Session& session, std::ostream& err) {
    // Both failures give nullptr, so callers just return 1; the no-storage case writes its own
    // message first.
    auto mouse = Connect(session, true, err);
    if (!mouse) return nullptr;
    if (mouse->store.Layout() == macros::MacroLayout::kNone) {
        Fail(err, "the mouse has no macro storage");
        return nullptr;
    }
    return mouse;
}

bool Packed(const Mouse& mouse) {
    return mouse.store.Layout() == macros::MacroLayout::kPacked;
}

// Save Macro, then what happened and the buttons that changed with it.
int SaveAndReport(Session& session, MacroSession& macro, const std::string& done, std::ostream& out,
                  std::ostream& err) {
    // Save comes first and WriteSucceeded is checked before the success line, so a failed write
    // prints no report and returns 1.
    macro.Save();
    if (!WriteSucceeded(session, err)) return 1;
    out << done << "\n";
    for (const std::string& line : macro.ChangedButtons()) out << line << "\n";
    return 0;
}

constexpr std::string_view kJsonHelp =
    "print JSON as /usr/share/doc/kelv731x/kelvctl-json.md describes it";
constexpr std::string_view kMacroBlocks[] = {"macros"};

// The objects of dump's "macros" without their scripts, and the room a packed area has left.
void PrintListJson(Mouse& mouse, std::ostream& out) {
    // bytesUsed and bytesTotal are numbers only for the packed layout and null otherwise.
    // recordLength appears only for that layout, beside the event length every entry has.
    const macros::MacroStore& store = mouse.store;
    Json doc;
    doc["format"] = 1;
    doc["layout"] = std::string(device::LayoutName(mouse.Layout()));
    doc["storage"] = std::string(config::StorageText(mouse.Storage()));
    doc["bytesUsed"] = Packed(mouse) ? Json(store.TotalLength()) : Json(nullptr);
    doc["bytesTotal"] = Packed(mouse) ? Json(macros::kPackedAreaSize) : Json(nullptr);
    doc["macros"] = Json::array();
    // Each entry gives its slot, name, start address and event length.
    for (const macros::MacroEntry& e : store.Entries()) {
        Json macro;
        macro["slot"] = e.slot;
        macro["name"] = e.name;
        macro["address"] = e.address;
        macro["length"] = store.EventLength(e.slot);
        if (Packed(mouse)) macro["recordLength"] = store.Length(e.slot);
        doc["macros"].push_back(std::move(macro));
    }
    WriteJson(out, doc, kMacroBlocks);
}

int RunList(Session& session, bool json, std::ostream& out, std::ostream& err) {
    auto mouse = ConnectForMacros(session, err);
    if (!mouse) return 1;
    const macros::MacroStore& store = mouse->store;
    // With --json, the document replaces both the text summary and the rows.
    if (json) {
        PrintListJson(*mouse, out);
        return 0;
    }
    out << "storage " << config::StorageText(mouse->Storage()) << " (layout "
        << device::LayoutName(mouse->Layout()) << "): ";
    // Packed storage reports bytes in use out of the shared area, while other layouts only count
    // slots.
    if (Packed(*mouse)) {
        out << store.MacroCount() << " macros, " << store.TotalLength() << " of "
            << macros::kPackedAreaSize << " bytes in use\n";
    } else {
        out << store.MacroCount() << " slots\n";
    }
    for (const macros::MacroEntry& e : store.Entries()) {
        // Slots below 10 get one extra space so the address column lines up for slot numbers up to
        // 99.
        out << "  slot " << e.slot << (e.slot < 10 ? "   " : "  ") << "address 0x"
            << Hex4Upper(e.address) << "  length " << store.EventLength(e.slot) << "  "
            << Quoted(e.name) << "\n";
    }
    return 0;
}

int RunShow(Session& session, const std::string& slotText, bool json, std::ostream& out,
            std::ostream& err) {
    auto mouse = ConnectForMacros(session, err);
    if (!mouse) return 1;
    // status starts at 1, and ParseSlot overwrites it with the usage or failure status it chose.
    int status = 1;
    const auto slot = ParseSlot(slotText, mouse->store, err, status);
    if (!slot) return status;
    // An empty event list, which the message calls events that do not end inside their page, fails
    // rather than printing an empty script.
    const std::vector<std::uint8_t> events = mouse->store.Events(*slot);
    if (events.empty())
        return Fail(err, "slot " + slotText + " holds no events that end inside its page");
    // Events become script lines, with each key usage named by KeyNameFromUsage; these are the
    // lines macro set reads back.
    const auto script = macros::RefreshMacroList(
        events, [](std::uint8_t usage) { return std::string(keys::KeyNameFromUsage(usage)); });
    if (json) {
        Json doc;
        doc["format"] = 1;
        doc["slot"] = *slot;
        // The name comes from the entry with this slot; if none matches, the document has no name
        // field.
        for (const macros::MacroEntry& e : mouse->store.Entries())
            if (e.slot == *slot) doc["name"] = e.name;
        doc["script"] = script.script.Lines();
        WriteJson(out, doc, {});
        return 0;
    }
    for (const std::string& line : script.script.Lines()) out << io::Printable(line) << "\n";
    return 0;
}

int RunNew(Session& session, const std::string& name, std::ostream& out, std::ostream& err) {
    auto mouse = ConnectForMacros(session, err);
    if (!mouse) return 1;
    // Only packed storage can add macros; on the fixed-slot layout the user is told to rename one
    // instead.
    if (!Packed(*mouse))
        return Fail(err, "the mouse keeps 32 fixed macro slots: rename one instead");
    // The name is checked before the MacroSession exists, so a bad name stops the command before
    // any editing starts.
    if (const std::string why = NameError(name, mouse->store); !why.empty()) return Fail(err, why);
    MacroSession macro(*mouse);
    const macros::MacroStore& store = mouse->store;
    // A full count is refused before NewMacro is tried. A later failure of NewMacro or of the
    // naming is reported as lack of room in the area.
    if (store.MacroCount() >= macros::kPackedSlotCount)
        return Fail(err, "no room for another macro: the mouse holds 15 at most");
    if (!macro.Page().NewMacro() ||
        macro.Page().ApplyMacroName(name) != macros::MacroPage::NameResult::kApplied) {
        return Fail(err, "no room for another macro: " + std::to_string(store.TotalLength()) +
                             " of " + std::to_string(macros::kPackedAreaSize) +
                             " bytes are in use");
    }
    // The slot and address reported are those of the page's selection once the macro has been
    // added and named.
    const int slot = *macro.Page().Selected();
    return SaveAndReport(session, macro,
                         "macro " + std::to_string(slot) + " " + Quoted(name) + " added at 0x" +
                             Hex4Upper(store.MacroAddress(slot)),
                         out, err);
}

int RunRename(Session& session, const std::string& slotText, const std::string& name,
              std::ostream& out, std::ostream& err) {
    auto mouse = ConnectForMacros(session, err);
    if (!mouse) return 1;
    int status = 1;
    const auto slot = ParseSlot(slotText, mouse->store, err, status);
    if (!slot) return status;
    if (const std::string why = NameError(name, mouse->store); !why.empty()) return Fail(err, why);
    MacroSession macro(*mouse);
    // The old name is read before any change so the message can show both names.
    const std::string old = mouse->store.Name(*slot);
    // Selecting, starting the rename and applying the name must all succeed. Any failure gives one
    // message, and nothing is saved.
    if (!macro.Page().SelectMacro(*slot) || !macro.Page().Rename() ||
        macro.Page().ApplyMacroName(name) != macros::MacroPage::NameResult::kApplied)
        return Fail(err, "macro " + slotText + " could not be renamed");
    return SaveAndReport(session, macro,
                         "macro " + slotText + " " + Quoted(old) + " renamed " + Quoted(name), out,
                         err);
}

int RunDeleteOrClear(Session& session, const std::string& slotText, bool clear, std::ostream& out,
                     std::ostream& err) {
    auto mouse = ConnectForMacros(session, err);
    if (!mouse) return 1;
    int status = 1;
    const auto slot = ParseSlot(slotText, mouse->store, err, status);
    if (!slot) return status;
    // Delete needs packed storage, where later macros move down; clear works on either layout.
    if (!clear && !Packed(*mouse))
        return Fail(err, "the mouse keeps 32 fixed macro slots: clear one instead");
    MacroSession macro(*mouse);
    // The name is captured before the change, since a delete can leave another macro in this slot.
    const std::string name = mouse->store.Name(*slot);
    macro.Page().SelectMacro(*slot);
    if (!(clear ? macro.Page().ClearMacro() : macro.Page().DeleteMacro()))
        return Fail(err, "macro " + slotText + " could not be changed");
    return SaveAndReport(
        session, macro,
        "macro " + slotText + " " + Quoted(name) + (clear ? " cleared" : " deleted"), out, err);
}

int RunSet(Session& session, const std::string& slotText, const std::string& file,
           std::ostream& out, std::ostream& err) {
    // The script first: a bad file starts no transfer.
    // One byte more than the largest script tells a longer one from one that fits.
    std::vector<std::uint8_t> bytes;
    // "-" reads standard input with the same limit as a file.
    if (file == "-") {
        io::ReadFileResult read =
            io::ReadStream(STDIN_FILENO, "standard input", kMaxScriptText + 1);
        if (!read.ok) return Fail(err, read.error);
        bytes = std::move(read.bytes);
    } else {
        auto read = ReadInput(file, kMaxScriptText + 1, err);
        if (!read) return 1;
        bytes = std::move(*read);
    }
    const std::string source = file == "-" ? "standard input" : file;
    // Any input longer than kMaxScriptText bytes is refused before parsing.
    if (bytes.size() > kMaxScriptText)
        return Fail(err, source + ": larger than a macro script (" +
                             std::to_string(kMaxScriptText >> 20) + " MiB at most)");
    // The bytes are taken as text unchanged; ParseScriptText fills error when it fails.
    const std::string text(bytes.begin(), bytes.end());
    std::string error;
    const auto script = macros::ParseScriptText(text, error);
    if (!script) return Fail(err, source + ": " + error);
    // The encoded events are checked twice: here against the one-macro maximum, before any
    // connection, and again after connecting against the room EventRoom gives for the slot.
    const std::vector<std::uint8_t> events = macros::MacroListToBin(*script);
    if (events.size() > macros::kMaxEventBytes) {
        return Fail(err, source + ": the macro needs " + std::to_string(events.size()) +
                             " bytes; one macro holds " + std::to_string(macros::kMaxEventBytes) +
                             " at most");
    }

    auto mouse = ConnectForMacros(session, err);
    if (!mouse) return 1;
    int status = 1;
    const auto slot = ParseSlot(slotText, mouse->store, err, status);
    if (!slot) return status;
    // A script within the one-macro maximum can still exceed the room this slot has.
    const std::size_t room = mouse->store.EventRoom(*slot);
    if (events.size() > room) {
        return Fail(err, source + ": the macro needs " + std::to_string(events.size()) +
                             " bytes; slot " + slotText + " has room for " + std::to_string(room) +
                             " (the mouse's macros share " +
                             std::to_string(macros::kPackedAreaSize) + ")");
    }
    // The parsed script replaces the page's editable one for the selected slot, and StoreScript
    // must return kOk before anything is saved.
    MacroSession macro(*mouse);
    macro.Page().SelectMacro(*slot);
    macro.Page().EditableScript() = *script;
    if (macro.Page().StoreScript() != macros::StoreResult::kOk)
        return Fail(err, "macro " + slotText + " could not be stored");
    // The report gives the macro's current name with its event count and encoded byte size.
    return SaveAndReport(session, macro,
                         "macro " + slotText + " " + Quoted(mouse->store.Name(*slot)) + ": " +
                             std::to_string(script->EventCount()) + " events, " +
                             std::to_string(events.size()) + " bytes",
                         out, err);
}

// Filled by the parser. SLOT stays as text until the mouse is connected, because ParseSlot needs
// its store.
struct Args {
    std::string slot;
    std::string value;  // NAME or FILE
    bool json = false;
};

// Builds the options shared by most macro subcommands: --json when asked for, a required SLOT when
// slotHelp is given, and a required positional named valueName when that is given. The Args live
// in a shared_ptr that the action reads after parsing.
template <class Run>
Action Define(CLI::App& app, const char* slotHelp, const char* valueName, const char* valueHelp,
              Run run, bool json = false) {
    auto args = std::make_shared<Args>();
    if (json) app.add_flag("--json", args->json, std::string(kJsonHelp));
    if (slotHelp) app.add_option("SLOT", args->slot, slotHelp)->required()->type_name(SlotWords());
    if (valueName) app.add_option(valueName, args->value, valueHelp)->required();
    return [args, run](Session& session, std::ostream& out, std::ostream& err) {
        return run(session, *args, out, err);
    };
}

constexpr const char* kSlotHelp = "macro slot, 0-based as macro list shows it";
constexpr const char* kNameHelp = "the macro's name, 16 characters at most";

// list and show are the only subcommands that get --json.
const CommandRegistrar kList({"macro list", "list the mouse's macros", [](CLI::App& app) {
                                  return Define(
                                      app, nullptr, nullptr, nullptr,
                                      [](Session& s, const Args& a, std::ostream& out,
                                         std::ostream& err) {
                                          return RunList(s, a.json, out, err);
                                      },
                                      true);
                              }});
const CommandRegistrar kShow({"macro show", "print a macro's events, one line each",
                              [](CLI::App& app) {
                                  return Define(
                                      app, kSlotHelp, nullptr, nullptr,
                                      [](Session& s, const Args& a, std::ostream& out,
                                         std::ostream& err) {
                                          return RunShow(s, a.slot, a.json, out, err);
                                      },
                                      true);
                              }});
const CommandRegistrar kNew({"macro new", "add an empty macro after the last one",
                             [](CLI::App& app) {
                                 // macro new takes NAME but no SLOT, so it builds its option and
                                 // action here.
                                 auto args = std::make_shared<Args>();
                                 app.add_option("NAME", args->value, kNameHelp)->required();
                                 return Action(
                                     [args](Session& s, std::ostream& out, std::ostream& err) {
                                         return RunNew(s, args->value, out, err);
                                     });
                             }});
const CommandRegistrar kRename({"macro rename", "give a macro another name", [](CLI::App& app) {
                                    return Define(app, kSlotHelp, "NAME", kNameHelp,
                                                  [](Session& s, const Args& a, std::ostream& out,
                                                     std::ostream& err) {
                                                      return RunRename(s, a.slot, a.value, out,
                                                                       err);
                                                  });
                                }});
const CommandRegistrar kDelete(
    {"macro delete", "delete a macro; the later ones move down", [](CLI::App& app) {
         return Define(app, kSlotHelp, nullptr, nullptr,
                       [](Session& s, const Args& a, std::ostream& out, std::ostream& err) {
                           return RunDeleteOrClear(s, a.slot, false, out, err);
                       });
     }});
const CommandRegistrar kClear(
    {"macro clear", "remove a macro's events, keeping its name", [](CLI::App& app) {
         return Define(app, kSlotHelp, nullptr, nullptr,
                       [](Session& s, const Args& a, std::ostream& out, std::ostream& err) {
                           return RunDeleteOrClear(s, a.slot, true, out, err);
                       });
     }});
const CommandRegistrar kSet(
    {"macro set", "replace a macro's events by script lines as macro show prints them",
     [](CLI::App& app) {
         return Define(app, kSlotHelp, "FILE", "the script lines, or - for standard input",
                       [](Session& s, const Args& a, std::ostream& out, std::ostream& err) {
                           return RunSet(s, a.slot, a.value, out, err);
                       });
     }});

}  // namespace
}  // namespace kelv::cli
