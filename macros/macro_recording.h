// The Macro page's two recordings: the main one (the record button), which replaces the selected
// macro's events and stores them when it stops, and the insert one (the insert panel's record
// button), which puts its lines in front of or after the chosen event and leaves storing them to
// the panel's OK. Both take their keys and clicks from one input source and stop when the user
// clicks again, when the macro's room runs out, or when the source is lost, keeping what was
// recorded. The window's Macro page and kelvctl's `macro record` drive this class.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "config/page_context.h"
#include "macros/input_source.h"
#include "macros/macro_page.h"
#include "macros/recorder.h"
#include "macros/recording_session.h"

namespace kelv::macros {

enum class RecordingKind { kNone, kMain, kInsert };

// Which parts of the page take clicks, for what runs now (`DisableMacroControls`,
// `EnableMacroControls`, the open insert panel, the insert recording's cover `GB_Dis`).
struct MacroPageEnables {
    bool library = true;        // the macro list and the library, edit and save buttons
    bool eventList = true;      // `LB_macro`
    bool recordButton = true;   // `Btn_Start`
    bool delayGroup = true;     // `Gb_Delay`
    bool insertChoices = true;  // `CB_Insert` and the panel's delay options (`GB_Dis` hidden)
    bool insertButtons = true;  // `Btn_OK`, `Btn_Cancel`
    friend bool operator==(const MacroPageEnables&, const MacroPageEnables&) = default;
};

class MacroRecording {
  public:
    // `page` and `source` must outlive this object.
    MacroRecording(config::PageContext& context, MacroPage& page, InputSource& source,
                   RecorderKeyTables keys);
    ~MacroRecording();
    MacroRecording(const MacroRecording&) = delete;
    MacroRecording& operator=(const MacroRecording&) = delete;

    enum class Result {
        kIgnored,  // nothing to record into, or the other recording runs
        kStarted,
        kStopped,
        kRefused,  // a packed start found no room: Str104 was shown, the macro is unchanged
        kNoInput,  // the source delivers nothing (its display is gone)
    };
    // `Btn_StartClick`: starts the main recording into the selected macro, or stops it and
    // stores what it recorded (`MacroListToBin`).
    Result StartClick();
    // `Btn_InsertStartClick`: with a key option of the open insert panel and an event selected,
    // starts inserting next to it, or stops; the lines wait for the panel's OK.
    Result InsertStartClick();
    // The store is about to be filled anew (a read, defaults, a lost mouse): the recording ends
    // and nothing of it is stored.
    void Abort();

    RecordingKind Running() const { return running_; }
    // Why the last recording stopped; empty before one has.
    std::optional<StopReason> LastStop() const { return lastStop_; }
    MacroPageEnables Enables() const;

    // `PointerOnRecordButton`: left clicks are not recorded while the pointer is over either
    // record button, so the click that stops is not part of the macro.
    void SetPointerOnRecordButton(bool on);
    // kelvctl: a press of this key stops the recording and is not recorded.
    void SetStopKey(int vk) { stopKey_ = vk; }
    // kelvctl: keys already down at the start (the Enter that ran the command) get no release
    // line when they come up.
    void SkipKeysHeldAtStart() { skipHeld_ = true; }

    // After every input that added lines (the list is to be redrawn).
    void OnRecorded(std::function<void()> callback) { onRecorded_ = std::move(callback); }
    // After a recording stopped by itself (room out, source lost) and its stop steps ran.
    void OnStopped(std::function<void(StopReason)> callback) { onStopped_ = std::move(callback); }

    // `TotalLength` and `RecordedLength` of the running or last recording.
    int TotalLength() const { return totalLength_; }
    int RecordedLength() const { return recordedLength_; }

  private:
    Result Start(RecordingKind kind, RecordingOptions options);
    // The stop steps of either recording; `store` for the main one.
    void Finish(StopReason reason, bool store);
    void SessionStopped(StopReason reason);

    config::PageContext& context_;
    MacroPage& page_;
    InputSource& source_;
    RecorderKeyTables keys_;
    std::unique_ptr<RecordingSession> session_;
    RecordingKind running_ = RecordingKind::kNone;
    std::optional<StopReason> lastStop_;
    bool pointerOnRecordButton_ = false;
    std::optional<int> stopKey_;
    bool skipHeld_ = false;
    int totalLength_ = 0;
    int recordedLength_ = 0;
    std::function<void()> onRecorded_;
    std::function<void(StopReason)> onStopped_;
};

}  // namespace kelv::macros
