// Any text as the FUNCTION of `kelvctl set button`: refused with a reason, or a choice that the
// button editor either refuses or stores as a well-formed code in the selected slot. (kelvctl
// keeps a reason that quotes a line break on one line.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/page_context.h"
#include "config/piece_writer.h"
#include "keys/button_editor.h"
#include "keys/codes.h"
#include "keys/function_text.h"
#include "resources/language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelv;
    static const res::LanguageTable english = res::LoadLanguageTable(3);
    if (size == 0) return 0;
    // The first byte picks the button (1..12) and the profile (1 or 2); the rest is the text.
    const int button = data[0] % 12 + 1;
    const int profile = data[0] / 12 % 2 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string error;
    const auto choice = keys::ParseFunction(text, english, error);
    if (!choice) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    config::ConfigImage image;
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < 12; ++k) {
            // Left on button 1, the switch key on button 6 so that profile 2 may be edited.
            image.SetKeySlotText(p, k, k == 0 ? "01010000" : k == 5 ? "07000000" : "01020000");
        }
    }
    macros::MacroStore store(macros::MacroLayout::kPacked);
    (void)store.AddMacro("Run", 500);
    config::RecordingPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::BasicPageContext context(image, store, english, pieces, prompt);
    keys::HeldFireAimSettings fireAim;
    keys::ButtonEditor editor(context, fireAim);
    editor.ShowProfile(profile);
    if (!editor.Select(button)) return 0;
    const keys::EditResult result = keys::ApplyFunction(editor, *choice, store, error);
    (void)keys::ExplainEdit(result);
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < 12; ++k) {
            if (!keys::ParseCodeText(image.ProfileCode(p, k))) __builtin_trap();
        }
    }
    return 0;
}
