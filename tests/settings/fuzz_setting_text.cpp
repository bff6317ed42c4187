// Any text as a value of the set commands (a DPI value, a colour, a lighting mode) and as the
// name of a pointer backend: what is taken prints back as the same value.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/ascii.h"
#include "resources/language.h"
#include "settings/pointer_backend_name.h"
#include "settings/setting_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelv;
    static const res::LanguageTable english = res::LoadLanguageTable(3);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string lower = res::AsciiLower(text);

    if (const auto code = settings::DpiCodeOfValue(text, english)) {
        if (*code < 0 || *code > 11) __builtin_trap();
        if (english.Text("Str" + std::to_string(300 + *code)) != text) __builtin_trap();
    }
    if (const auto colour = settings::ParseHexColour(text)) {
        std::string upper(text);
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (settings::HexColour(*colour) != upper) __builtin_trap();
    }
    if (const auto mode = settings::ParseLightingMode(text)) {
        if (*mode < 0 || *mode > 5) __builtin_trap();
    }
    if (const auto backend = settings::ParsePointerBackend(text)) {
        if (settings::PointerBackendName(*backend) != lower) __builtin_trap();
    }
    return 0;
}
