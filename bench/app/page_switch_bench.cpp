// Time from a page button's switch to the page painted, for the first switch to each page of a
// new window (its page built then, unless it was built in idle time) and for later switches.
// Each round makes a new window on the read virtual mouse. The pages are built as the program
// does (in idle time after the first paint); `--when-shown` leaves them to the switch itself;
// `--pages-first` builds every page before the start-up, as the window did before pages were
// built when needed. Prints the median and the worst in milliseconds. Run under an X server
// (bench.sh starts Xvfb).
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "app/main_window.h"
#include "app/services.h"
#include "device/virtual_mouse.h"
#include "resources/bundle.h"

namespace {

using kelv::app::Page;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "";
    const bool pagesFirst = std::strcmp(mode, "--pages-first") == 0;
    const bool whenShown = std::strcmp(mode, "--when-shown") == 0;
    const char* how = pagesFirst  ? "pages built first"
                      : whenShown ? "built when shown"
                                  : "built in idle time";
    const int rounds = 15;
    const std::pair<Page, const char*> pages[] = {
        {Page::Advanced, "Advanced"}, {Page::Breathing, "Breathing Light"}, {Page::Macro, "Macro"}};
    std::map<const char*, std::vector<double>> first, later;
    for (int round = 0; round < rounds; ++round) {
        kelv::app::FakeClock clock;
        kelv::device::VirtualMouse mouse(clock, kelv::res::Get("KELV731xData"), {});
        kelv::device::VirtualHidPort port(&mouse);
        kelv::app::RecordingPrompt prompt;
        kelv::app::WindowServices services;
        services.port = &port;
        services.clock = &clock;
        services.prompt = &prompt;
        services.startDevTimer = false;
        services.buildPagesFirst = pagesFirst;
        kelv::app::TForm1 window(services);
        window.show();
        window.DevTimerTimer();
        if (!whenShown) window.BuildPagesWhenIdle();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [page, name] : pages) {
                QElapsedTimer t;
                t.start();
                window.PageSwitch(page);
                window.repaint();
                (pass == 0 ? first : later)[name].push_back(static_cast<double>(t.nsecsElapsed()) /
                                                            1e6);
                window.PageSwitch(Page::Main);
                window.repaint();
            }
        }
    }
    for (const auto& [page, name] : pages) {
        const std::vector<double>& f = first[name];
        std::printf(
            "switch to %s (%s): first %.2f ms median, %.2f ms worst; later %.2f ms median "
            "(goal < 16 ms)\n",
            name, how, Median(f), *std::max_element(f.begin(), f.end()), Median(later[name]));
    }
    return 0;
}
