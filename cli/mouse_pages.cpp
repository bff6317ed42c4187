/*
 * Connects the mouse for the single-setting commands and checks which profile they may edit.
 * ConnectForSettings stops with nullptr at the first failed step, connect or section read, and
 * loads the pages only after both succeed. MousePages wires a link piece writer that counts
 * refused writes into a page context whose colour dialog is the scripted chooser. Quoted wraps
 * printable text in quotes.
 */
#include "cli/mouse_pages.h"

#include <ostream>

#include "io/output.h"
#include "keys/naming.h"

namespace kelv::cli {

std::unique_ptr<Mouse> ConnectForSettings(Session& session, std::ostream& err) {
    auto mouse = Connect(session, false, err);
    if (!mouse) return nullptr;
    mouse->service.ReadSections(mouse->image);
    if (!ReadSucceeded(session, err)) return nullptr;
    mouse->image.LoadPagesFromDevice();
    return mouse;
}

MousePages::MousePages(Mouse& mouse)
    : pieces(mouse.Link(), [this](bool accepted) { piecesRefused += accepted ? 0 : 1; }),
      context(mouse.image, mouse.store, EnglishTexts(), pieces, prompt) {
    context.layout = mouse.Layout();
    // The context only keeps a reference, so the scripted answers can be filled in after
    // construction.
    context.SetColours(colours);
}

std::string CheckEditableProfile(const config::ConfigImage& image, int profile) {
    // Profile 3 gets its own message before the general range check.
    if (profile == 3) return "profile 3 is the fixed profile and cannot be edited";
    if (profile != 1 && profile != 2) return "--profile is 1 or 2";
    if (profile == 1) return {};
    const res::StringTable& texts = EnglishTexts();
    const keys::NamingContext naming{texts, image.PageParameter()[config::param::kFireKeyIds]};
    const std::string switchKey = texts.Text("Str242");
    // Profile 1's buttons (index 0) are named in English without a macro directory and compared
    // with the text of Str242. One match is enough.
    for (int k = 0; k < config::kKeySlotCount; ++k)
        if (keys::NameOfCode(image.ProfileCode(0, k), naming).name == switchKey) return {};
    return "profile 2 takes effect only through a button with " + Quoted(switchKey) +
           " in profile 1; give one button that function first";
}

std::string Quoted(std::string_view text) {
    return "\"" + io::Printable(text) + "\"";
}

}  // namespace kelv::cli
