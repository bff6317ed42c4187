// The Update page: `Btn_LoadBIN` chooses a patch file, `lbl_LoadBIN` shows its path and
// `Btn_Program` programs it, all through config::UpdatePage, which holds the rules.
#pragma once

#include "app/control_routes.h"
#include "app/pages/page_host.h"
#include "config/profile_files.h"

namespace kelv::app {

class UpdatePageView {
  public:
    UpdatePageView(PageHost& host, config::PageContext& context, config::TransferService& transfer);

    config::UpdatePage& Page() { return page_; }
    void Register(ControlRoutes& routes);
    // The page's controls are built: their captions' room and alignment.
    void Bind();
    // The page switch opened the Update page: the file chosen before is forgotten.
    void Opened();
    void Btn_LoadBINClick();
    void Btn_ProgramClick() { page_.Program(); }

  private:
    void ShowPath();

    PageHost& host_;
    config::UpdatePage page_;
};

}  // namespace kelv::app
