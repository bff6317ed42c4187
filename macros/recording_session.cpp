/*
 * Runs one recording. The session is the input source's sink: it filters each key or button event
 * (stop key, clicks on the record button, keys held at start) and passes the rest to the
 * MacroRecorder. A recording ends in one of three ways: Stop, the recorder reporting the script
 * full, or the source being lost. Only the last two go through Finish and the stop callback.
 */
#include "macros/recording_session.h"

#include <utility>

namespace kelv::macros {

RecordingSession::RecordingSession(InputSource& source, MacroScript& script, RecorderKeyTables keys,
                                   RecordingOptions options)
    : source_(source), script_(script), recorder_(script, std::move(keys), options) {}

RecordingSession::~RecordingSession() {
    if (running_) source_.Stop();
}

bool RecordingSession::Start() {
    if (started_) return false;
    started_ = true;
    keyStates_.Reset();
    // running_ is set before source_.Start so that OnInput's running_ check does not drop any
    // event delivered during Start.
    running_ = true;
    if (!source_.Start(*this)) {
        running_ = false;
        reason_ = StopReason::kSourceLost;
        return false;
    }
    return true;
}

void RecordingSession::Stop() {
    if (!running_) return;
    running_ = false;
    reason_ = StopReason::kUser;
    source_.Stop();
}

void RecordingSession::Finish(StopReason reason) {
    running_ = false;
    reason_ = reason;
    source_.Stop();
    // The callback may end this object's life: nothing of it is touched afterwards.
    if (auto callback = onStopped_) callback(reason);
}

void RecordingSession::OnInput(const InputEvent& event) {
    if (!running_) return;
    const std::size_t linesBefore = script_.LineCount();
    bool full = false;
    if (event.kind == InputEvent::Kind::kKey) {
        // The key state advances before the stop-key and skip checks, so the rule sees every
        // transition, including those that are not recorded.
        const KeyState state = keyStates_.Next(event.down);
        if (stopKey_ && event.down && event.vk == *stopKey_) {
            Finish(StopReason::kUser);
            return;
        }
        if (skipHeld_) {
            if (event.down) {
                downSinceStart_.insert(event.vk);
            } else if (!downSinceStart_.count(event.vk)) {
                return;
            }
        }
        full = recorder_.OnKey(event.vk, state, event.tickMs);
    } else {
        if (event.button == MouseButton::kLeft && pointerOnRecordButton_) return;
        full = recorder_.OnMouse(event.button, event.down, event.tickMs);
    }
    // Comparing line counts before and after the recorder call tells whether this input added
    // lines, without the recorder having to report it.
    if (script_.LineCount() != linesBefore && onRecorded_) onRecorded_();
    // Finish comes last because its callback may destroy this session.
    if (full) Finish(StopReason::kRoomOut);
}

void RecordingSession::OnInputLost() {
    if (running_) Finish(StopReason::kSourceLost);
}

}  // namespace kelv::macros
