// kelvctl patch: program the patch code from FILE (1024 bytes at offset 0x8000) and restart
// the mouse.
#include <memory>
#include <ostream>

#include "cli/cmd_support.h"
#include "config/patch.h"

namespace kelv::cli {
namespace {

int RunPatch(Session& session, const std::string& file, std::ostream& out, std::ostream& err) {
    // The read is capped at the patch offset plus the code size, the last byte the patch code can
    // come from.
    const auto bytes = ReadInput(file, config::kPatchFileOffset + config::kPatchCodeSize, err);
    if (!bytes) return 1;
    // Value-initialised, so any bytes a short file does not supply stay zero, as the notice below
    // tells the user.
    config::PatchCode code{};
    const config::PatchLoadResult loaded = config::LoadPatchCode(*bytes, code);
    // A file LoadPatchCode rejects stops here, before the mouse is even connected.
    if (!loaded.ok) return Fail(err, file + ": " + loaded.error);
    auto mouse = Connect(session, false, err);
    if (!mouse) return 1;
    // Only mice with flash macro storage take patch code.
    if (mouse->Layout() != device::Layout::C)
        return Fail(err, "this mouse does not take patch code (flash macro storage only)");
    // A short file is only a notice on `out`, not a failure; programming still goes ahead.
    if (loaded.bytesTaken < config::kPatchCodeSize) {
        out << "the file holds " << loaded.bytesTaken
            << " bytes of patch code; the rest is programmed as zero\n";
    }
    // Within MouseBack the checks run in order: failed writes first, then a refused restart, then
    // a missing identity. A mouse that came back is still a failure if any write failed.
    switch (mouse->service.ProgramPatch(code)) {
        case config::PatchResult::MouseBack:
            if (mouse->service.PatchWritesFailed() > 0) {
                return Fail(err, "programming the patch code failed: " + session.FailureText() +
                                     "; the mouse restarted and is back");
            }
            if (!mouse->service.RestartAccepted()) {
                return Fail(err,
                            "programmed the patch code, but the mouse refused to restart: it "
                            "runs the old code until it next starts");
            }
            // After the restart the layout is read again. None, or any failed identity report,
            // means the mouse returned without saying what it is.
            if (mouse->Layout() == device::Layout::None ||
                mouse->Link().IdentityReportsFailed() > 0) {
                return Fail(err,
                            "programmed the patch code; the mouse restarted and is back, but "
                            "did not tell what it is");
            }
            out << "programmed the patch code; the mouse restarted and is back\n";
            return 0;
        // Failed writes are reported as a partial program. Otherwise everything was written and
        // only the restart went wrong.
        case config::PatchResult::MouseGone:
            // Lost while it was written, or refused part and then did not come back.
            if (mouse->service.PatchWritesFailed() > 0) {
                return Fail(err, "programming the patch code failed: " + session.FailureText() +
                                     "; the mouse may hold part of it");
            }
            return Fail(err,
                        "programmed the patch code, but the mouse did not come back after "
                        "the restart" +
                            ProbeFailureText(mouse->Link()));
        case config::PatchResult::NotConnected:
            break;
    }
    // NotConnected, and any result the switch does not return on, ends with the English table's
    // shared text Str022.
    return Fail(err, EnglishTexts().Text("Str022"));
}

// The shared pointer keeps the string alive after DefinePatch returns. CLI11 writes FILE into it
// at parse time, and the returned action reads it later.
Action DefinePatch(CLI::App& app) {
    auto file = std::make_shared<std::string>();
    app.add_option("FILE", *file, "the patch file (code at offset 0x8000)")->required();
    return [file](Session& session, std::ostream& out, std::ostream& err) {
        return RunPatch(session, *file, out, err);
    };
}

const CommandRegistrar kPatch({"patch", "program patch code from FILE and restart the mouse",
                               DefinePatch});

}  // namespace
}  // namespace kelv::cli
