// One recording: an input source feeding a MacroRecorder from Start until the user stops it, the
// macro's room runs out, or the source is lost. The window's Macro page and kelvctl drive it.
#pragma once

#include <functional>
#include <optional>
#include <set>

#include "macros/input_source.h"
#include "macros/recorder.h"
#include "macros/script.h"

namespace kelv::macros {

enum class StopReason {
    kUser,        // Stop, or the stop key
    kRoomOut,     // the recorder's room or stop check
    kSourceLost,  // the source can deliver nothing more (the display closed)
};

class RecordingSession final : private InputSink {
  public:
    // `source` and `script` must outlive the session.
    RecordingSession(InputSource& source, MacroScript& script, RecorderKeyTables keys,
                     RecordingOptions options);
    ~RecordingSession();
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    // A session records once: false when it has run already or the source cannot deliver.
    bool Start();
    // The user's stop; nothing happens unless running. OnStopped is not called.
    void Stop();
    bool Running() const { return running_; }
    // Why it stopped; empty before it has.
    std::optional<StopReason> Reason() const { return reason_; }

    // While the pointer is over the record button, left-button transitions are not recorded, so
    // the click that stops is not part of the macro (a right click on the button is).
    void SetPointerOnRecordButton(bool on) { pointerOnRecordButton_ = on; }
    // A press of this key stops as the user's stop and is recorded with neither of its lines.
    void SetStopKey(int vk) { stopKey_ = vk; }
    // Key-ups of keys that did not go down during the recording (held when it started) are
    // not recorded.
    void SkipKeysHeldAtStart() { skipHeld_ = true; }

    // After each input that added lines to the script.
    void OnRecorded(std::function<void()> callback) { onRecorded_ = std::move(callback); }
    // After the session stopped by itself (room out, source lost), as its last act: the callback
    // may run the caller's own Stop steps and destroy the session.
    void OnStopped(std::function<void(StopReason)> callback) { onStopped_ = std::move(callback); }

    const MacroRecorder& Recorder() const { return recorder_; }

  private:
    void OnInput(const InputEvent& event) override;
    void OnInputLost() override;
    void Finish(StopReason reason);

    InputSource& source_;
    MacroScript& script_;
    MacroRecorder recorder_;
    KeyStateRule keyStates_;
    bool started_ = false;
    bool running_ = false;
    std::optional<StopReason> reason_;
    bool pointerOnRecordButton_ = false;
    std::optional<int> stopKey_;
    bool skipHeld_ = false;
    std::set<int> downSinceStart_;
    std::function<void()> onRecorded_;
    std::function<void(StopReason)> onStopped_;
};

}  // namespace kelv::macros
