/*
 * Backs the macro page. It holds the selected macro slot, that macro decoded into an event list
 * (script_) with its hex text, the selected list item, and the delay options for recording and
 * inserting. Each action that changes the macro store is wrapped in BeforeChange and AfterChange
 * on assignments_, so buttons that run macros follow them. Deletes and packed clears mark by name
 * first and send at once; other changes touch only the page copy. Most actions need Idle() and
 * otherwise return false or an empty result. Files are picked through the context's file dialogs.
 */
#include "macros/macro_page.h"

#include <algorithm>
#include <charconv>

#include "config/file_io.h"
#include "keys/key_tables.h"
#include "macros/editor.h"

namespace kelv::macros {
namespace {

// Adapter that RefreshMacroList uses to name key usages.
std::string KeyName(std::uint8_t usage) {
    return std::string(keys::KeyNameFromUsage(usage));
}

// Where each macro is after deleting the one in `deleted`: the later ones move down a slot.
keys::MacroAssignments::SlotMap AfterDeleting(int deleted) {
    // Deleting slot 2 maps 1 to 1, 2 to nullopt, 3 to 2 and 5 to 4.
    return [deleted](int slot) -> std::optional<int> {
        if (slot == deleted) return std::nullopt;
        return slot > deleted ? slot - 1 : slot;
    };
}

}  // namespace

std::string ClampDelayText(std::string_view text) {
    // Empty stays empty. Any character other than a digit, such as a sign or a space, gives "1".
    // Otherwise the text becomes ClampDelayField's value written out again, so "007" loses its
    // leading zeros.
    if (text.empty()) return {};
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool digits =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || end != text.data() + text.size()) return "1";
    // Too many digits for a long long is far above the limit all the same.
    if (ec == std::errc::result_out_of_range) value = 65535;
    return std::to_string(ClampDelayField(value));
}

EventItem DrawEventItem(std::string_view line) {
    EventItem item;
    // Delay lines get icon 0 and the text after their first two characters plus " ms". Press and
    // release lines take their icon from the first character as a digit, so '2' gives 2. Invalid
    // lines show as they are, with the default icon.
    switch (KindOfEventLine(line)) {
        case LineKind::kDelay:
            item.icon = 0;
            item.text = std::string(line.size() > 2 ? line.substr(2) : "") + " ms";
            return item;
        case LineKind::kPress:
        case LineKind::kRelease:
            item.icon = line[0] - '0';
            item.text = KeyNameOfLine(line);
            return item;
        case LineKind::kInvalid:
            break;
    }
    item.text = std::string(line);
    return item;
}

MacroPage::MacroPage(config::PageContext& context, keys::MacroAssignments& assignments)
    : context_(context), assignments_(assignments) {}

// Clears only what is shown; the stored macro is untouched.
void MacroPage::ClearList() {
    script_.Clear();
    hex_.clear();
    item_.reset();
}

// Also forgets the selected macro.
void MacroPage::Reload() {
    selected_.reset();
    ClearList();
}

EventItem MacroPage::Item(std::size_t i) const {
    if (i >= script_.EventCount()) return {};
    return DrawEventItem(script_.EventLine(i));
}

void MacroPage::SelectItem(std::optional<std::size_t> item) {
    // An index past the list, or nullopt, leaves no item selected.
    item_ = item && *item < ItemCount() ? item : std::nullopt;
}

// A slot that is not in use, or whose events are one byte or fewer, leaves the list empty.
// Otherwise the last event is selected. With inferMode, the record delay option follows the mode
// the decoding found, and a fixed mode also fills the field with its milliseconds.
void MacroPage::LoadSelected(bool inferMode) {
    ClearList();
    if (!selected_ || !context_.Store().InUse(*selected_)) return;
    const std::vector<std::uint8_t> events = context_.Store().Events(*selected_);
    // A macro without events shows an empty list; its delays say nothing of the options.
    if (events.size() <= 1) return;
    hex_ = EventsToHex(events);
    DecodedMacro decoded = RefreshMacroList(events, KeyName);
    script_ = std::move(decoded.script);
    if (script_.EventCount() > 0) item_ = script_.EventCount() - 1;
    if (!inferMode) return;
    switch (decoded.mode.kind) {
        case DelayMode::Kind::kNone:
            ChooseRecordDelay(DelayChoice::kNone);
            break;
        case DelayMode::Kind::kFixed:
            ChooseRecordDelay(DelayChoice::kFixed);
            record_.field = std::to_string(decoded.mode.fixedMs);
            break;
        case DelayMode::Kind::kRecorded:
            ChooseRecordDelay(DelayChoice::kRecorded);
            break;
    }
}

