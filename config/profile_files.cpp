#include "config/profile_files.h"

#include "config/file_io.h"

namespace kelv::config {

FileOutcome ProfileFiles::Save() {
    CloseKeyMenus();
    if (!context_.Connected()) {
        context_.Notices().Message("Str022");
        return FileOutcome::NotConnected;
    }
    const auto chosen = context_.Files().ChooseSaveFile(kSaveFileFilter);
    if (!chosen) return FileOutcome::Cancelled;
    // Changes that reached the mouse only as piece writes live in the pages: they are written
    // back before the sections are built.
    if (steps_.writePagesBack) steps_.writePagesBack();
    const auto bytes =
        BuildProfileFile(context_.Image(), context_.Store(), StorageKindFor(context_.Layout()));
    const std::string path = WithBinExtension(*chosen).string();
    const WriteFileResult written = WriteFileAtomic(path, bytes);
    if (!written.ok) {
        context_.Notices().MessageText(written.error);
        return FileOutcome::FileError;
    }
    savedPath_ = path;
    return FileOutcome::Done;
}

FileOutcome ProfileFiles::Load() {
    CloseKeyMenus();
    if (!context_.Connected()) {
        context_.Notices().Message("Str022");
        return FileOutcome::NotConnected;
    }
    const auto chosen = context_.Files().ChooseOpenFile(kLoadFileFilter);
    if (!chosen) return FileOutcome::Cancelled;
    // The dialog runs the event loop: the mouse may have gone meanwhile, and nothing may be
    // taken into the pages for a mouse that cannot receive it.
    if (!context_.Connected()) {
        context_.Notices().Message("Str022");
        return FileOutcome::NotConnected;
    }
    // One byte past the longest profile file, so that a longer file is refused, not cut; a
    // huge file costs no more than that.
    const ReadFileResult file = ReadFile(*chosen, kFlashProfileFileSize + 1);
    if (!file.ok) {
        context_.Notices().MessageText(file.error);
        return FileOutcome::FileError;
    }
    const ProfileLoadResult loaded =
        transfer_.LoadProfile(file.bytes, context_.Image(), context_.Store());
    if (!loaded.ok) {
        // The system's own words for a file of another kind; anything else names the file.
        context_.Notices().MessageText(
            loaded.error == kProfileLoadErrorText ? loaded.error : *chosen + ": " + loaded.error);
        return FileOutcome::Refused;
    }
    return FileOutcome::Done;
}

void UpdatePage::Opened() {
    patchLoaded_ = false;
    path_.clear();
}

FileOutcome UpdatePage::LoadBin() {
    const auto chosen = context_.Files().ChooseOpenFile(kLoadFileFilter);
    if (!chosen) return FileOutcome::Cancelled;
    // A failed choice forgets the file chosen before: Program must not send code the user
    // no longer sees named on the page.
    patchLoaded_ = false;
    path_.clear();
    const ReadFileResult file = ReadFile(*chosen, kPatchFileOffset + kPatchCodeSize);
    if (!file.ok) {
        context_.Notices().MessageText(file.error);
        return FileOutcome::FileError;
    }
    // From zero each time: the tail of a short file must not come from an earlier file.
    PatchCode code{};
    const PatchLoadResult loaded = LoadPatchCode(file.bytes, code);
    if (!loaded.ok) {
        context_.Notices().MessageText(*chosen + ": " + loaded.error);
        return FileOutcome::Refused;
    }
    code_ = code;
    path_ = *chosen;
    patchLoaded_ = true;
    return FileOutcome::Done;
}

std::optional<PatchResult> UpdatePage::Program() {
    // A click that cannot program says why rather than nothing at all.
    if (!context_.Connected()) {
        context_.Notices().Message("Str022");
        return std::nullopt;
    }
    if (StorageKindFor(context_.Layout()) != StorageKind::Flash) {
        context_.Notices().Message("Str444");
        return std::nullopt;
    }
    if (!patchLoaded_) {
        context_.Notices().Message("Str443");
        return std::nullopt;
    }
    return transfer_.ProgramPatch(code_);
}

}  // namespace kelv::config
