// Keys and mouse buttons from anywhere on the X display, also while another window has the
// focus: XInput 2.2 raw events of the master devices, on an Xlib connection of its own. Its owner
// watches Fd() (a QSocketNotifier in the window, poll() in kelvctl) and calls Drain() when it is
// readable.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "macros/input_source.h"

struct _XDisplay;

namespace kelv::io {
struct Xlib;
}

namespace kelv::macros {

class X11InputSource final : public InputSource {
  public:
    // Connects to `display`, $DISPLAY when empty.
    explicit X11InputSource(const std::string& display = {});
    ~X11InputSource() override;
    X11InputSource(const X11InputSource&) = delete;
    X11InputSource& operator=(const X11InputSource&) = delete;

    // Connected, with XInput 2.2; otherwise Problem() says why (also after a Start that failed).
    bool Usable() const { return display_ != nullptr && problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    // The connection's descriptor; -1 when there is none or it was lost.
    int Fd() const;
    // Reads everything the connection holds and delivers it while started. A closed connection
    // is found here: the source stops, tells its sink, and Lost() holds from then on.
    void Drain();
    bool Lost() const { return lost_; }

    std::string_view Name() const override { return "x11"; }
    bool Global() const override { return true; }
    bool Start(InputSink& sink) override;
    void Stop() override;

  private:
    static void OnConnectionLost(_XDisplay* display, void* self);
    bool Select(bool on);
    void Deliver(int type, int detail, unsigned long time);
    void ReportLost();

    const io::Xlib* x_ = nullptr;
    _XDisplay* display_ = nullptr;
    std::string problem_;
    int xiOpcode_ = 0;
    bool lost_ = false;
    InputSink* sink_ = nullptr;
    std::bitset<256> keysDown_;  // by keycode, while started
};

// X pointer buttons 1/3/2/8/9; the wheel (4-7) and others are not recorded.
std::optional<MouseButton> MouseButtonOfX(int button);

}  // namespace kelv::macros
