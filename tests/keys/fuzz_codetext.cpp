// Code texts of any content: parsing, naming and building slots from them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/macro_directory.h"
#include "keys/codes.h"
#include "keys/naming.h"
#include "resources/string_table.h"

// Feeds arbitrary bytes to the code-text functions, taking the first byte as the fire key
// parameter and the rest as the text. Any text ParseCodeText accepts must format back to exactly
// eight characters, or the run traps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelv::keys;
    // The tables are built once and shared by every input. Only two strings are given, so most
    // names look up as missing and come back empty.
    static const kelv::res::MapStringTable strings{{"Str231", "Fire Key1"}, {"Str234", "AIM Key"}};
    static const kelv::config::SlotMacroDirectory flash(kelv::config::StorageKind::Flash, {},
                                                        {"a", "b"});
    static const kelv::config::SlotMacroDirectory packed(kelv::config::StorageKind::I2C,
                                                         {{4, 0x0220}}, {"c"});
    // An empty input has no byte to take as the fire key parameter.
    if (size == 0) return 0;
    const std::uint8_t fireKeyIds = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (const auto code = ParseCodeText(text)) {
        if (FormatCodeText(*code).size() != 8) __builtin_trap();
    }
    std::array<FireSettings, 3> fire{};
    (void)NameOfCode(text, {strings, fireKeyIds, &flash}, fire);
    (void)NameOfCode(text, {strings, fireKeyIds, &packed});
    (void)CombinationText(text, nullptr);
    return 0;
}
