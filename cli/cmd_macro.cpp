// kelvctl macro: the group of the macro commands, and `macro export` / `macro import` of one
// macro or the whole macro set. Imports go to the mouse as the macro save does: the profile
// section, then the macro area.
#include <charconv>
#include <memory>
#include <ostream>

#include "cli/cmd_support.h"
#include "cli/macro_session.h"
#include "io/output.h"
#include "macros/files.h"

namespace kelv::cli {
namespace {

std::string ImportError(macros::MacroFileError error, const std::string& file, std::size_t size,
                        const macros::MacroStore& store, bool all, int slot) {
    using macros::MacroFileError;
    switch (error) {
        case MacroFileError::kNoStorage:
            return "the mouse has no macro storage";
        case MacroFileError::kNoSlot:
            return "no macro in slot " + std::to_string(slot);
        case MacroFileError::kWrongSize: {
            const std::size_t expected =
                all ? macros::AllMacrosFileSize(store.Layout()) : macros::kOneMacroFileSize;
            return file + ": " + std::to_string(size) + " bytes, not a " +
                   (all ? "macro set" : "one-macro") + " file of this mouse (" +
                   std::to_string(expected) + " bytes)";
        }
        case MacroFileError::kNoTerminator:
            return file + ": the macro's events do not end inside its 256 bytes";
        case MacroFileError::kOutOfRange:
            return EnglishTexts().Text("Str103");
        case MacroFileError::kNone:
            break;
    }
    return {};
}

struct MacroFileArgs {
    bool all = false;
    std::string first;   // SLOT, or FILE with --all
    std::string second;  // FILE
};

int RunMacroFile(Session& session, bool exporting, const MacroFileArgs& args, std::ostream& out,
                 std::ostream& err) {
    const std::string verb = exporting ? "macro export" : "macro import";
    const bool all = args.all;
    // With --all the one word is FILE.
    const bool fits = !args.first.empty() && (all ? args.second.empty() : !args.second.empty());
    if (!fits) return Usage(err, verb + " takes SLOT FILE or --all FILE");
    const std::string& file = all ? args.first : args.second;
    int slot = -1;
    if (!all) {
        const std::string& text = args.first;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), slot);
        if (ec != std::errc() || end != text.data() + text.size() || slot < 0)
            return Usage(err, "SLOT must be a macro slot number (0, 1, ...) as dump shows it");
    }

    std::optional<std::vector<std::uint8_t>> bytes;
    if (!exporting) {
        // Read before the mouse is touched: an unreadable file starts no transfer.
        // One byte past the largest macro file, so that a larger file is refused, not cut.
        bytes = ReadInput(file, macros::kPagedAllFileSize + 1, err);
        if (!bytes) return 1;
        if (bytes->size() > macros::kPagedAllFileSize)
            return Fail(err, file + ": larger than any macro file (" +
                                 std::to_string(macros::kPagedAllFileSize) + " bytes at most)");
    }
    auto mouse = Connect(session, true, err);
    if (!mouse) return 1;
    macros::MacroStore& store = mouse->store;
    if (store.Layout() == macros::MacroLayout::kNone)
        return Fail(err, "the mouse has no macro storage");

    if (exporting) {
        if (!all && !store.InUse(slot))
            return Fail(err, "no macro in slot " + std::to_string(slot));
        const auto data =
            all ? macros::ExportAllMacros(store) : macros::ExportOneMacro(store, slot);
        if (!WriteOutput(file, data, err)) return 1;
        out << "exported " << (all ? "all macros" : "slot " + std::to_string(slot)) << " to "
            << io::Printable(file) << " (" << data.size() << " bytes)\n";
        return 0;
    }

    // Buttons keep running the macro of their slot wherever the import moved it, as in the
    // window; a button whose slot is gone gets its fallback.
    MacroSession macro(*mouse);
    macro.Assignments().BeforeChange(false);
    const macros::MacroFileError error =
        all ? macros::ImportAllMacros(store, *bytes) : macros::ImportOneMacro(store, slot, *bytes);
    macro.Assignments().AfterChange(keys::MacroAssignments::SameSlot, false);
    if (error != macros::MacroFileError::kNone)
        return Fail(err, ImportError(error, file, bytes->size(), store, all, slot));
    macro.Save();
    if (!WriteSucceeded(session, err)) return 1;
    out << "imported " << io::Printable(file)
        << (all ? " as all macros" : " into slot " + std::to_string(slot)) << "\n";
    for (const std::string& line : macro.ChangedButtons()) out << line << "\n";
    return 0;
}

Action DefineMacroFile(CLI::App& app, bool exporting) {
    auto args = std::make_shared<MacroFileArgs>();
    app.add_flag("--all", args->all,
                 exporting ? "all macros in one file, instead of one SLOT"
                           : "a whole macro set, instead of one SLOT");
    app.add_option("SLOT", args->first, "macro slot, 0-based as dump shows it; not with --all")
        ->type_name(SlotWords());
    // With --all the one word is FILE, so the parser cannot require it.
    ShowRequired(app, *app.add_option("FILE", args->second, "the macro file"));
    return [args, exporting](Session& session, std::ostream& out, std::ostream& err) {
        return RunMacroFile(session, exporting, *args, out, err);
    };
}

const CommandRegistrar kMacro({"macro", "work with the mouse's macros"});
const CommandRegistrar kExport({"macro export", "write one macro or all macros to FILE",
                                [](CLI::App& app) { return DefineMacroFile(app, true); }});
const CommandRegistrar kImport({"macro import",
                                "put one macro or all macros from FILE into the mouse",
                                [](CLI::App& app) { return DefineMacroFile(app, false); }});

}  // namespace
}  // namespace kelv::cli
