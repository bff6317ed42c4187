// The page controllers, wired as the window wires them, against the model: a few fixed seeds by
// default; KELV_SOAK_SEED picks one seed to replay and KELV_SOAK_STEPS the number of steps.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/soak/controller_target.h"
#include "tests/soak/driver.h"

namespace kelv::soak {
namespace {

// Fewer steps under AddressSanitizer, which makes them several times slower.
#if defined(__SANITIZE_ADDRESS__)
#define KELV_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELV_SOAK_SANITIZED 1
#endif
#endif
#ifdef KELV_SOAK_SANITIZED
constexpr int kDefaultSteps = 400;
#else
constexpr int kDefaultSteps = 2500;
#endif

std::vector<std::uint64_t> Seeds() {
    if (const char* seed = std::getenv("KELV_SOAK_SEED")) return {std::stoull(seed)};
    return {1, 2, 3, 4, 5, 6, 7, 8};
}

int Steps() {
    const char* steps = std::getenv("KELV_SOAK_STEPS");
    return steps ? std::stoi(steps) : kDefaultSteps;
}

class TempDir {
  public:
    TempDir() {
        // Saving the virtual mouse for each kelvctl command syncs it to disk: in memory if we can.
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base =
            access(shm.c_str(), W_OK) == 0 ? shm : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kelv-soak-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

TEST(Soak, ControllersKeepTheMouseAsTheModelSays) {
    SoakStats total;
    for (const std::uint64_t seed : Seeds()) {
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        ControllerTarget target(SetupForSeed(seed), dir.path);
        std::vector<std::string> log;
        SoakStats stats;
        const auto failure = RunSoak(target, seed, Steps(), &log, &stats);
        total.Add(stats);
        if (!failure) continue;
        std::string tail;
        for (std::size_t i = log.size() > 25 ? log.size() - 25 : 0; i < log.size(); ++i)
            tail += "  " + log[i] + "\n";
        ADD_FAILURE() << "seed " << seed << " step " << failure->step << ": " << failure->what
                      << "\nreplay: KELV_SOAK_SEED=" << seed << " KELV_SOAK_STEPS=" << failure->step
                      << "\nlast steps:\n"
                      << tail;
    }
    std::printf("%s", total.Summary().c_str());
}

}  // namespace
}  // namespace kelv::soak
