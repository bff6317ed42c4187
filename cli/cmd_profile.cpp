// kelvctl save / load / reset: whole configurations between the mouse and profile files, and
// the build's defaults.
#include <memory>
#include <ostream>

#include "cli/cmd_support.h"
#include "cli/json_diff.h"
#include "config/profile_file.h"
#include "io/output.h"

namespace kelv::cli {
namespace {

int RunSave(Session& session, const std::string& file, std::ostream& out, std::ostream& err) {
    auto mouse = Connect(session, true, err);
    if (!mouse) return 1;
    const auto bytes = config::BuildProfileFile(mouse->image, mouse->store, mouse->Storage());
    if (!WriteOutput(file, bytes, err)) return 1;
    out << "saved " << bytes.size() << " bytes to " << io::Printable(file) << "\n";
    return 0;
}

constexpr std::string_view kIdentityKeys[] = {"level", "profile", "button", "slot"};
constexpr std::string_view kWholeKeys[] = {"reportRate", "colour", "colours", "fire", "script"};

// What loading would change, field by field as dump names them; nothing is sent.
int PrintLoadChanges(Mouse& mouse, const std::vector<std::uint8_t>& bytes, const std::string& file,
                     std::ostream& out, std::ostream& err) {
    // The copies the load would take the file into and send.
    const device::Layout layout = mouse.Layout();
    config::ConfigImage image = mouse.image;
    macros::MacroStore store =
        config::StoreMatches(mouse.store, layout) ? mouse.store : config::StoreFor(layout);
    const config::ProfileLoadResult taken =
        config::TakeProfileFile(bytes, config::StorageKindFor(layout), image, store);
    if (!taken.ok) return Fail(err, file + ": " + taken.error);
    image.LoadPagesFromDevice();
    const Json before =
        ConfigurationJson({"mouse", layout, mouse.Storage(), &mouse.image.PageParameter(),
                           &mouse.image.PageProfile(), &mouse.store});
    const Json after = ConfigurationJson(
        {"mouse", layout, mouse.Storage(), &image.PageParameter(), &image.PageProfile(), &store});
    const std::vector<std::string> changes = DiffJson(before, after, {kIdentityKeys, kWholeKeys});
    for (const std::string& line : changes) out << line << "\n";
    if (changes.empty()) out << "no changes\n";
    return 0;
}

int RunLoad(Session& session, const std::string& file, bool dryRun, std::ostream& out,
            std::ostream& err) {
    // The file is read before the mouse is touched, so an unreadable file starts no transfer.
    const auto bytes = ReadInput(file, config::kFlashProfileFileSize + 1, err);
    if (!bytes) return 1;
    auto mouse = Connect(session, false, err);
    if (!mouse) return 1;
    // A shorter file keeps the mouse's own bytes past its end, and a dry run shows the mouse's
    // values: only then is the configuration read (a whole read takes about a second on a
    // mouse with paged macro memory).
    if (dryRun || !config::ProfileFileWhole(bytes->size(), mouse->Storage())) {
        mouse->service.ReadAll(mouse->image, mouse->store);
        if (const int failed = session.FailedReports(); failed > 0)
            return Fail(err, "reading the mouse failed: " + FailedReportsText(failed));
    }
    if (dryRun) return PrintLoadChanges(*mouse, *bytes, file, out, err);
    const config::ProfileLoadResult taken =
        mouse->service.LoadProfile(*bytes, mouse->image, mouse->store);
    if (!taken.ok) return Fail(err, file + ": " + taken.error);
    if (!WriteSucceeded(session, err)) return 1;
    out << "loaded " << io::Printable(file) << " into the mouse\n";
    // A short file is taken for what it holds; the user should know the rest was not.
    if (const std::size_t full = config::ProfileFileSize(mouse->Storage()); bytes->size() < full) {
        const std::size_t kept = full - bytes->size();
        err << "kelvctl: note: " << io::Printable(file) << " holds " << bytes->size() << " of the "
            << full << " bytes of a profile file; the other " << kept
            << (kept == 1 ? " byte keeps its" : " bytes keep their") << " old value"
            << (kept == 1 ? "" : "s") << " on the mouse\n";
    }
    return 0;
}

int RunReset(Session& session, std::ostream& out, std::ostream& err) {
    auto mouse = Connect(session, false, err);
    if (!mouse) return 1;
    mouse->service.ResetToDefaults(mouse->image, mouse->store, mouse->defaults);
    if (!WriteSucceeded(session, err)) return 1;
    out << "restored the defaults\n";
    return 0;
}

Action DefineSave(CLI::App& app) {
    auto file = std::make_shared<std::string>();
    app.add_option("FILE", *file, "the profile file to write, under exactly this name")->required();
    return [file](Session& session, std::ostream& out, std::ostream& err) {
        return RunSave(session, *file, out, err);
    };
}

Action DefineLoad(CLI::App& app) {
    auto file = std::make_shared<std::string>();
    auto dryRun = std::make_shared<bool>(false);
    app.add_flag("--dry-run", *dryRun,
                 "print what would change (\"field: old -> new\") and send nothing");
    app.add_option("FILE", *file, "the profile file")->required();
    return [file, dryRun](Session& session, std::ostream& out, std::ostream& err) {
        return RunLoad(session, *file, *dryRun, out, err);
    };
}

const CommandRegistrar kSave({"save", "save the mouse's whole configuration to FILE", DefineSave});
const CommandRegistrar kLoad({"load", "write a profile file's configuration to the mouse",
                              DefineLoad});
const CommandRegistrar kReset({"reset", "restore the defaults on the mouse",
                               [](CLI::App&) -> Action { return RunReset; }});

}  // namespace
}  // namespace kelv::cli
