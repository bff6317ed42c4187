// Time from a click on the Advanced or Breathing Light page to the first report of its write on
// the wire (the click handled, the page redrawn as far as the write's pump paints it, the report
// handed to the mouse). The mouse's 100 ms store pauses are not waited for: the clock is a fake.
// Prints the median, the 99th percentile and the worst in microseconds. Run under an X server
// (bench.sh starts Xvfb).
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/services.h"
#include "device/virtual_mouse.h"
#include "resources/bundle.h"

namespace {

void Report(const char* what, std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    std::printf("%s: median %.1f us, p99 %.1f us, max %.1f us over %zu (goal < 5 ms)\n", what,
                micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back(),
                micros.size());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kelv::app::FakeClock clock;
    kelv::device::VirtualMouseOptions options;
    options.keepLog = false;
    kelv::device::VirtualMouse mouse(clock, kelv::res::Get("KELV731xData"), options);
    kelv::device::VirtualHidPort port(&mouse);
    kelv::app::RecordingPrompt prompt;
    kelv::app::WindowServices services;
    services.port = &port;
    services.clock = &clock;
    services.prompt = &prompt;
    services.startDevTimer = false;
    kelv::app::TForm1 window(services);
    window.CreateBusyPopup();
    window.show();
    window.DevTimerTimer();  // finds and reads the mouse
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    QElapsedTimer timer;
    double firstReport = -1;
    mouse.SetReportListener([&](const kelv::device::VirtualExchange& e) {
        if (firstReport < 0 && !e.get)
            firstReport = static_cast<double>(timer.nsecsElapsed()) / 1e3;
    });
    const auto click = [&](const QString& control, std::vector<double>& into) {
        firstReport = -1;
        timer.start();
        window.LabelClick(window.Control(control));
        if (firstReport >= 0) into.push_back(firstReport);
        QCoreApplication::processEvents();
    };

    std::vector<double> dpiValue, dpiLevel, rate, mode, fall;
    window.PageSwitch(kelv::app::Page::Advanced);
    for (int round = 0; round < 200; ++round) {
        click(QString("Img_DPI2_%1").arg(round % 12 + 1), dpiValue);
        click(QString("Img_DPI%1").arg(round % 4 + 1), dpiLevel);
        click(round % 2 ? "lbl_Rep4" : "lbl_Rep3", rate);  // never above the rate read
    }
    window.PageSwitch(kelv::app::Page::Breathing);
    for (int round = 0; round < 200; ++round) {
        click(round % 2 ? "lbl_LED1" : "lbl_LED2", mode);
        click(QString("Img_Fall%1").arg(round % 10 + 1), fall);
    }
    Report("DPI value step (Img_DPI2_k) to its first report", dpiValue);
    Report("current DPI level (Img_DPIn) to its report", dpiLevel);
    Report("report rate (lbl_Rep3/4) to its report", rate);
    Report("lighting mode (lbl_LED1/2) to its report", mode);
    Report("fall-time step (Img_Fall) to its report", fall);
    return 0;
}
