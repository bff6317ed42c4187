/*
 * Paints the three pointer bars for settings::PointerSettingsPage and sends clicks on their steps
 * back to it. The page calls ShowPointerBar through the PointerBarsView interface. Each state is
 * kept in shown_, so that Bind, once the controls exist, can repaint the last state together with
 * its hover texts. Before Bind, only the step pictures are set, through the host, which remembers
 * them per control.
 */
#include "app/pages/pointer_page_view.h"

#include <QWidget>

#include "app/window_util.h"

namespace kelv::app {

PointerPageView::PointerPageView(PageHost& host, settings::DesktopPointerSettings& desktop,
                                 const res::StringTable& texts)
    : host_(host), page_(desktop, *this, texts) {}

QString PointerPageView::ControlName(settings::PointerBar bar) {
    // Wheel, and any value not listed, falls through to "ScrSpd", so every bar gets a name.
    switch (bar) {
        case settings::PointerBar::Speed:
            return "Spd";
        case settings::PointerBar::DoubleClick:
            return "DbSpd";
        case settings::PointerBar::Wheel:
            break;
    }
    return "ScrSpd";
}

void PointerPageView::Register(ControlRoutes& routes) {
    for (settings::PointerBar bar : {settings::PointerBar::Speed, settings::PointerBar::DoubleClick,
                                     settings::PointerBar::Wheel}) {
        // Each bar registers one family, Img_<name>, and the click passes the bar and the hit's
        // index on to the page.
        routes.Add("Img_" + ControlName(bar).toStdString(),
                   ClickRoute([this, bar](const ControlHit& hit) { page_.Click(bar, hit.index); }));
    }
}

void PointerPageView::Refresh() {
    page_.RefreshMouseSystemParameterA();
    page_.RefreshMouseSystemParameterB();
}

void PointerPageView::Bind() {
    bound_ = true;
    for (settings::PointerBar bar : {settings::PointerBar::Speed, settings::PointerBar::DoubleClick,
                                     settings::PointerBar::Wheel}) {
        // A bar that was never shown stays as built. shown_ holds three entries indexed by the
        // enum's value, so the three bars must map to 0, 1 and 2.
        if (const auto& state = shown_[static_cast<std::size_t>(bar)]) ShowPointerBar(bar, *state);
    }
}

void PointerPageView::ShowPointerBar(settings::PointerBar bar,
                                     const settings::PointerBarState& state) {
    shown_[static_cast<std::size_t>(bar)] = state;
    const QString name = ControlName(bar);
    // A bar the desktop cannot change explains itself on every step and number.
    const QString hover = Q(state.hoverText);
    for (int k = 1; k <= settings::kPointerBarSteps; ++k) {
        // Steps up to litSteps are lit: with litSteps 4, steps 1 to 4 take Bar1_E and the rest
        // take Bar1_D.
        host_.SetPicture("Img_" + name + C(k), k <= state.litSteps ? "Bar1_E" : "Bar1_D");
        // Tool tips need the built controls, so before Bind only the pictures change, and Bind
        // replays the kept state.
        if (!bound_) continue;
        for (const QString& control : {"Img_" + name + C(k), "lbl_" + name + C(k)}) {
            if (QWidget* w = host_.Control(control)) w->setToolTip(hover);
        }
    }
}

}  // namespace kelv::app
