// What the commands that change single settings share: the mouse connected with only its two
// sections read and shown in the page copies, and a page context over them whose piece writes
// go to the mouse, so that the window's own page controllers run on it.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "cli/cmd_support.h"
#include "config/page_context.h"

namespace kelv::cli {

// Finds and identifies the mouse and reads both sections into the page copies; nullptr after
// writing the reason, also when a report of the read failed.
std::unique_ptr<Mouse> ConnectForSettings(Session& session, std::ostream& err);

// A page context over the mouse's image and store, in English, with its piece writes; the
// colour dialog answers what `colours` holds and notices are kept in `prompt`.
struct MousePages {
    explicit MousePages(Mouse& mouse);
    int piecesRefused = 0;  // piece writes the mouse did not take
    config::LinkPieceWriter pieces;
    config::RecordingPrompt prompt;
    config::ScriptedColourChooser colours;
    config::BasicPageContext context;
};

// "--profile 1|2" of the commands that change a profile's buttons: "" when `profile` may be
// edited, else why not. Profile 2 takes effect only through a button of profile 1 with the
// keyboard-mode switch function, as the window's Switch page needs.
std::string CheckEditableProfile(const config::ConfigImage& image, int profile);

// `"text"`, printable (io::Printable).
std::string Quoted(std::string_view text);

}  // namespace kelv::cli
