/*
 * Connects the Advanced page's controls to two controllers: `page_` (settings::AdvancedPage) for
 * the DPI levels and report rate, and `fireAim_` (keys::FireAimKeys) for the fire keys and AIM
 * DPI. Clicks reach them through the routes added in Register. Typing in the fire boxes reaches
 * them through the textEdited connections and the event filter made in Bind. The controllers call
 * back ShowDpi, ShowReportRate, ShowFire and ShowAim to redraw. `bound_` divides the work: before
 * Bind only host pictures and the fire check boxes are set, and afterwards the labels, boxes,
 * swatches and enabled states follow as well.
 */
#include "app/pages/advanced_view.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "app/trace.h"
#include "app/window_util.h"

namespace kelv::app {
namespace {

// Name prefixes of each fire key's two boxes. Index 0 must stay the repeat box: Bind and
// eventFilter both read it that way to choose between the repeat and delay calls.
const QString kFireBoxes[] = {"Edt_Repeat", "Edt_DelayTime"};

void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    w->setPalette(pal);
}

// The swatch colour goes into the Window role of the palette, and `shown` decides whether the
// swatch is visible at all.
void Fill(QWidget* shape, const config::Rgb& c, bool shown) {
    QPalette pal = shape->palette();
    pal.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
    shape->setPalette(pal);
    shape->setVisible(shown);
}

// A widget that is neither a line edit nor a label is left untouched.
void SetText(QWidget* w, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Only a real change: the box being typed in keeps its cursor.
        if (edit->text() != text) edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    }
}

// The number at the end of a control's name after `prefix` ("Edt_Repeat2" -> 2); 0 for none.
int Suffix(const QString& name, const QString& prefix) {
    // "Edt_Repeat2" with prefix "Edt_Repeat" gives "2" and so 2. "Edt_DelayTime3" fails the prefix
    // test, and "Edt_Repeat" alone leaves an empty string that does not parse, so both give 0.
    if (!name.startsWith(prefix)) return 0;
    bool ok = false;
    const int n = name.mid(prefix.size()).toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

AdvancedView::AdvancedView(PageHost& host, config::PageContext& context,
                           config::MouseRestart& restart, const QColor& selected,
                           const QColor& unselected)
    : host_(host),
      page_(context, restart),
      fireAim_(context),
      selected_(selected),
      unselected_(unselected) {
    // Registers this object as the view that both controllers call back when their state changes.
    page_.SetView(this);
    fireAim_.SetView(this);
    // The boxes start as the controller does ("2", "16", off): a fire key that no code carries
    // is never loaded.
    for (int n = 1; n <= keys::kFireKeyCount; ++n) ShowFire(n);
}

// `bound_` is set before the Show calls at the end, so those calls also fill the widgets that
// exist only from now on.
void AdvancedView::Bind() {
    bound_ = true;
    for (int n = 1; n <= keys::kFireKeyCount; ++n) {
        for (const QString& base : kFireBoxes) {
            auto* box = qobject_cast<QLineEdit*>(W(base + C(n)));
            // Typed keys are filtered as the page's rule says; the validator keeps pasted text
            // to digits too.
            box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), box));
            box->installEventFilter(this);
            const bool repeat = base == kFireBoxes[0];
            // textEdited fires only for user edits, not for setText, so the SetText calls in
            // ShowFire do not loop back into the controller.
            connect(box, &QLineEdit::textEdited, this, [this, n, repeat](const QString& text) {
                if (repeat) {
                    fireAim_.RepeatChanged(n, text.toStdString());
                } else {
                    fireAim_.DelayChanged(n, text.toStdString());
                }
            });
        }
    }
    // Once everything is connected, the whole page is redrawn from the controllers' current state.
    ShowDpi();
    ShowReportRate();
    for (int n = 1; n <= keys::kFireKeyCount; ++n) ShowFire(n);
    ShowAim();
}

void AdvancedView::Register(ControlRoutes& routes) {
    routes.Add("lbl_DPI", ClickRoute([this](const ControlHit& hit) { LevelClick(hit); }));
    routes.Add("Img_DPI", ClickRoute([this](const ControlHit& hit) { PictureClick(hit); }));
    routes.Add("Img_AIMDPI_", ClickRoute([this](const ControlHit& hit) {
                   fireAim_.AIMDPIVlaue_OnClick(hit.index);
                   Trace("aim-set");
               }));
    routes.Add("lbl_Rep", ClickRoute([this](const ControlHit& hit) {
                   page_.ReportRate_OnClick(hit.index);
                   Trace("rate-set");
               }));
    routes.Add("lbl_Fire", ClickRoute([this](const ControlHit& hit) {
                   // Only names ending in "Continue" act; any other label in this family is
                   // ignored.
                   if (hit.name.ends_with("Continue")) fireAim_.ToggleContinue(hit.index);
               }));
}

// "lbl_DPI3" switches level 3 on or off, "lbl_DPI3Col" picks its colour.
void AdvancedView::LevelClick(const ControlHit& hit) {
    const QString name = Q(hit.name);
    // Names are compared whole, so another label with this index, such as "lbl_DPI3Value", matches
    // neither branch and does nothing.
    if (name == "lbl_DPI" + C(hit.index)) {
        page_.DPILevel_OnClick(hit.index);
    } else if (name == QString("lbl_DPI%1Col").arg(hit.index)) {
        page_.DpiColour_OnClick(hit.index);
    }
}

