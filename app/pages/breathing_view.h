// The Breathing Light page: binds the lighting-mode labels, the fall-time steps and the colour
// labels to settings::BreathingPage, which holds every rule. This view only shows what it says
// and passes the pointer on.
#pragma once

#include <QString>
#include <optional>

#include "app/control_routes.h"
#include "app/pages/page_host.h"
#include "settings/breathing_page.h"

namespace kelv::app {

class BreathingView : public settings::BreathingPageView {
  public:
    BreathingView(PageHost& host, config::PageContext& context);

    settings::BreathingPage& Page() { return page_; }

    void Register(ControlRoutes& routes);
    // The page's controls are built: they show what the controller holds. Until then only the
    // skin pictures follow it.
    void Bind();
    // RefreshUI: LED type and mode, fall time, colours.
    void Refresh() { page_.Refresh(); }
    void ForgetMouse() { page_.ForgetMouse(); }

    // settings::BreathingPageView
    void ShowLighting() override;

  private:
    QWidget* W(const QString& name) const { return host_.Control(name); }

    PageHost& host_;
    settings::BreathingPage page_;
    bool bound_ = false;
    // The type whose modes the labels offer: a mouse that left leaves them as they were.
    std::optional<config::LedType> offeredBy_;
};

}  // namespace kelv::app
