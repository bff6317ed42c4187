/*
 * Draws the state of settings::BreathingPage: the mode radio pictures and labels, the fall-time
 * bar, and each LED colour's RGB texts and swatch. The routes added in Register pass clicks to the
 * page. The page calls ShowLighting back whenever it changes. Bind sets `bound_` and redraws, and
 * only from then on are the widgets themselves shown, hidden, enabled or filled; before that only
 * host pictures change.
 */
#include "app/pages/breathing_view.h"

#include <QLineEdit>

#include "app/trace.h"
#include "app/window_util.h"

namespace kelv::app {

BreathingView::BreathingView(PageHost& host, config::PageContext& context)
    : host_(host), page_(context) {
    page_.SetView(this);
}

void BreathingView::Register(ControlRoutes& routes) {
    // "Off" is sent as mode 0, which is also where ShowLighting draws "Img_Off".
    routes.Add("lbl_Off", ClickRoute([this](const ControlHit&) { page_.RGBMode_OnClick(0); }));
    routes.Add("lbl_LED",
               ClickRoute([this](const ControlHit& hit) { page_.RGBMode_OnClick(hit.index); }));
    routes.Add("Img_Fall", ClickRoute([this](const ControlHit& hit) {
                   page_.FallTime_OnClick(hit.index);
                   Trace("fall-set");
               }));
    routes.Add("lbl_Col",
               ClickRoute([this](const ControlHit& hit) { page_.LedColour_OnClick(hit.index); }));
}

void BreathingView::Bind() {
    bound_ = true;
    ShowLighting();
}

void BreathingView::ShowLighting() {
    // Mode labels the type offers; the selected mode, or none when the type lacks it.
    if (const auto type = page_.LedType()) offeredBy_ = type;
    if (offeredBy_ && bound_) {
        for (int m = 1; m <= settings::kLedModeMax; ++m) {
            const bool offered = settings::LedModeOffered(*offeredBy_, m);
            W("Img_LED" + C(m))->setVisible(offered);
            W("lbl_LED" + C(m))->setVisible(offered);
        }
    }
    const auto selected = page_.SelectedMode();
    for (int m = 0; m <= settings::kLedModeMax; ++m) {
        host_.SetPicture(m == 0 ? QString("Img_Off") : "Img_LED" + C(m),
                         selected == m ? "RdS_E" : "RdS_D");
    }
    for (int s = 1; s <= settings::kFallStepCount; ++s) {
        // Steps up to FallStep are lit: with 3, steps 1 to 3 are "Bar1_E".
        host_.SetPicture("Img_Fall" + C(s), s <= page_.FallStep() ? "Bar1_E" : "Bar1_D");
        if (bound_) W("Img_Fall" + C(s))->setEnabled(page_.FallStepsEnabled());
    }
    if (!bound_) return;
    const bool shown = page_.ColoursShown();
    for (int c = 1; c <= config::kLedColourCount; ++c) {
        const config::Rgb colour = page_.Colour(c);
        const int rgb[] = {colour.r, colour.g, colour.b};
        for (int j = 0; j < 3; ++j) {
            // The literal "RGB" indexed by j gives box names such as "Edt_Col1R", "Edt_Col1G" and
            // "Edt_Col1B".
            auto* text = qobject_cast<QLineEdit*>(W(QString("Edt_Col%1%2").arg(c).arg("RGB"[j])));
            text->setText(C(rgb[j]));
        }
        // The swatch is painted from Swatch, read separately from the RGB values put into the text
        // boxes above.
        const config::Rgb swatch = page_.Swatch(c);
        QWidget* shape = W("cs_Col" + C(c));
        QPalette pal = shape->palette();
        pal.setColor(QPalette::Window, QColor(swatch.r, swatch.g, swatch.b));
        shape->setPalette(pal);
        shape->setVisible(shown);
        W("Img_Col" + C(c))->setVisible(shown);
        W("lbl_Col" + C(c))->setVisible(shown);
    }
}

}  // namespace kelv::app
