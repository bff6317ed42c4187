// The Macro page in the window: the time from selecting a macro of 255 event bytes to its
// event list on screen (goal < 10 ms, on a mouse with I2C macro storage), and Save Macro's own
// time beside the mouse's on a mouse with flash macro storage, whose reports take 1 ms each as
// a USB control transfer does (goal: within 3 % of the reports' count times that; MOUSE_US
// sets another time, NOBUSY=1 leaves the busy pop-up and its animation out). The own time is
// given as wall-clock time and as processor time. Run under an X server (bench.sh starts Xvfb).
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "app/services.h"
#include "device/virtual_mouse.h"
#include "resources/bundle.h"

namespace {

using Steady = std::chrono::steady_clock;

double CpuMicros(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void Report(const char* what, std::vector<double> micros, const char* goal) {
    std::sort(micros.begin(), micros.end());
    std::printf("%s: median %.1f us, p99 %.1f us, max %.1f us over %zu (goal %s)\n", what,
                micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back(),
                micros.size(), goal);
}

// 127 key presses and releases: 254 bytes and the terminator.
std::vector<std::uint8_t> LongMacro() {
    std::vector<std::uint8_t> events;
    for (int i = 0; events.size() < 254; ++i) {
        const auto usage = static_cast<std::uint8_t>(0x04 + (i / 2) % 26);
        events.push_back(i % 2 == 0 ? 0x82 : 0x02);
        events.push_back(usage);
    }
    events.push_back(0x00);
    return events;
}

struct Mouse {
    explicit Mouse(kelv::device::Layout layout)
        : mouse(clock, image, Options(layout)), port(&mouse) {
        services.port = &port;
        services.clock = &clock;
        services.prompt = &prompt;
        services.startDevTimer = false;
    }
    static kelv::device::VirtualMouseOptions Options(kelv::device::Layout layout) {
        kelv::device::VirtualMouseOptions options;
        options.layout = layout;
        options.keepLog = false;
        return options;
    }
    // The window made for it and shown; the mouse found and read, the Macro page open.
    kelv::app::TForm1& Window() {
        window = std::make_unique<kelv::app::TForm1>(services);
        if (!std::getenv("NOBUSY")) window->CreateBusyPopup();
        // A build for flash macro storage, as far as finding the mouse goes.
        window->Link().SetDefaultImage(image);
        window->show();
        window->DevTimerTimer();
        window->PageSwitch(kelv::app::Page::Macro);
        return *window;
    }
    std::vector<std::uint8_t> image = Image();
    static std::vector<std::uint8_t> Image() {
        const auto shipped = kelv::res::Get("KELV731xData");
        return {shipped.begin(), shipped.end()};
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
        Mouse m(kelv::device::Layout::A);
        kelv::app::TForm1& window = m.Window();
        auto& store = window.PageContext().Store();
        if (store.StoreEvents(0, LongMacro()) != kelv::macros::StoreResult::kOk) {
            std::printf("the long macro does not fit\n");
            return 1;
        }
        window.MacroPage().Reload();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        auto* names = qobject_cast<QListWidget*>(window.Control("LB_MacroName"));
        auto* events = qobject_cast<QListWidget*>(window.Control("LB_macro"));
        std::vector<double> select;
        for (int round = 0; round < 200; ++round) {
            names->setCurrentRow(1);
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            names->setCurrentRow(0);
            QCoreApplication::processEvents();
            select.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
        }
        if (events->count() != 127) std::printf("unexpected event count %d\n", events->count());
        Report("macro of 255 event bytes selected to its list shown", select, "< 10 ms");
    }

    // Save Macro on flash macro storage, the mouse taking its time for each report.
    Mouse m(kelv::device::Layout::C);
    m.image[0] = 0xF0;
    kelv::app::TForm1& window = m.Window();
    if (window.PageContext().Store().Layout() != kelv::macros::MacroLayout::kPaged) {
        std::printf("the virtual mouse was not read as flash macro storage\n");
        return 1;
    }
    const char* setting = std::getenv("MOUSE_US");
    const std::chrono::microseconds perReport(setting ? std::atoi(setting) : 1000);
    int reports = 0;
    Steady::duration inMouse{};
    double mouseCpu = 0;
    m.mouse.SetReportListener([&](const kelv::device::VirtualExchange&) {
        ++reports;
        const double cpu = CpuMicros(CLOCK_THREAD_CPUTIME_ID);
        const auto start = Steady::now();
        while (Steady::now() - start < perReport) {
        }
        inMouse += Steady::now() - start;
        mouseCpu += CpuMicros(CLOCK_THREAD_CPUTIME_ID) - cpu;
    });
    constexpr int kSaves = 5;
    std::vector<double> own, ownCpu;
    for (int i = 0; i < kSaves; ++i) {
        reports = 0;
        inMouse = {};
        mouseCpu = 0;
        const double cpu = CpuMicros(CLOCK_PROCESS_CPUTIME_ID);
        const auto start = Steady::now();
        window.LabelClick(window.Control("Btn_SaveMacro"));
        const double total =
            std::chrono::duration<double, std::micro>(Steady::now() - start).count();
        own.push_back(total - std::chrono::duration<double, std::micro>(inMouse).count());
        ownCpu.push_back(CpuMicros(CLOCK_PROCESS_CPUTIME_ID) - cpu - mouseCpu);
    }
    std::sort(own.begin(), own.end());
    std::sort(ownCpu.begin(), ownCpu.end());
    const double mandated = reports * static_cast<double>(perReport.count());
    const auto share = [mandated](double micros) {
        return mandated > 0 ? 100.0 * micros / mandated : 0.0;
    };
    std::printf(
        "Save Macro (flash storage, %d reports of %lld us: %.0f ms): own time median %.1f ms, "
        "max %.1f ms = %.2f %% / %.2f %% of it; own processor time median %.1f ms = %.2f %% "
        "(goal < 3 %%)\n",
        reports, static_cast<long long>(perReport.count()), mandated / 1000.0,
        own[own.size() / 2] / 1000.0, own.back() / 1000.0, share(own[own.size() / 2]),
        share(own.back()), ownCpu[ownCpu.size() / 2] / 1000.0, share(ownCpu[ownCpu.size() / 2]));
    return 0;
}
