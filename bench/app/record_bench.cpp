// Recording on the Macro page in the window: processor use while a recording from the X display
// runs and nothing is pressed (goal < 0.5 % of one core; IDLE_SECONDS sets the time, default
// 10), and the window's own part of a key event's way to its line on screen: a key event
// handed to the page's input source until the list holds its line and has been painted (goal
// < 5 ms together with the X server's part, which bench/macros measures), over recordings that
// run until the macro's room is gone. Run under an X server (bench.sh starts Xvfb).
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "app/services.h"
#include "device/virtual_mouse.h"
#include "macros/input_source.h"
#include "resources/bundle.h"

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Window {
    Window() : mouse(clock, kelv::res::Get("KELV731xData"), Options()), port(&mouse) {
        services.port = &port;
        services.clock = &clock;
        services.prompt = &prompt;
        services.startDevTimer = false;
    }
    static kelv::device::VirtualMouseOptions Options() {
        kelv::device::VirtualMouseOptions options;
        options.keepLog = false;
        return options;
    }
    // Shown, the mouse read, the Macro page open on its first macro; `source` replaces the X
    // display's input when given.
    kelv::app::TForm1& Open(kelv::macros::InputSource* source) {
        window = std::make_unique<kelv::app::TForm1>(services);
        window->CreateBusyPopup();
        if (source) window->MacroPage().SetInputSource(*source);
        window->show();
        window->DevTimerTimer();
        window->PageSwitch(kelv::app::Page::Macro);
        qobject_cast<QListWidget*>(window->Control("LB_MacroName"))->setCurrentRow(0);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        return *window;
    }
    kelv::app::FakeClock clock;
    kelv::device::VirtualMouse mouse;
    kelv::device::VirtualHidPort port;
    kelv::app::RecordingPrompt prompt;
    kelv::app::WindowServices services;
    std::unique_ptr<kelv::app::TForm1> window;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    {
        Window w;
        kelv::app::TForm1& window = w.Open(nullptr);
        window.LabelClick(window.Control("Btn_Start"));
        if (window.MacroPage().Recording().Running() != kelv::macros::RecordingKind::kMain) {
            std::printf("no recording from the X display\n");
            return 1;
        }
        const char* setting = std::getenv("IDLE_SECONDS");
        const int seconds = setting ? std::atoi(setting) : 10;
        QElapsedTimer wall;
        wall.start();
        const double cpu = CpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double used = CpuSeconds() - cpu;
        std::printf(
            "recording from the X display, nothing pressed: %.3f %% of one core over %d s "
            "(goal < 0.5 %%)\n",
            100.0 * used / (static_cast<double>(wall.elapsed()) / 1000.0), seconds);
    }

    kelv::macros::FakeInputSource source;
    Window w;
    kelv::app::TForm1& window = w.Open(&source);
    auto* list = qobject_cast<QListWidget*>(window.Control("LB_macro"));
    std::vector<double> micros;
    std::uint32_t tick = 1;
    int longest = 0;
    for (int recording = 0; recording < 10; ++recording) {
        window.LabelClick(window.Control("Btn_Start"));
        for (int i = 0; source.Started(); ++i, tick += 37) {
            const int lines = list->count();
            QElapsedTimer t;
            t.start();
            source.Key(0x41 + (i / 2) % 26, i % 2 == 0, tick);
            QCoreApplication::processEvents();
            micros.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
            if (source.Started() && list->count() <= lines) {
                std::printf("no line for key event %d\n", i);
                return 1;
            }
        }
        longest = std::max(longest, list->count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf(
        "key event to its line shown (window part): median %.0f us, p95 %.0f us, max %.0f "
        "us over %zu events, lists of up to %d lines\n",
        micros[micros.size() / 2], micros[micros.size() * 95 / 100], micros.back(), micros.size(),
        longest);
    return 0;
}
