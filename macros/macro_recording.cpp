#include "macros/macro_recording.h"

#include <charconv>
#include <utility>

namespace kelv::macros {
namespace {

DelayMode::Kind KindOf(DelayChoice choice) {
    switch (choice) {
        case DelayChoice::kFixed:
            return DelayMode::Kind::kFixed;
        case DelayChoice::kNone:
            return DelayMode::Kind::kNone;
        case DelayChoice::kRecorded:
            break;
    }
    return DelayMode::Kind::kRecorded;
}

// The options of a delay group as the recorder takes them. A field emptied while typing counts
// as its least value.
RecordingOptions OptionsOf(const DelayGroup& group, int roomLimit) {
    RecordingOptions options;
    options.delays = KindOf(group.choice);
    int ms = 1;
    std::from_chars(group.field.data(), group.field.data() + group.field.size(), ms);
    options.fixedDelayMs = ms < 1 ? 1 : ms;
    options.roomLimit = roomLimit;
    return options;
}

}  // namespace

MacroRecording::MacroRecording(config::PageContext& context, MacroPage& page, InputSource& source,
                               RecorderKeyTables keys)
    : context_(context), page_(page), source_(source), keys_(std::move(keys)) {}

MacroRecording::~MacroRecording() {
    if (running_ != RecordingKind::kNone) page_.EndRecording();
}

void MacroRecording::SetPointerOnRecordButton(bool on) {
    pointerOnRecordButton_ = on;
    if (session_) session_->SetPointerOnRecordButton(on);
}

MacroPageEnables MacroRecording::Enables() const {
    MacroPageEnables e;
    const bool panel = page_.InsertPanelOpen();
    e.library = !panel && running_ == RecordingKind::kNone;
    e.eventList = running_ != RecordingKind::kMain;
    e.recordButton = !panel;
    e.delayGroup = running_ != RecordingKind::kMain;
    e.insertChoices = running_ != RecordingKind::kInsert;
    e.insertButtons = running_ != RecordingKind::kInsert;
    return e;
}

MacroRecording::Result MacroRecording::StartClick() {
    if (running_ == RecordingKind::kMain) {
        Finish(StopReason::kUser, true);
        return Result::kStopped;
    }
    const MacroStore& store = context_.Store();
    const auto slot = page_.Selected();
    if (running_ != RecordingKind::kNone || page_.InsertPanelOpen() || !slot || !store.InUse(*slot))
        return Result::kIgnored;
    RecordingOptions options = OptionsOf(page_.RecordDelay(), page_.RoomLimitNow());
    // Packed, the other macros and this one's name stay; the room is checked before anything
    // changes, so a refused start leaves the macro as it was.
    if (store.Layout() == MacroLayout::kPacked) {
        options.totalLength = store.RecordingBase(*slot);
        if (options.totalLength >= options.roomLimit) {
            context_.Notices().Message("Str104");
            return Result::kRefused;
        }
    }
    return Start(RecordingKind::kMain, options);
}

MacroRecording::Result MacroRecording::InsertStartClick() {
    if (running_ == RecordingKind::kInsert) {
        Finish(StopReason::kUser, false);
        return Result::kStopped;
    }
    const MacroStore& store = context_.Store();
    const auto slot = page_.Selected();
    const auto item = page_.SelectedItem();
    if (running_ != RecordingKind::kNone || !page_.InsertPanelOpen() || !page_.KeyOption() ||
        !slot || !item || !store.InUse(*slot))
        return Result::kIgnored;
    RecordingOptions options = OptionsOf(page_.InsertDelay(), page_.RoomLimitNow());
    // The macro as the list holds it now, lines of earlier insert recordings included: those
    // bytes count against the packed area and against the one macro's limit alike.
    const int bytes = static_cast<int>(MacroListToBin(page_.Script()).size()) - 1;
    options.totalLength =
        store.Layout() == MacroLayout::kPacked ? store.RecordingBase(*slot) + bytes : bytes;
    options.recordedLength = bytes;
    if (options.totalLength >= options.roomLimit ||
        options.recordedLength >= MacroRecorder::kMaxRecordedLength)
        return Result::kIgnored;
    options.insert = true;
    options.insertPosition = *item;
    options.insertAfter = page_.InsertOption() == kInsertKeyBack;
    return Start(RecordingKind::kInsert, options);
}

MacroRecording::Result MacroRecording::Start(RecordingKind kind, RecordingOptions options) {
    auto session =
        std::make_unique<RecordingSession>(source_, page_.EditableScript(), keys_, options);
    session->SetPointerOnRecordButton(pointerOnRecordButton_);
    if (stopKey_) session->SetStopKey(*stopKey_);
    if (skipHeld_) session->SkipKeysHeldAtStart();
    session->OnRecorded([this] {
        const MacroRecorder& recorder = session_->Recorder();
        page_.SelectItem(recorder.Selection());
        totalLength_ = recorder.TotalLength();
        recordedLength_ = recorder.RecordedLength();
        if (onRecorded_) onRecorded_();
    });
    session->OnStopped([this](StopReason reason) { SessionStopped(reason); });
    // Nothing changes before the source delivers: without it the macro stays as it is.
    if (!session->Start()) return Result::kNoInput;
    session_ = std::move(session);
    page_.BeginRecording(kind == RecordingKind::kMain);
    totalLength_ = options.totalLength;
    recordedLength_ = options.recordedLength;
    running_ = kind;
    return Result::kStarted;
}

void MacroRecording::Finish(StopReason reason, bool store) {
    // Called from the session's own OnStopped too, which allows destroying it there.
    if (session_) session_->Stop();
    session_.reset();
    running_ = RecordingKind::kNone;
    lastStop_ = reason;
    page_.EndRecording();
    if (store) page_.StoreScript();
}

void MacroRecording::SessionStopped(StopReason reason) {
    Finish(reason, running_ == RecordingKind::kMain);
    if (onStopped_) onStopped_(reason);
}

void MacroRecording::Abort() {
    if (running_ == RecordingKind::kNone) return;
    Finish(StopReason::kUser, false);
}

}  // namespace kelv::macros