// "Img_DPI3" makes level 3 current, "Img_DPI3_7" sets its value to step 7.
void AdvancedView::PictureClick(const ControlHit& hit) {
    const QString name = Q(hit.name);
    if (name == "Img_DPI" + C(hit.index)) {
        page_.CurrentDPI_OnClick(hit.index);
        return;
    }
    // For index 3 and name "Img_DPI3_7", the prefix is "Img_DPI3_" and the step is 7. A name
    // without a numeric tail gives 0, which returns without setting a value or tracing.
    const int step = Suffix(name, QString("Img_DPI%1_").arg(hit.index));
    if (step == 0) return;
    page_.DpiValue_OnClick(hit.index, step);
    Trace("dpi-set");
}

// The fire keys are refreshed first, then the AIM key.
void AdvancedView::RefreshFireAndAim() {
    fireAim_.RefreshFireKey();
    fireAim_.RefreshAIMKey();
}

void AdvancedView::ShowDpi() {
    for (int n = 1; n <= config::kDpiLevelMax; ++n) {
        const QString level = C(n);
        const settings::DpiLevelState& s = page_.Level(n);
        const bool on = page_.LevelOn(n);
        host_.SetPicture("Img_DPI" + level, s.marked ? "CbS_E" : "CbS_D");
        // Each bar is lit up to `litSteps`: with 4, steps 1 to 4 show "Bar2_E" and the rest show
        // "Bar2_D".
        for (int step = 1; step <= settings::kDpiStepCount; ++step) {
            host_.SetPicture(QString("Img_DPI%1_%2").arg(n).arg(step),
                             step <= s.litSteps ? "Bar2_E" : "Bar2_D");
        }
        // Before Bind only the pictures above are set; the widgets below are left as they are.
        if (!bound_) continue;
        SetTextColour(W("lbl_DPI" + level), on ? selected_ : unselected_);
        W("Img_DPI" + level)->setEnabled(on);
        for (int step = 1; step <= settings::kDpiStepCount; ++step)
            W(QString("Img_DPI%1_%2").arg(n).arg(step))->setEnabled(on);
        SetText(W(QString("lbl_DPI%1Value").arg(n)), Q(s.valueText));
        // The colour controls of every level are shown or hidden together, by this one page-wide
        // flag.
        const bool shown = page_.ColoursShown();
        Fill(W(QString("cs_DPI%1Col").arg(n)), s.swatch, shown);
        W(QString("Img_DPI%1Col").arg(n))->setVisible(shown);
        QWidget* pick = W(QString("lbl_DPI%1Col").arg(n));
        pick->setVisible(shown);
        pick->setEnabled(on);
    }
}

void AdvancedView::ShowReportRate() {
    const int choice = page_.RateChoice();
    for (int k = 1; k <= settings::kReportRateCount; ++k) {
        // Only the picture matching `choice` is lit, so a choice outside 1 to kReportRateCount
        // lights none.
        host_.SetPicture("Img_Rep" + C(k), k == choice ? "RdS_E" : "RdS_D");
    }
}

void AdvancedView::ShowFire(int fireKey) {
    const QString n = C(fireKey);
    const bool on = fireAim_.Continue(fireKey);
    host_.SetPicture("Img_Fire" + n + "Continue", on ? "CbS_E" : "CbS_D");
    // The check box follows even before Bind, which the constructor relies on when it shows every
    // fire key.
    qobject_cast<QCheckBox*>(W("cb_Fire" + n + "Continue"))->setChecked(on);
    if (!bound_) return;
    // SetText skips text that is unchanged, so a box being typed in keeps its cursor when the
    // controller echoes it back.
    SetText(W("Edt_Repeat" + n), Q(fireAim_.RepeatText(fireKey)));
    SetText(W("Edt_DelayTime" + n), Q(fireAim_.DelayText(fireKey)));
}

void AdvancedView::ShowAim() {
    for (int step = 1; step <= keys::kAimLevelCount; ++step)
        host_.SetPicture("Img_AIMDPI_" + C(step),
                         step <= fireAim_.AimLitSteps() ? "Bar2_E" : "Bar2_D");
    // The value label is only written after Bind; the bar pictures are set in every case.
    if (bound_) SetText(W("lbl_AIMDPIValue"), Q(fireAim_.AimValueText()));
}

bool AdvancedView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Characters other than digits and backspace are dropped; keys without one (arrows,
        // Delete, shortcuts) pass.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Returning true swallows the key. Text that is empty or longer than one character, or not
        // printable, is let through.
        if (text.size() == 1 && text[0].isPrint() &&
            !keys::FireAimKeys::AcceptsKey(text[0].unicode()))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        const QString name = watched->objectName();
        // A name can start with only one of the two prefixes, so at most one of these is positive
        // and at most one value is committed.
        const int repeat = Suffix(name, kFireBoxes[0]);
        const int delay = Suffix(name, kFireBoxes[1]);
        if (repeat > 0) fireAim_.RepeatValue_OnClick(repeat);
        if (delay > 0) fireAim_.DelayTimeValue_OnClick(delay);
    }
    // Focus-out and every other event that was not swallowed still go on to the base handling.
    return QObject::eventFilter(watched, event);
}

}  // namespace kelv::app
