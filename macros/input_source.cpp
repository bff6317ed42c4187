/*
 * Drives a sink by hand for tests: Start keeps the sink unless FailStart armed one refusal, and
 * Send forwards only while a sink is held.
 */
#include "macros/input_source.h"

namespace kelv::macros {

bool FakeInputSource::Start(InputSink& sink) {
    if (failStart_) {
        failStart_ = false;
        return false;
    }
    sink_ = &sink;
    return true;
}

void FakeInputSource::Send(const InputEvent& event) {
    if (sink_) sink_->OnInput(event);
}

void FakeInputSource::Send(const std::vector<InputEvent>& events) {
    for (const InputEvent& event : events) Send(event);
}

void FakeInputSource::Lose() {
    // The sink is cleared before the callback, so the sink already sees a stopped source.
    InputSink* sink = sink_;
    sink_ = nullptr;
    if (sink) sink->OnInputLost();
}

}  // namespace kelv::macros
