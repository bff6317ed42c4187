// Time from a click on a key caption to its menu on screen (the click handled and the repaint it
// causes), and from pointing at a category to its submenu on screen. Prints the median, the
// 99th percentile and the worst in microseconds. Run under an X server (bench.sh starts Xvfb).
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "app/services.h"
#include "device/virtual_mouse.h"
#include "resources/bundle.h"

namespace {

void Report(const char* what, std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    std::printf("%s: median %.1f us, p99 %.1f us, max %.1f us over %zu (goal < 16 ms)\n", what,
                micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back(),
                micros.size());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kelv::app::FakeClock clock;
    kelv::device::VirtualMouse mouse(clock, kelv::res::Get("KELV731xData"), {});
    kelv::device::VirtualHidPort port(&mouse);
    kelv::app::RecordingPrompt prompt;
    kelv::app::WindowServices services;
    services.port = &port;
    services.clock = &clock;
    services.prompt = &prompt;
    services.startDevTimer = false;
    kelv::app::TForm1 window(services);
    window.show();
    window.DevTimerTimer();  // finds and reads the mouse: the captions can be clicked
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    std::vector<double> menu, submenu;
    for (int round = 0; round < 100; ++round) {
        for (const char* caption : {"Key1", "Key3", "Key9", "Key12"}) {
            QElapsedTimer t;
            t.start();
            window.LabelClick(window.Control(caption));
            QCoreApplication::processEvents();
            menu.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
            for (const char* category : {"Key_Standard", "Key_Special", "Key_Media"}) {
                t.restart();
                window.LabelEnter(window.Control(category));
                QCoreApplication::processEvents();
                submenu.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
                window.LabelLeave(window.Control(category));
            }
            window.HideAllMenu();
            QCoreApplication::processEvents();
        }
    }
    Report("caption click to menu shown", menu);
    Report("category to submenu shown", submenu);
    return 0;
}