bool MacroPage::SelectMacro(int row) {
    if (!Idle() || !Listed(row)) return false;
    selected_ = row;
    LoadSelected();
    return true;
}

// A running recording keeps the delays it started with.
void MacroPage::ChooseRecordDelay(DelayChoice choice) {
    if (!recording_) record_.choice = choice;
}

void MacroPage::ChooseInsertDelay(DelayChoice choice) {
    if (!recording_) insert_.choice = choice;
}

// The current field is returned either way, so while recording the caller shows the unchanged
// text.
const std::string& MacroPage::SetRecordDelayField(std::string_view text) {
    if (!recording_) record_.field = ClampDelayText(text);
    return record_.field;
}

const std::string& MacroPage::SetInsertDelayField(std::string_view text) {
    if (!recording_) insert_.field = ClampDelayText(text);
    return insert_.field;
}

int MacroPage::RoomLimitNow() const {
    // Either option set to no delay uses the no-delay room limit.
    const bool noDelay =
        record_.choice == DelayChoice::kNone || insert_.choice == DelayChoice::kNone;
    return RoomLimit(context_.Store().Layout(), noDelay);
}

void MacroPage::BeginRecording(bool emptyList) {
    recording_ = true;
    // Only the shown list is emptied; the store changes when StoreScript runs.
    if (emptyList) ClearList();
}

// Slots do not move when one macro is rewritten, so SameSlot is used, and nothing goes to the
// mouse. The change is bracketed even when the store refuses, and hex_ follows only on success.
StoreResult MacroPage::StoreScript() {
    if (!selected_) return StoreResult::kNoSlot;
    const std::vector<std::uint8_t> bytes = MacroListToBin(script_);
    MacroStore& store = context_.Store();
    // A packed macro that changes length moves the ones after it.
    assignments_.BeforeChange(false);
    const StoreResult result = store.StoreEvents(*selected_, bytes);
    assignments_.AfterChange(keys::MacroAssignments::SameSlot, false);
    if (result == StoreResult::kOk) hex_ = EventsToHex(bytes);
    return result;
}

bool MacroPage::DeleteEvent() {
    if (!Idle() || !selected_ || !item_) return false;
    const ScriptEdit edit = macros::DeleteEvent(script_, *item_);
    if (!edit.changed) return false;
    // A refused store reloads the stored macro, so the list never shows events the store does not
    // hold.
    if (StoreScript() != StoreResult::kOk) {
        LoadSelected(false);
        return false;
    }
    item_ = edit.selection;
    return true;
}

bool MacroPage::ClearMacro() {
    // The user is asked to confirm first, and the rewritten slots are sent at once.
    if (!Idle() || !selected_ || !context_.Store().InUse(*selected_)) return false;
    if (!context_.Notices().Ask("Str430")) return false;
    ClearList();
    MacroStore& store = context_.Store();
    // Packed, the macros after it move forward: their buttons are pointed at them by name
    // first, and the buttons of the other profiles follow by address.
    const bool packed = store.Layout() == MacroLayout::kPacked;
    assignments_.BeforeChange(packed);
    store.ClearMacro(*selected_);
    assignments_.AfterChange(keys::MacroAssignments::SameSlot, true);
    return true;
}

bool MacroPage::OpenInsertPanel(int topRow) {
    if (!Idle()) return false;
    // Top row and item are kept for CancelInsert to restore.
    savedTop_ = topRow;
    savedItem_ = item_;
    panelOpen_ = true;
    ChooseInsertOption(kInsertDelayFront);
    return true;
}

void MacroPage::ChooseInsertOption(int option) {
    // Options outside kInsertDelayFront..kInsertKeyBack are ignored; a key option forces recorded
    // delays.
    if (recording_ || option < kInsertDelayFront || option > kInsertKeyBack) return;
    option_ = option;
    if (KeyOption()) insert_.choice = DelayChoice::kRecorded;
}

