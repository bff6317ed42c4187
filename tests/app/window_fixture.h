// The main window on the offscreen platform, with the virtual mouse, a clock that never really
// waits and a prompt that records its notices.
#pragma once

#include <gtest/gtest.h>
#include <QLabel>

#include <memory>
#include <string>
#include <vector>

#include "app/busy_form.h"
#include "app/main_window.h"
#include "device/virtual_mouse.h"
#include "resources/bundle.h"
#include "resources/language.h"

namespace kelv::app::test {

// Loads the language table afresh on each call and returns the text stored under `key`.
inline QString T(int language, const char* key) {
    return QString::fromStdString(res::LoadLanguageTable(language).Text(key));
}

class WindowTest : public ::testing::Test {
  protected:
    // Only `services` points at these members. The mouse shares the fixture's clock and the
    // bundled data, and the port wraps the mouse. With `startDevTimer` false, presence checks come
    // from `Tick` rather than the window's own timer.
    explicit WindowTest(device::VirtualMouseOptions options = {})
        : mouse(clock, res::Get("KELV731xData"), options), port(&mouse) {
        services.port = &port;
        services.clock = &clock;
        services.prompt = &prompt;
        services.files = &files;
        services.colours = &colours;
        services.startDevTimer = false;
    }

    // The window is built on first use, so a derived constructor can still change `services`
    // first, as `TextFitTest` does with the language.
    TForm1& Window() {
        if (!window) {
            window = std::make_unique<TForm1>(services);
            window->CreateBusyPopup();
        }
        return *window;
    }

    // One presence tick that finds (or loses) the mouse.
    void Tick() { Window().DevTimerTimer(); }

    // Clears the log and notices so a test sees only what it causes after connecting.
    void Connect() {
        Tick();
        ASSERT_TRUE(Window().Link().Connected());
        mouse.ClearLog();
        prompt.messages.clear();
    }

    bool Shown(const char* name) { return !Window().Control(name)->isHidden(); }
    QString Caption(const QString& name) {
        return qobject_cast<QLabel*>(Window().Control(name))->text();
    }
    QString Picture(const QString& name) { return Window().PictureOf(name); }
    // Gives the number of each shown page group as a digit, in order: groups 1 and 5 shown give
    // 15, none gives 0.
    int VisibleGroup() {
        int shown = 0;
        for (int n = 1; n <= 5; ++n) {
            if (Shown(("gbPage" + std::to_string(n)).c_str())) shown = shown * 10 + n;
        }
        return shown;
    }

    // Piece writes (command 0x05) to section 0 at `offset`, in the order sent.
    std::vector<int> ParameterPieces(int offset) {
        std::vector<int> values;
        for (const auto& e : mouse.Log()) {
            // Byte 0 of 0x40 with no `get` marks a sent write. Byte 1 is the command, bytes 2 and
            // 3 the section and offset, and byte 4 the value.
            if (!e.get && e.request[0] == 0x40 && e.request[1] == 0x05 && e.request[2] == 0 &&
                e.request[3] == offset) {
                values.push_back(e.request[4]);
            }
        }
        return values;
    }
    // Counts every sent write with command `code`, whatever its section or offset.
    int Commands(std::uint8_t code) {
        int n = 0;
        for (const auto& e : mouse.Log()) {
            if (!e.get && e.request[0] == 0x40 && e.request[1] == code) ++n;
        }
        return n;
    }

    FakeClock clock;
    device::VirtualMouse mouse;
    device::VirtualHidPort port;
    RecordingPrompt prompt;
    config::ScriptedFileChooser files;
    config::ScriptedColourChooser colours;
    WindowServices services;
    std::unique_ptr<TForm1> window;
};

}  // namespace kelv::app::test
