// Save Profile and Load Profile of the navigation bar, and the Update page: the whole
// configuration to and from a profile file, and patch code from a file into the mouse. Qt-free;
// the window binds its buttons to these, and tests answer the dialogs through the page context.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/page_context.h"
#include "config/patch.h"
#include "config/transfer.h"

namespace kelv::config {

inline constexpr std::string_view kSaveFileFilter = "SaveFile (*.bin)";
inline constexpr std::string_view kLoadFileFilter = "LoadFile (*.bin)";

enum class FileOutcome {
    Done,          // written, loaded into the mouse, or read and ready
    NotConnected,  // Str022 shown; nothing else happened
    Cancelled,     // the dialog was cancelled; nothing changed
    Refused,       // the file is not for this mouse's macro storage, or holds no patch code
    FileError,     // the file could not be read or written; its error was shown
};

// The window's steps around saving and loading; kelvctl and tests may leave them empty.
struct ProfileFileSteps {
    std::function<void()> closeKeyMenus;   // HideAllMenu
    std::function<void()> writePagesBack;  // UIToDataBuf: every page into the page copies
};

class ProfileFiles {
  public:
    ProfileFiles(PageContext& context, TransferService& transfer, ProfileFileSteps steps = {})
        : context_(context), transfer_(transfer), steps_(std::move(steps)) {}

    // `Btn_Save_0Click`: the pages, as page copies stored to the device side, with the macro
    // data of the mouse's storage kind, written atomically under the chosen name + ".bin".
    FileOutcome Save();
    // `Btn_Load_0Click`: a file for the mouse's kind of macro storage into the copies, the
    // pages and the mouse (both whole sections and the whole macro data). A file of another
    // kind is refused with "Loading .bin is error!" before anything changes.
    FileOutcome Load();
    // The name the last save wrote ("" before any).
    const std::string& SavedPath() const { return savedPath_; }

  private:
    void CloseKeyMenus() {
        if (steps_.closeKeyMenus) steps_.closeKeyMenus();
    }

    PageContext& context_;
    TransferService& transfer_;
    ProfileFileSteps steps_;
    std::string savedPath_;
};

// The Update page: `Btn_LoadBINClick`, `Btn_ProgramClick` and what opening the page forgets.
class UpdatePage {
  public:
    UpdatePage(PageContext& context, TransferService& transfer)
        : context_(context), transfer_(transfer) {}

    // The page was opened: no file is loaded and `lbl_LoadBIN` is empty.
    void Opened();
    // Chooses a file and takes its patch code (up to 1024 bytes from offset 0x8000; a shorter
    // file leaves the rest zero). A file that cannot be read or holds no code is reported and
    // leaves nothing loaded.
    FileOutcome LoadBin();
    // Programs the loaded code with its descriptor and restarts the mouse, which is then
    // searched for again. Without a connected mouse with Flash macro storage, or without a
    // loaded file, nothing is sent and the user is told which (nullopt).
    std::optional<PatchResult> Program();

    bool PatchLoaded() const { return patchLoaded_; }
    // What `lbl_LoadBIN` shows: the chosen file's path, or "".
    const std::string& LoadedPath() const { return path_; }
    const PatchCode& Code() const { return code_; }

  private:
    PageContext& context_;
    TransferService& transfer_;
    PatchCode code_{};
    bool patchLoaded_ = false;
    std::string path_;
};

}  // namespace kelv::config
