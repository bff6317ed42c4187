// The Macro page: the macro library (new, rename, delete, import, export), the event list of the
// selected macro with its edits (delete an event with its partner, clear, insert a delay), the
// delay options and the insert panel. Every edit changes the macro store only; the save writes
// it to the mouse together with the profile section. Buttons that run macros are kept on their
// macros by keys::MacroAssignments at every change. The window's Macro page and kelvctl's macro
// commands both drive this class.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/page_context.h"
#include "keys/macro_assignments.h"
#include "macros/files.h"
#include "macros/script.h"
#include "macros/store.h"

namespace kelv::macros {

// The three options of a delay group: `rb_RecDelay`, `rb_DelayTime`, `rb_NoDelay` (or their
// insert twins).
enum class DelayChoice { kRecorded, kFixed, kNone };

// A delay group with its number field (`Edt_Delay`, `Edt_InsertDelay`).
struct DelayGroup {
    DelayChoice choice = DelayChoice::kRecorded;
    std::string field = "50";
    // The field can be typed into (and is shown in its normal colour, not grey).
    bool FieldEditable() const { return choice == DelayChoice::kFixed; }
};

// The field after an edit: a number above 65535 becomes 65535, one below 1 becomes 1; an empty
// field stays empty while it is typed into. Anything but digits is not a number and gives "1".
std::string ClampDelayText(std::string_view text);

// How item i of the event list is drawn from its script line: the icon (0 delay, 1 press,
// 2 release; -1 for none) and the text (the key name, or the delay followed by " ms").
struct EventItem {
    int icon = -1;
    std::string text;
    friend bool operator==(const EventItem&, const EventItem&) = default;
};
EventItem DrawEventItem(std::string_view line);

inline constexpr int kInsertDelayFront = 0;
inline constexpr int kInsertDelayBack = 1;
inline constexpr int kInsertKeyFront = 2;
inline constexpr int kInsertKeyBack = 3;

enum class NameOperation { kNone, kNew, kRename };

// What a file operation came to. Notices of the language tables (Str103) are given through
// the page context; the rest is for the caller to show.
struct FileResult {
    enum class Kind {
        kDone,
        kCancelled,   // the dialog was cancelled, or nothing to work on
        kReadFailed,  // `error` holds "<path>: <reason>"
        kWriteFailed,
        kRefused,  // the file does not fit the store; `fileError` says why; Str103 was shown
    };
    Kind kind = Kind::kCancelled;
    std::string error;
    MacroFileError fileError = MacroFileError::kNone;
    std::size_t fileSize = 0;
};

inline constexpr std::string_view kSaveFilter = "SaveFile (*.bin)";
inline constexpr std::string_view kOpenFilter = "LoadFile (*.bin)";

class MacroPage {
  public:
    MacroPage(config::PageContext& context, keys::MacroAssignments& assignments);

    // --- the lists ---
    // `LB_MacroName` and `LB_Name`, row by row: the packed macros, or the 32 pages.
    std::vector<std::string> Names() const { return context_.Store().Names(); }
    // The selected row of `LB_MacroName` (its slot: rows and slots coincide).
    std::optional<int> Selected() const { return selected_; }
    // The store was filled anew (read, defaults, profile file, lost mouse): nothing selected,
    // the event list empty.
    void Reload();

    // --- the selected macro ---
    const MacroScript& Script() const { return script_; }  // `mmo_macro`
    const std::string& HexText() const { return hex_; }    // `mmo_wrscript`
    std::size_t ItemCount() const { return script_.EventCount(); }
    EventItem Item(std::size_t i) const;
    std::optional<std::size_t> SelectedItem() const { return item_; }
    void SelectItem(std::optional<std::size_t> item);

    // `LB_MacroNameClick` / `RefreshSelectedMacro`: loads the macro of that row. False while
    // the insert panel is open or for a row that is not listed.
    bool SelectMacro(int row);

    // --- delay options ---
    const DelayGroup& RecordDelay() const { return record_; }
    const DelayGroup& InsertDelay() const { return insert_; }
    void ChooseRecordDelay(DelayChoice choice);  // IB_RecDelayClick and its twins
    void ChooseInsertDelay(DelayChoice choice);  // IB_InsertRecDelayClick and its twins
    // `Edt_DelayChange`, `Edt_InsertDelayChange`: the text the field then holds.
    const std::string& SetRecordDelayField(std::string_view text);
    const std::string& SetInsertDelayField(std::string_view text);

