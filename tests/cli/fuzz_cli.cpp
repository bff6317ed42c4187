// Any command line for kelvctl (the input's lines are the words), run in-process on a virtual
// mouse kept in memory, with time that never really passes: it ends with status 0, 1 or 2 (a
// wrong command line), and an error is one line. Words that would reach beyond its own empty folder
// (a "/", standard input as "-") are left out; the desktop's pointer settings are a session of its
// own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/device/test_support.h"

namespace {

std::filesystem::path Sandbox() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-fuzz-cli-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        ::setenv("HOME", pattern.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "XDG_CURRENT_DESKTOP", "KELV_POINTER_BACKEND"}) {
            ::unsetenv(name);
        }
        if (::chdir(pattern.c_str()) != 0) std::abort();
        // Kept past the static objects, which are gone when the folder is removed at exit.
        static const char* const kept = ::strdup(pattern.c_str());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(kept, ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = Sandbox();
    std::vector<std::string> args{"--virtual-mouse"};
    std::string word;
    for (std::size_t i = 0; i <= size; ++i) {
        const char ch = i < size ? static_cast<char>(data[i]) : '\n';
        if (ch != '\n') {
            word += ch;
            continue;
        }
        if (word.find('/') != std::string::npos || word == "-") return 0;
        args.push_back(word);
        word.clear();
    }
    std::ostringstream out, err;
    kelv::device::testing::FakeClock clock;
    const int status = kelv::cli::Run(args, out, err, clock);
    if (status < 0 || status > 2) __builtin_trap();
    const std::string text = err.str();
    if (text.starts_with("kelvctl: ") && text.find('\n') != text.size() - 1) __builtin_trap();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    return 0;
}