bool MacroPage::ApplyInsert() {
    if (!panelOpen_ || recording_) return false;
    // For key options the recorded lines are already in script_: they are stored if a macro is
    // selected, and the panel closes.
    if (KeyOption()) {
        if (selected_) StoreScript();
        panelOpen_ = false;
        return true;
    }
    if (!selected_ || !item_) return false;
    const std::size_t item = *item_;
    const bool after = option_ == kInsertDelayBack;
    // An empty field inserts the clamped value of "0".
    const std::string field = insert_.field.empty() ? ClampDelayText("0") : insert_.field;
    const ScriptEdit edit = macros::InsertDelay(script_, item, after, field);
    if (!edit.changed) return false;
    if (StoreScript() != StoreResult::kOk) {
        // Too long for the page or the packed area: the macro stays as it was.
        LoadSelected(false);
        item_ = item;
        context_.Notices().Message("Str104");
        return false;
    }
    item_ = edit.selection;
    panelOpen_ = false;
    return true;
}

int MacroPage::CancelInsert() {
    // Answers 0 when no panel is open or a recording runs; otherwise the saved top row.
    if (!panelOpen_ || recording_) return 0;
    panelOpen_ = false;
    // Lines an insert recording added were never stored: the stored macro is shown again. The
    // delay options stay as the user left them.
    LoadSelected(false);
    SelectItem(savedItem_);
    return savedTop_;
}

bool MacroPage::NewMacro() {
    const MacroStore& store = context_.Store();
    // Only the packed layout adds macros. The room check refuses when all slots are used or when
    // the total length plus one name field reaches the limit. The name comes later, through
    // ApplyMacroName.
    if (!Idle() || store.Layout() != MacroLayout::kPacked) return false;
    if (store.MacroCount() >= kPackedSlotCount ||
        store.TotalLength() + static_cast<int>(kNameFieldSize) >= RoomLimitNow()) {
        context_.Notices().Message("Str104");
        return false;
    }
    pending_ = NameOperation::kNew;
    return true;
}

bool MacroPage::Rename() {
    if (!Idle() || !selected_ || !context_.Store().InUse(*selected_)) return false;
    pending_ = NameOperation::kRename;
    return true;
}

MacroPage::NameResult MacroPage::ApplyMacroName(std::string_view name) {
    // An empty name, no pending operation or no layout leaves pending_ as it was.
    if (name.empty() || pending_ == NameOperation::kNone || !HasLayout())
        return NameResult::kIgnored;
    // The name dialog stays open over a recording; the store changes only after it.
    if (recording_) return NameResult::kRefused;
    MacroStore& store = context_.Store();
    if (pending_ == NameOperation::kRename) {
        if (!selected_ || !store.InUse(*selected_)) {
            pending_ = NameOperation::kNone;
            return NameResult::kIgnored;
        }
        // Buttons that run the macro take its new name as their caption.
        assignments_.BeforeChange(false);
        const StoreResult result = store.SetName(*selected_, name);
        assignments_.AfterChange(keys::MacroAssignments::SameSlot, false);
        // A refused rename keeps pending_, so the dialog can try another name.
        if (result != StoreResult::kOk) return NameResult::kRefused;
        pending_ = NameOperation::kNone;
        return NameResult::kApplied;
    }
    // The dialog does not block the page: the room is checked again now.
    const StoreResult result = store.AddMacro(name, RoomLimitNow());
    // An unstorable name keeps pending_ for another try; any other refusal ends the operation with
    // the room notice.
    if (result == StoreResult::kUnstorableName) return NameResult::kRefused;
    pending_ = NameOperation::kNone;
    if (result != StoreResult::kOk) {
        context_.Notices().Message("Str104");
        return NameResult::kRefused;
    }
    // The new macro is the last one, so it is selected.
    selected_ = store.MacroCount() - 1;
    LoadSelected(false);
    return NameResult::kApplied;
}

bool MacroPage::DeleteMacro() {
    MacroStore& store = context_.Store();
    if (!Idle() || store.Layout() != MacroLayout::kPacked || !selected_ || !store.InUse(*selected_))
        return false;
    // The slot is kept before the delete. Selection moves to the previous slot, or to 0 when the
    // first is deleted: deleting 3 selects 2, and deleting 0 selects the macro that was in slot 1.
    const int k = *selected_;
    ClearList();
    assignments_.BeforeChange(true);
    store.DeleteMacro(k);
    assignments_.AfterChange(AfterDeleting(k), true);
    if (store.MacroCount() == 0) {
        selected_.reset();
        return true;
    }
    selected_ = k > 0 ? k - 1 : 0;
    LoadSelected();
    return true;
}

