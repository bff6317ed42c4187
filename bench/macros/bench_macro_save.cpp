// Save Macro on a mouse with flash macro storage (the profile section, the name block as four
// 256-byte blocks, the 32 pages), through the Macro page's controller and the transfer
// service. The virtual mouse takes a fixed time for every report it receives, as a real one
// takes a USB control transfer; the save's own cost is what it adds on top of the reports'
// count times that time. A second run with reports that take no time shows that cost alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "config/page_context.h"
#include "config/transfer.h"
#include "device/device_link.h"
#include "device/virtual_mouse.h"
#include "keys/button_editor.h"
#include "keys/macro_assignments.h"
#include "macros/macro_page.h"
#include "resources/string_table.h"

namespace kelv::macros {
namespace {

using Steady = std::chrono::steady_clock;

// Profile section: 37 pieces. Name block: 4 x (1 command + 37 data reports). Pages:
// 32 x (1 command + 37 data reports).
constexpr int kReportsPerSave = 37 + 4 * 38 + 32 * 38;

std::vector<std::uint8_t> FlashImage() {
    std::vector<std::uint8_t> image(9472, 0);
    image[0] = 0xF0;
    image[2] = 0xF7;
    image[3] = 0x31;
    image[4] = 0x73;
    image[5] = 0x07;
    return image;
}

class SaveHook : public config::TransferListener {
  public:
    explicit SaveHook(MacroPage& page) : page_(page) {}
    void BeforeMacroSave(config::ConfigImage&, MacroStore&) override { page_.BeforeMacroSave(); }

  private:
    MacroPage& page_;
};

void RunSave(benchmark::State& state, std::chrono::microseconds perReport) {
    device::SystemClock clock;
    device::Host host;
    const auto image = FlashImage();
    device::VirtualMouseOptions options;
    options.layout = device::Layout::C;
    options.keepLog = false;
    device::VirtualMouse mouse(clock, image, options);
    device::VirtualHidPort port(&mouse);
    const res::MapStringTable texts{};
    device::DeviceLink link(port, clock, host, device::EnglishLinkTexts());
    std::uint16_t version = 0;
    if (!link.OpenDevice(0xF731, 0x7307, version) ||
        link.ReadDevInfo() != device::DevInfoResult::Accepted ||
        link.CurrentLayout() != device::Layout::C) {
        state.SkipWithError("virtual mouse not identified as layout C");
        return;
    }
    config::TransferService service(link, clock, host);
    config::ConfigImage configImage;
    MacroStore store;
    service.ReadAll(configImage, store);
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::BasicPageContext context(configImage, store, texts, pieces, prompt);
    context.layout = device::Layout::C;
    keys::HeldFireAimSettings fireAim;
    keys::ButtonEditor editor(context, fireAim);
    editor.ShowProfile(1);
    keys::MacroAssignments assignments(context, editor);
    MacroPage page(context, assignments);
    SaveHook hook(page);
    service.SetListener(&hook);

    int reports = 0;
    Steady::duration inMouse{};
    mouse.SetReportListener([&](const device::VirtualExchange&) {
        ++reports;
        if (perReport.count() == 0) return;
        const auto start = Steady::now();
        const auto until = start + perReport;
        while (Steady::now() < until) {
        }
        inMouse += Steady::now() - start;
    });
    const auto start = Steady::now();
    for (auto _ : state) service.SaveMacros(configImage, store);
    const double saves = static_cast<double>(state.iterations());
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(Steady::now() - start).count() / saves;
    if (reports != kReportsPerSave * static_cast<int>(state.iterations()))
        state.SkipWithError("unexpected report count");
    state.counters["reports"] = kReportsPerSave;
    // The reports' count times the mouse's time for one; what the mouse's waits took as
    // measured (more on a busy machine, where the waiting thread is preempted); and the save's
    // own time, the rest, also as a share of the mandated time. The goal: within 3 %.
    const double mandatedMs = kReportsPerSave * static_cast<double>(perReport.count()) / 1000.0;
    const double mouseMs = std::chrono::duration<double, std::milli>(inMouse).count() / saves;
    state.counters["mandated_ms"] = mandatedMs;
    state.counters["mouse_ms"] = mouseMs;
    state.counters["own_ms"] = elapsedMs - mouseMs;
    if (mandatedMs > 0) state.counters["own_pct"] = 100.0 * (elapsedMs - mouseMs) / mandatedMs;
}

void BM_SaveMacroPaged_1msPerReport(benchmark::State& state) {
    RunSave(state, std::chrono::microseconds(1000));
}
BENCHMARK(BM_SaveMacroPaged_1msPerReport)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

void BM_SaveMacroPaged_NoMouseTime(benchmark::State& state) {
    RunSave(state, std::chrono::microseconds(0));
}
BENCHMARK(BM_SaveMacroPaged_NoMouseTime)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace kelv::macros

BENCHMARK_MAIN();
