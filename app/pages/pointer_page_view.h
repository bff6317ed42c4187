// The desktop pointer bars of the Advanced page: the steps Img_Spd1..10, Img_DbSpd1..10 and
// Img_ScrSpd1..10 with their number captions, bound to settings::PointerSettingsPage, which
// holds every rule. This view paints what the page says and passes the clicks on.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "app/control_routes.h"
#include "app/pages/page_host.h"
#include "settings/pointer_page.h"

namespace kelv::app {

class PointerPageView : public settings::PointerBarsView {
  public:
    PointerPageView(PageHost& host, settings::DesktopPointerSettings& desktop,
                    const res::StringTable& texts);

    settings::PointerSettingsPage& Page() { return page_; }

    // The clicks on the three bars' steps (MseSpd_OnClick, MseDbSpd_OnClick, MseScrSpd_OnClick).
    void Register(ControlRoutes& routes);
    // RefreshMouseSystemParameterA and B: at start-up and at the end of every read of the mouse.
    void Refresh();
    // After a language switch: the hover texts of the new table.
    void SetTexts(const res::StringTable& texts) { page_.SetTexts(texts); }
    // The page's controls are built: the bars show what was last shown of them. Until then only
    // their step pictures are kept.
    void Bind();

    void ShowPointerBar(settings::PointerBar bar, const settings::PointerBarState& state) override;

    // "Spd", "DbSpd" or "ScrSpd": Img_<name>k is step k of the bar, lbl_<name>k its caption.
    static QString ControlName(settings::PointerBar bar);

  private:
    PageHost& host_;
    settings::PointerSettingsPage page_;
    bool bound_ = false;
    std::array<std::optional<settings::PointerBarState>, 3> shown_;  // by bar
};

}  // namespace kelv::app