std::optional<std::vector<std::uint8_t>> MacroPage::ReadChosen(std::size_t maxBytes,
                                                               FileResult& result) {
    const auto path = context_.Files().ChooseOpenFile(kOpenFilter);
    if (!path) return std::nullopt;
    config::ReadFileResult read = config::ReadFile(*path, maxBytes);
    if (!read.ok) {
        result.kind = FileResult::Kind::kReadFailed;
        result.error = read.error;
        return std::nullopt;
    }
    return std::move(read.bytes);
}

FileResult MacroPage::WriteChosen(const std::vector<std::uint8_t>& bytes) {
    FileResult result;
    // No bytes or a cancelled dialog give the default result. Otherwise the file is written
    // atomically under a name with the .bin extension.
    if (bytes.empty()) return result;
    const auto path = context_.Files().ChooseSaveFile(kSaveFilter);
    if (!path) return result;
    const config::WriteFileResult written =
        config::WriteFileAtomic(config::WithBinExtension(*path), bytes);
    result.kind = written.ok ? FileResult::Kind::kDone : FileResult::Kind::kWriteFailed;
    result.error = written.error;
    result.fileSize = bytes.size();
    return result;
}

// Shows the refusal notice and reports the file error with the file's size.
FileResult MacroPage::Refused(MacroFileError error, std::size_t size) {
    context_.Notices().Message("Str103");
    FileResult result;
    result.kind = FileResult::Kind::kRefused;
    result.fileError = error;
    result.fileSize = size;
    return result;
}

FileResult MacroPage::ExportOne() {
    if (!Idle() || !selected_) return {};
    return WriteChosen(ExportOneMacro(context_.Store(), *selected_));
}

FileResult MacroPage::ExportAll() {
    if (!Idle() || !HasLayout()) return {};
    return WriteChosen(ExportAllMacros(context_.Store()));
}

FileResult MacroPage::ImportOne() {
    FileResult result;
    MacroStore& store = context_.Store();
    if (!Idle() || !selected_ || !store.InUse(*selected_)) return result;
    const int k = *selected_;
    // One byte more than a macro file, so that a longer file is refused rather than cut.
    const auto bytes = ReadChosen(kOneMacroFileSize + 1, result);
    if (!bytes) return result;
    // The bracket runs even when the import is refused, so no button is left pointing elsewhere.
    assignments_.BeforeChange(false);
    const MacroFileError error = ImportOneMacro(store, k, *bytes);
    assignments_.AfterChange(keys::MacroAssignments::SameSlot, false);
    if (error != MacroFileError::kNone) return Refused(error, bytes->size());
    selected_ = k;
    LoadSelected();
    result.kind = FileResult::Kind::kDone;
    result.fileSize = bytes->size();
    return result;
}

FileResult MacroPage::ImportAll() {
    FileResult result;
    MacroStore& store = context_.Store();
    if (!Idle() || !HasLayout()) return result;
    const auto bytes = ReadChosen(AllMacrosFileSize(store.Layout()) + 1, result);
    if (!bytes) return result;
    // Buttons keep the slot of their macro: a set exported from this mouse comes back whole.
    assignments_.BeforeChange(false);
    const MacroFileError error = ImportAllMacros(store, *bytes);
    assignments_.AfterChange(keys::MacroAssignments::SameSlot, false);
    if (error != MacroFileError::kNone) return Refused(error, bytes->size());
    // Reload clears the selection; the first macro is selected when any exist.
    Reload();
    if (store.MacroCount() > 0) {
        selected_ = 0;
        LoadSelected();
    }
    result.kind = FileResult::Kind::kDone;
    result.fileSize = bytes->size();
    return result;
}

void MacroPage::BeforeMacroSave() {
    // Button codes are brought in line with their captions in the page copy first, so the save
    // that follows writes them along with the macros.
    assignments_.RefreshMacroAddr();
    MacroStore& store = context_.Store();
    if (store.Layout() == MacroLayout::kPaged) store.UIToMacroName(store.Names());
}

}  // namespace kelv::macros
