// A click on a pointer-settings bar until the desktop has the new value: stored, applied and the
// running programs told. Goal: under 50 ms. Changes real desktop settings, so it runs only in the
// throw-away session of run.sh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "resources/string_table.h"
#include "settings/desktop/gnome_pointer.h"
#include "settings/desktop/kde_pointer.h"
#include "settings/pointer_page.h"

namespace kelv::settings {
namespace {

struct NoView : PointerBarsView {
    void ShowPointerBar(PointerBar, const PointerBarState&) override {}
};

bool Isolated(benchmark::State& state) {
    const char* isolated = std::getenv("KELV_ISOLATED_SESSION");
    if (isolated && std::string(isolated) == "1") return true;
    state.SkipWithError(
        "run through bench/settings/run.sh: it would change your desktop's settings");
    return false;
}

// Alternates two steps so that every click changes the stored value.
void ClickSpeedBar(benchmark::State& state, DesktopPointerSettings& desktop) {
    NoView view;
    const res::MapStringTable texts;
    PointerSettingsPage page(desktop, view, texts);
    page.RefreshMouseSystemParameterA();
    page.RefreshMouseSystemParameterB();
    int step = 3;
    for (auto _ : state) {
        if (!page.MseSpd_OnClick(step)) {
            state.SkipWithError("the desktop refused the click");
            break;
        }
        step = step == 3 ? 9 : 3;
    }
}

void BM_ClickGnome(benchmark::State& state) {
    if (!Isolated(state)) return;
    GnomePointerSettings gnome;
    ClickSpeedBar(state, gnome);
}
BENCHMARK(BM_ClickGnome)->Unit(benchmark::kMillisecond);

void BM_ClickKde(benchmark::State& state) {
    if (!Isolated(state)) return;
    KdePointerSettings kde(KdeOptions::FromEnvironment());
    ClickSpeedBar(state, kde);
}
BENCHMARK(BM_ClickKde)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelv::settings

BENCHMARK_MAIN();
