// The Advanced page's mouse settings: binds the DPI level labels, markers, value bars and colour
// labels, the report-rate labels, the AIM DPI bar and the fire keys' boxes and continue labels to
// settings::AdvancedPage and keys::FireAimKeys, which hold every rule. This view only shows what
// they say and passes the pointer and the typing on. (The desktop pointer bars on the same page
// are a view of their own.)
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include "app/control_routes.h"
#include "app/pages/page_host.h"
#include "keys/fire_aim_keys.h"
#include "settings/advanced_page.h"

namespace kelv::app {

class AdvancedView : public QObject, public settings::AdvancedPageView, public keys::FireAimView {
  public:
    // `selected` and `unselected` are the layout's colours of the level labels of levels that
    // are on and off; they are read whenever the levels are shown.
    AdvancedView(PageHost& host, config::PageContext& context, config::MouseRestart& restart,
                 const QColor& selected, const QColor& unselected);

    settings::AdvancedPage& Page() { return page_; }
    // The key page's fire and AIM items take their settings from here.
    keys::FireAimKeys& FireAim() { return fireAim_; }

    // The label and picture families of the page.
    void Register(ControlRoutes& routes);

    // The page's controls are built: they are connected and show what the controllers hold. Until
    // then only the skin pictures and the fire keys' hidden check boxes follow the controllers.
    void Bind();

    // RefreshUI: the DPI and report-rate steps, then (after the lighting) the fire and AIM keys.
    void Refresh() { page_.Refresh(); }
    void RefreshFireAndAim();
    // The page switches to Main, Switch and Fixed: `RefreshAIMKey`.
    void RefreshAIMKey() { fireAim_.RefreshAIMKey(); }
    void ForgetMouse() { page_.ForgetMouse(); }

    // settings::AdvancedPageView
    void ShowDpi() override;
    void ShowReportRate() override;
    // keys::FireAimView
    void ShowFire(int fireKey) override;
    void ShowAim() override;

  protected:
    // Leaving a fire box.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* W(const QString& name) const { return host_.Control(name); }
    void LevelClick(const ControlHit& hit);
    void PictureClick(const ControlHit& hit);

    PageHost& host_;
    settings::AdvancedPage page_;
    keys::FireAimKeys fireAim_;
    const QColor& selected_;
    const QColor& unselected_;
    bool bound_ = false;
};

}  // namespace kelv::app
