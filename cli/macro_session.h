// The Macro page's controller over a mouse kelvctl has read, as the window has it after a read:
// the captions of the active profile shown, then the Macro page. Button slots the upkeep
// changes go into the page copy only; Save sends the whole profile section with the macros,
// as Save Macro does.
#pragma once

#include <string>
#include <vector>

#include "cli/cmd_support.h"
#include "config/page_context.h"
#include "keys/button_editor.h"
#include "keys/macro_assignments.h"
#include "macros/macro_page.h"

namespace kelv::cli {

class MacroSession {
  public:
    explicit MacroSession(Mouse& mouse);

    macros::MacroPage& Page() { return page_; }
    config::PageContext& Context() { return context_; }
    keys::MacroAssignments& Assignments() { return assignments_; }
    // Save Macro: the profile section (the macro buttons of the shown profile pointed by name
    // first) and the macro memory, as far as they differ from what was read.
    void Save();
    // One line for each button whose code changed since the session began:
    // `profile 2 button 9: "WWW Home" (03022300)`.
    std::vector<std::string> ChangedButtons() const;

  private:
    Mouse& mouse_;
    config::RecordingPieceWriter pieces_;
    config::RecordingPrompt prompt_;
    config::BasicPageContext context_;
    keys::HeldFireAimSettings fireAim_;
    keys::ButtonEditor editor_;
    keys::MacroAssignments assignments_;
    macros::MacroPage page_;
    config::ProfileCodeTexts before_;
    config::ProfileSection profileAsRead_;
};

}  // namespace kelv::cli
