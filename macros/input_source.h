// Where a recording's keys and mouse buttons come from: key-down and key-up by Windows
// virtual-key code and the five buttons' presses and releases, each with a millisecond tick.
// Backends: the X server's raw events (global), the window's own events (only while it is
// active), and FakeInputSource for tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "macros/events.h"
#include "macros/recorder.h"

namespace kelv::macros {

struct InputEvent {
    enum class Kind { kKey, kButton };
    Kind kind = Kind::kKey;
    bool down = true;
    int vk = 0;  // kKey: Windows virtual-key code (0 for a key no table knows)
    MouseButton button = MouseButton::kLeft;  // kButton
    // Milliseconds of one clock per source; only differences count, and they may wrap.
    std::uint32_t tickMs = 0;

    static InputEvent Key(int vk, bool down, std::uint32_t tickMs) {
        return {Kind::kKey, down, vk, MouseButton::kLeft, tickMs};
    }
    static InputEvent Button(MouseButton button, bool down, std::uint32_t tickMs) {
        return {Kind::kButton, down, 0, button, tickMs};
    }
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class InputSink {
  public:
    virtual void OnInput(const InputEvent& event) = 0;
    // The source can deliver nothing more (the display closed); it has stopped itself.
    virtual void OnInputLost() = 0;

  protected:
    ~InputSink() = default;
};

class InputSource {
  public:
    virtual ~InputSource() = default;
    // "x11", "window", "fake".
    virtual std::string_view Name() const = 0;
    // Whether input reaches it while another window has the focus.
    virtual bool Global() const = 0;
    // Delivers to `sink` from now until Stop; false when it cannot (then nothing is delivered).
    // A sink may call Stop from inside OnInput.
    virtual bool Start(InputSink& sink) = 0;
    virtual void Stop() = 0;
};

// How a raw keyboard source tells the recorder's key states apart: it counts key-downs since
// the last key-up. The first key-down after any key-up is kOn, every further key-down (auto
// repeat, or a second key while one is held) kRepeat, every key-up kOff, and a key-up resets the
// count even while other keys are still held.
class KeyStateRule {
  public:
    KeyState Next(bool down) {
        if (!down) {
            downs_ = 0;
            return KeyState::kOff;
        }
        ++downs_;
        return downs_ == 1 ? KeyState::kOn : KeyState::kRepeat;
    }
    void Reset() { downs_ = 0; }

  private:
    int downs_ = 0;
};

// A source driven by hand.
class FakeInputSource final : public InputSource {
  public:
    explicit FakeInputSource(bool global = true) : global_(global) {}

    std::string_view Name() const override { return "fake"; }
    bool Global() const override { return global_; }
    bool Start(InputSink& sink) override;
    void Stop() override { sink_ = nullptr; }

    // Refuses the next Start, as a source whose display is gone.
    void FailStart() { failStart_ = true; }
    bool Started() const { return sink_ != nullptr; }

    // Delivered only while started. Stop from inside OnInput ends the delivery.
    void Send(const InputEvent& event);
    void Send(const std::vector<InputEvent>& events);
    void Key(int vk, bool down, std::uint32_t tickMs) { Send(InputEvent::Key(vk, down, tickMs)); }
    void Button(MouseButton button, bool down, std::uint32_t tickMs) {
        Send(InputEvent::Button(button, down, tickMs));
    }
    // The connection goes away: the source stops and tells its sink.
    void Lose();

  private:
    bool global_;
    bool failStart_ = false;
    InputSink* sink_ = nullptr;
};

}  // namespace kelv::macros
