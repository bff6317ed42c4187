/*
 * Builds the Macro page's controllers over a connected mouse and saves their changes. The
 * constructor wires context_, editor_, assignments_ and page_ in member declaration order. It
 * snapshots the profile codes and the profile section as read, then shows the active profile
 * before leaving the profiles. Save installs a SaveHook on the service for one SaveMacroChanges,
 * so the page's BeforeMacroSave runs inside the save. ChangedButtons compares the current codes
 * with the snapshot.
 */
#include "cli/macro_session.h"

#include <algorithm>

#include "config/macro_directory.h"
#include "io/output.h"
#include "keys/naming.h"

namespace kelv::cli {
namespace {

class SaveHook : public config::TransferListener {
  public:
    explicit SaveHook(macros::MacroPage& page) : page_(page) {}
    void BeforeMacroSave(config::ConfigImage&, macros::MacroStore&) override {
        // The image and store passed by the service are not used; the page acts on its own
        // context.
        page_.BeforeMacroSave();
    }

  private:
    macros::MacroPage& page_;
};

}  // namespace

MacroSession::MacroSession(Mouse& mouse)
    : mouse_(mouse),
      context_(mouse.image, mouse.store, EnglishTexts(), pieces_, prompt_),
      editor_(context_, fireAim_),
      assignments_(context_, editor_),
      page_(context_, assignments_),
      before_(mouse.image.ProfileCodes()),
      profileAsRead_(mouse.image.ProfileBuffer()) {
    // Replaces the context's default layout with the identified mouse's.
    context_.layout = mouse.Layout();
    // The command itself is the confirmation that clearing asks for.
    prompt_.defaultAnswer = true;
    const int active = config::ActiveProfile(mouse.image.PageParameter());
    // The active profile from the page parameter is capped at index 2, then made 1-based: 0 gives
    // profile 1 and anything of 2 or more gives profile 3.
    editor_.ShowProfile(std::min(active, 2) + 1);
    editor_.LeaveProfiles();
}

void MacroSession::Save() {
    SaveHook hook(page_);
    // The hook lives on this stack frame, so the listener is cleared again right after the save.
    mouse_.service.SetListener(&hook);
    mouse_.service.SaveMacroChanges(mouse_.image, mouse_.store, profileAsRead_);
    mouse_.service.SetListener(nullptr);
}

std::vector<std::string> MacroSession::ChangedButtons() const {
    // Built from the current store, so macro buttons are named after the macros as they are now.
    const auto directory = config::MacroDirectoryOf(mouse_.store);
    const keys::NamingContext naming{
        EnglishTexts(), mouse_.image.PageParameter()[config::param::kFireKeyIds], directory.get()};
    std::vector<std::string> lines;
    const config::ProfileCodeTexts& after = mouse_.image.ProfileCodes();
    for (std::size_t p = 0; p < after.size(); ++p) {
        for (std::size_t k = 0; k < after[p].size(); ++k) {
            // Code texts are compared as strings against the snapshot taken in the constructor.
            // Indices count from 0 and are printed from 1.
            if (after[p][k] == before_[p][k]) continue;
            // The name is made printable, while the code text is written as stored.
            lines.push_back("profile " + std::to_string(p + 1) + " button " +
                            std::to_string(k + 1) + ": \"" +
                            io::Printable(keys::NameOfCode(after[p][k], naming).name) + "\" (" +
                            after[p][k] + ")");
        }
    }
    return lines;
}

}  // namespace kelv::cli