    // --- edits of the selected macro ---
    // `Btn_DelClick`: the selected event with its partner.
    bool DeleteEvent();
    // `Btn_ClearClick`: after Str430 is answered Yes, the macro keeps its name and loses its
    // events.
    bool ClearMacro();

    // --- the insert panel ---
    bool InsertPanelOpen() const { return panelOpen_; }
    int InsertOption() const { return option_; }  // kInsertDelayFront ..
    bool KeyOption() const { return option_ >= kInsertKeyFront; }
    // `Btn_InsertClick`: remembers the list's top row and selection and opens the panel on
    // option 0. False when it is open already.
    bool OpenInsertPanel(int topRow);
    void ChooseInsertOption(int option);  // CB_InsertChange
    // `Btn_OKClick`: options 0 and 1 insert "0 <field>" before or after the selected event and
    // close the panel; a macro that would not fit shows Str104 and stays as it was. Options 2
    // and 3 store what the insert recording added and close the panel. False: nothing happened.
    bool ApplyInsert();
    // `Btn_CancelClick`: closes the panel and shows the stored macro again with the remembered
    // selection; returns the remembered top row.
    int CancelInsert();

    // --- the library ---
    // `Btn_NewMacroClick` (packed layout): true when the name dialog is to open; 15 macros or
    // too little room show Str104.
    bool NewMacro();
    // `Btn_NewNameClick`: true when the name dialog is to open (a macro is selected).
    bool Rename();
    NameOperation Pending() const { return pending_; }
    enum class NameResult {
        kApplied,
        kIgnored,  // empty name, or no operation pending
        kRefused,  // the packed list cannot hold that name (its first character would end
                   // the list), no room is left for the new macro (Str104 shown), or a
                   // recording runs (the name waits for its end)
    };
    // `ApplyMacroName`: renames the selected macro or creates the new one and selects it.
    NameResult ApplyMacroName(std::string_view name);
    // `Btn_DelMacroClick` (packed layout): deletes the selected macro and selects the one
    // before it (or the first).
    bool DeleteMacro();

    FileResult ExportOne();  // `Btn_ExportOneClick`
    FileResult ExportAll();  // `Btn_ExportClick`
    FileResult ImportOne();  // `Btn_ImportOneClick`: into the selected slot
    FileResult ImportAll();  // `Btn_ImportClick`

    // The last step of the macro save before the profile section is checksummed and written:
    // the shown profile's macro buttons by name (RefreshMacroAddr) and, paged, the name block
    // from the list (UIToMacroName).
    void BeforeMacroSave();

    // --- the seam of the macro recorder ---
    // `RoomLimit` as a recording or a new macro sets it now.
    int RoomLimitNow() const;
    // The script a recording adds its lines to, and storing it into the selected macro
    // (`MacroListToBin`); buttons follow the macros that move.
    MacroScript& EditableScript() { return script_; }
    StoreResult StoreScript();
    // While a recording fills the script, everything that would change the script, the
    // selected macro, the store or the delay options under it is refused. A main recording
    // starts from an empty list (`emptyList`); an insert recording from the shown one.
    void BeginRecording(bool emptyList);
    void EndRecording() { recording_ = false; }
    bool Recording() const { return recording_; }

  private:
    // Neither the insert panel nor a recording holds the page.
    bool Idle() const { return !panelOpen_ && !recording_; }
    bool HasLayout() const { return context_.Store().Layout() != MacroLayout::kNone; }
    bool Listed(int row) const { return row >= 0 && row < context_.Store().MacroCount(); }
    void ClearList();
    // `RefreshSelectedMacro`: the script and the list from the selected macro's stored events.
    // `inferMode`: the record delay options follow the macro's delays.
    void LoadSelected(bool inferMode = true);
    std::optional<std::vector<std::uint8_t>> ReadChosen(std::size_t maxBytes, FileResult& result);
    FileResult WriteChosen(const std::vector<std::uint8_t>& bytes);
    FileResult Refused(MacroFileError error, std::size_t size);

    config::PageContext& context_;
    keys::MacroAssignments& assignments_;
    std::optional<int> selected_;
    MacroScript script_;
    std::string hex_;
    std::optional<std::size_t> item_;
    DelayGroup record_;
    DelayGroup insert_;
    bool panelOpen_ = false;
    bool recording_ = false;
    int option_ = kInsertDelayFront;
    int savedTop_ = 0;
    std::optional<std::size_t> savedItem_;
    NameOperation pending_ = NameOperation::kNone;
};

}  // namespace kelv::macros
