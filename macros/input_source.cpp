#include "macros/input_source.h"

namespace kelv::macros {

std::vector<InputEvent> ButtonChanges(unsigned before, unsigned after, std::uint32_t tickMs) {
    constexpr MouseButton kOrder[] = {MouseButton::kLeft, MouseButton::kRight, MouseButton::kMiddle,
                                      MouseButton::kForward, MouseButton::kBackward};
    std::vector<InputEvent> out;
    for (MouseButton button : kOrder) {
        const unsigned bit = ButtonBit(button);
        if ((before ^ after) & bit) out.push_back(InputEvent::Button(button, after & bit, tickMs));
    }
    return out;
}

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
    InputSink* sink = sink_;
    sink_ = nullptr;
    if (sink) sink->OnInputLost();
}

}  // namespace kelv::macros
