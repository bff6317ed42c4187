/*
 * Gives the main window's skinned controls keyboard focus, activation, accessible names and roles,
 * and draws a ring around the control the keyboard is on. FocusKeys is stored on the window as a
 * property so Of() finds it from any widget. Attach() installs an application-wide event filter
 * that takes each key press once, at the focused widget, and hands it to MainKey, which routes it
 * to Tab movement, menu, macro-list, bar or activation handling. Roles come from a fixed name
 * table, and the bars drawn as rows of step pictures get StripProxy widgets spanning their steps
 * so they can hold focus and report a value. Clicks, pointer-enter and pointer-leave go through
 * the window's own handlers, so the keyboard acts as the pointer does, while FocusMark follows the
 * focused widget through an event filter on it.
 */
#include "app/focus_keys.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "app/accessibility.h"
#include "app/accessible_texts.h"
#include "app/design.h"
#include "app/main_window.h"
#include "app/pages/key_dialog.h"
#include "app/window_util.h"
#include "keys/button_editor.h"
#include "keys/catalogue.h"

namespace kelv::app {
namespace {

// Name of the dynamic property on the window that holds this FocusKeys as a QObject pointer; the
// constructor sets it, the destructor clears it, and Of() walks up the parents reading it.
const char* const kInstanceProperty = "kelvFocusKeys";

// The bars: the stand-in's name, the prefix of its step pictures and their number.
struct StripDef {
    const char* proxy;
    const char* steps;
    int count;
};
// Each entry yields one StripProxy over the widgets named by the step prefix followed by 1..count,
// made in Strips(); the proxy names are also entered as Slider roles in Roles(), and the last
// entry, Strip_Fall, is the bar NameOf names as a step time.
constexpr StripDef kStripDefs[] = {
    {"Strip_DPI1", "Img_DPI1_", 12},     {"Strip_DPI2", "Img_DPI2_", 12},
    {"Strip_DPI3", "Img_DPI3_", 12},     {"Strip_DPI4", "Img_DPI4_", 12},
    {"Strip_DPI5", "Img_DPI5_", 12},     {"Strip_DPI6", "Img_DPI6_", 12},
    {"Strip_DPI7", "Img_DPI7_", 12},     {"Strip_DPI8", "Img_DPI8_", 12},
    {"Strip_AIMDPI", "Img_AIMDPI_", 12}, {"Strip_Spd", "Img_Spd", 10},
    {"Strip_DbSpd", "Img_DbSpd", 10},    {"Strip_ScrSpd", "Img_ScrSpd", 10},
    {"Strip_Fall", "Img_Fall", 10},
};

// Captions of the navigation commands.
const std::pair<const char*, const char*> kNavCaptions[] = {
    {"Reset", "Str002"},  {"Exit", "Str003"}, {"Main", "Str004"},   {"Switch", "Str005"},
    {"Fixed", "Str006"},  {"Adv", "Str007"},  {"Breath", "Str008"}, {"Macro", "Str014"},
    {"Update", "Str015"}, {"Save", "Str009"}, {"Load", "Str010"},   {"Lang1", "Str011"},
    {"Lang2", "Str012"},  {"Lang3", "Str013"}};

// Captions of the buttons of the Macro and Update pages and the delay options.
const std::pair<const char*, const char*> kButtonCaptions[] = {{"Btn_NewName", "Str402"},
                                                               {"Btn_Clear", "Str403"},
                                                               {"Btn_ExportOne", "Str404"},
                                                               {"Btn_Export", "Str405"},
                                                               {"Btn_ImportOne", "Str406"},
                                                               {"Btn_Import", "Str407"},
                                                               {"Btn_Del", "Str408"},
                                                               {"Btn_Insert", "Str409"},
                                                               {"Btn_SaveMacro", "Str431"},
                                                               {"Btn_NewMacro", "Str432"},
                                                               {"Btn_DelMacro", "Str433"},
                                                               {"Btn_Cancel", "Str422"},
                                                               {"Btn_LoadBIN", "Str440"},
                                                               {"Btn_Program", "Str441"},
                                                               {"IB_RecDelay", "Str414"},
                                                               {"IB_DelayTime", "Str415"},
                                                               {"IB_NoDelay", "Str416"},
                                                               {"IB_InsertRecDelay", "Str414"},
                                                               {"IB_InsertDelayTime", "Str415"},
                                                               {"IB_InsertNoDelay", "Str416"}};

// Language-table keys naming the category items of the key menus; NameOf consults this after the
// catalogue entries.
const std::pair<const char*, const char*> kCategoryCaptions[] = {
    {"Key_Standard", "Str201"}, {"Key_Special", "Str202"},  {"Key_Media", "Str203"},
    {"Key_WWW", "Str204"},      {"Key_Assembly", "Str205"}, {"Key_Macro", "Str206"},
    {"Key_MyPC", "Str207"},     {"Key_Fire", "Str230"}};

// The page content of each page group, in reading order (the key captions are sorted by
// where they lie, as the layouts place them).
const char* const kAdvancedTail[] = {"Strip_AIMDPI",   "lbl_Rep1",          "lbl_Rep2",
                                     "lbl_Rep3",       "lbl_Rep4",          "Edt_Repeat1",
                                     "Edt_DelayTime1", "lbl_Fire1Continue", "Edt_Repeat2",
                                     "Edt_DelayTime2", "lbl_Fire2Continue", "Edt_Repeat3",
                                     "Edt_DelayTime3", "lbl_Fire3Continue", "Strip_Spd",
                                     "Strip_DbSpd",    "Strip_ScrSpd"};
// The Breathing page block in Tab order: the off choice, the five lighting modes, the seven
// colours and the fall bar.
const char* const kBreathingContent[] = {
    "lbl_Off",  "lbl_LED1", "lbl_LED2", "lbl_LED3", "lbl_LED4", "lbl_LED5", "lbl_Col1",
    "lbl_Col2", "lbl_Col3", "lbl_Col4", "lbl_Col5", "lbl_Col6", "lbl_Col7", "Strip_Fall"};
// The Macro page block in Tab order; PageContent keeps only the names W() finds, and TabOrder then
// drops those not usable at the moment.
const char* const kMacroContent[] = {"LB_MacroName",    "Btn_NewMacro",      "Btn_DelMacro",
                                     "Btn_NewName",     "Btn_Clear",         "Btn_ExportOne",
                                     "Btn_ImportOne",   "Btn_Export",        "Btn_Import",
                                     "LB_macro",        "Btn_Del",           "Btn_Insert",
                                     "Btn_Start",       "Btn_SaveMacro",     "IB_RecDelay",
                                     "IB_DelayTime",    "Edt_Delay",         "IB_NoDelay",
                                     "CB_Insert",       "IB_InsertRecDelay", "IB_InsertDelayTime",
                                     "Edt_InsertDelay", "IB_InsertNoDelay",  "Btn_InsertStart",
                                     "Btn_OK",          "Btn_Cancel"};
// The Update page has only its two buttons in the block.
const char* const kUpdateContent[] = {"Btn_LoadBIN", "Btn_Program"};

// Texts that say something of their own besides the controls' names.
const char* const kInformativeTexts[] = {"lbl_BINPath", "lbl_LoadBIN", "lbl_RecordNote"};
// Real Qt list, combo and edit widgets that get no role from Roles() but still count as shown;
// RefreshNames gives most of them accessible names of their own.
const char* const kNativeControls[] = {"LB_MacroName",   "LB_macro",       "LB_Name",
                                       "CB_Insert",      "Edt_Delay",      "Edt_InsertDelay",
                                       "Edt_Repeat1",    "Edt_Repeat2",    "Edt_Repeat3",
                                       "Edt_DelayTime1", "Edt_DelayTime2", "Edt_DelayTime3"};

// Rows of controls whose tops lie this close are read left to right.
constexpr int kRowTolerance = 12;

// Both the main Return key and the keypad Enter count as Enter.
bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The number after `prefix` in `name` up to `suffix` ("lbl_DPI3Col" -> 3); 0 when none.
int Index(const QString& name, const QString& prefix, const QString& suffix = {}) {
    // A name lacking the prefix or the suffix gives 0, and so does a middle that is not a number:
    // "lbl_DPI3Value" with prefix "lbl_DPI" leaves "3Value", toInt fails, and the result is 0.
    if (!name.startsWith(prefix) || !name.endsWith(suffix)) return 0;
    bool ok = false;
    // The middle starts after the prefix and leaves out the suffix's length: "lbl_Fire2Continue"
    // (17 characters) with "lbl_Fire" and "Continue" takes 17-8-8 = 1 character, "2".
    const int n = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()).toInt(&ok);
    return ok ? n : 0;
}

// Roles by control name.
const QHash<QString, ControlRole>& Roles() {
    // Built once on first call and shared afterwards; every later call returns the same hash, as
    // all its inputs are fixed tables.
    static const QHash<QString, ControlRole> roles = [] {
        QHash<QString, ControlRole> r;
        // Each page group carries its own copy of the navigation bar, so every command is entered
        // once per copy, with the copy number after an underscore.
        for (int n = 1; n <= kPageCopies; ++n) {
            const QString copy = "_" + C(n);
            for (const char* tab : {"Main", "Switch", "Fixed", "Adv", "Breath", "Macro", "Update"})
                r.insert(QString("Btn_") + tab + copy, ControlRole::PageTab);
            // The three language buttons act as one choice; Checked reads them from the hidden
            // rb_Lang buttons.
            for (const char* lang : {"Lang1", "Lang2", "Lang3"})
                r.insert(QString("Btn_") + lang + copy, ControlRole::Radio);
            for (const char* command : {"Reset", "Exit", "Save", "Load", "Web"})
                r.insert(QString("Btn_") + command + copy, ControlRole::Button);
        }
        // Key1 up to keys::kButtonCount are the key captions of the key page.
        for (int k = 1; k <= keys::kButtonCount; ++k)
            r.insert("Key" + C(k), ControlRole::KeyButton);
        // Items that keys::FindMenuCategory recognises open a submenu and become Category; every
        // other menu item assigns a function and becomes MenuItem.
        for (const MenuDesign& menu : Menus()) {
            for (std::string_view item : menu.items) {
                r.insert(Q(item), keys::FindMenuCategory(item) ? ControlRole::Category
                                                               : ControlRole::MenuItem);
            }
        }
        // Names starting with IB_ are the delay options, which act as a choice; the rest of that
        // table are push buttons.
        for (const auto& [name, key] : kButtonCaptions) {
            r.insert(name,
                     QString(name).startsWith("IB_") ? ControlRole::Radio : ControlRole::Button);
        }
        // These buttons are not in the caption table because their captions depend on the macro
        // page's state (see NameOf).
        for (const char* b : {"Btn_Start", "Btn_InsertStart", "Btn_OK"})
            r.insert(b, ControlRole::Button);
        // The four report-rate labels and, below, the off label with the five lighting modes are
        // exclusive choices; the seven colour labels are push buttons.
        for (int k = 1; k <= 4; ++k) r.insert("lbl_Rep" + C(k), ControlRole::Radio);
        r.insert("lbl_Off", ControlRole::Radio);
        for (int k = 1; k <= 5; ++k) r.insert("lbl_LED" + C(k), ControlRole::Radio);
        for (int k = 1; k <= 7; ++k) r.insert("lbl_Col" + C(k), ControlRole::Button);
        // For each of the eight DPI levels: its label switches the level on or off (Check), its
        // picture makes it the current level (Radio), and its colour label is a button.
        for (int n = 1; n <= 8; ++n) {
            r.insert("lbl_DPI" + C(n), ControlRole::Check);
            r.insert("Img_DPI" + C(n), ControlRole::Radio);
            r.insert(QString("lbl_DPI%1Col").arg(n), ControlRole::Button);
        }
        // The three continue labels mirror the hidden cb_Fire<n>Continue check boxes.
        for (int f = 1; f <= 3; ++f)
            r.insert(QString("lbl_Fire%1Continue").arg(f), ControlRole::Check);
        // The small dialogs' text buttons.
        for (const char* b : {"IB_Confirm", "IB_Cancel", "IB_Close"})
            r.insert(b, ControlRole::Button);
        // The Slider role only holds for StripProxy widgets themselves; RoleOf gives None to any
        // other widget carrying one of these names.
        for (const StripDef& s : kStripDefs) r.insert(s.proxy, ControlRole::Slider);
        return r;
    }();
    return roles;
}

// The page group (1..5) `w` lies in; 0 for the floating menus and the dialogs.
int GroupOf(const QWidget* w) {
    // Walks up from w until a widget named gbPage<n> or a top-level window; the walk stops at the
    // window, so a dialog's controls give 0.
    for (; w; w = w->parentWidget()) {
        if (const int n = Index(w->objectName(), "gbPage"); n > 0) return n;
        if (w->isWindow()) break;
    }
    return 0;
}

// The KeyDialog whose top-level window holds w; null for the main window's controls and for a null
// w.
KeyDialog* DialogOf(const QWidget* w) {
    return w ? dynamic_cast<KeyDialog*>(w->window()) : nullptr;
}

// The swatch's background colour as upper-case #RRGGBB, put into the names of the colour buttons;
// empty when the swatch is missing.
QString Hex(const QWidget* swatch) {
    return swatch ? swatch->palette().color(QPalette::Window).name().toUpper() : QString();
}

// Events are only built while an accessibility client is active; otherwise the call does nothing.
void Notify(QWidget* w, QAccessible::Event what) {
    if (!w || !QAccessible::isActive()) return;
    QAccessibleEvent event(w, what);
    QAccessible::updateAccessibility(&event);
}

// A state change must travel as its own event class: the bridge reads the changed states from
// it, and a plain event there is read past its end (a Qt debug build aborts on it).
void NotifyState(QWidget* w, ControlRole role) {
    if (!w || !QAccessible::isActive()) return;
    QAccessible::State changed;
    // Page tabs report a change of selection and every other role a change of checked state.
    if (role == ControlRole::PageTab)
        changed.selected = true;
    else
        changed.checked = true;
    QAccessibleStateChangeEvent event(w, changed);
    QAccessible::updateAccessibility(&event);
}

// The same holds for a value change, which carries the new value.
void NotifyValue(QWidget* w, int value) {
    if (!w || !QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(w, value);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

// ---- the stand-ins of the bars and the focus mark -------------------------------------------

StripProxy::StripProxy(QWidget* parent, const QString& name, std::vector<QWidget*> steps)
    : QWidget(parent), steps_(std::move(steps)) {
    setObjectName(name);
    // Clicks pass through to the step pictures beneath, so the pointer still works on each step.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);  // focused by the keys' own order
    // Takes its geometry and visibility from the steps straight away.
    Sync();
}

// Covers the union of the steps' rectangles and is shown exactly when the first step is not
// explicitly hidden; it needs at least one step, as front() is read. Strips() calls it again each
// time, as layouts may move the steps.
void StripProxy::Sync() {
    QRect area;
    for (const QWidget* step : steps_) area |= step->geometry();
    setGeometry(area);
    setVisible(!steps_.front()->isHidden());
}

// Created without a parent until Follow puts it beside its target; it never takes clicks or focus,
// so it cannot move the focus it marks.
FocusMark::FocusMark() {
    setObjectName("FocusMark");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

// Only one target is watched at a time: the filter moves from the old target to the new one, so
// Place runs on the target's moves, resizes, shows and hides. The target must not be null.
void FocusMark::Follow(QWidget* target) {
    if (target_ != target) {
        if (target_) target_->removeEventFilter(this);
        target_ = target;
        target->installEventFilter(this);
    }
    // Same parent as the target, because Place uses target_->geometry(), which is in the parent's
    // coordinates.
    if (parentWidget() != target->parentWidget()) setParent(target->parentWidget());
    Place();
}

void FocusMark::Place() {
    // With no target, or a target that is not visible, the mark hides.
    if (!target_ || !target_->isVisible()) {
        hide();
        return;
    }
    // Around the control, inside what holds it (a menu panel clips its items).
    setGeometry(target_->geometry().adjusted(-3, -3, 3, 3) & parentWidget()->rect());
    // Raised above its siblings so that controls created later do not cover it.
    raise();
    show();
}

// Only repositions the mark; the event always goes on to the target.
bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                Place();
                break;
            default:
                break;
        }
    }
    return false;
}

void FocusMark::paintEvent(QPaintEvent*) {
    // Amber inside a dark line: seen on the dark skin and on the light menus alike.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so that most of the 3-pixel dark stroke, centred on the path, stays
    // inside the widget, and the 2-pixel amber stroke on the same path leaves a dark edge on both
    // sides.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(0, 0, 0, 200), 3));
    painter.drawRoundedRect(r, 4, 4);
    painter.setPen(QPen(QColor(255, 200, 0), 2));
    painter.drawRoundedRect(r, 4, 4);
}

// ---- the window's controls ------------------------------------------------------------------

FocusKeys::FocusKeys(TForm1& window) : window_(window) {
    // Stored as a property so that Of() finds this instance from any widget beneath the window.
    window_.setProperty(kInstanceProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    InstallAccessibility();
}

// Until this runs, attached_ stays false, and PageBuilt and the key handling in eventFilter do
// nothing. The filter goes on the whole application, so key presses for any widget, dialogs
// included, pass through eventFilter first.
void FocusKeys::Attach() {
    attached_ = true;
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
    // A language switch checks its hidden choice before the new texts are in force.
    for (int l = 1; l <= 3; ++l) {
        auto* choice = qobject_cast<QRadioButton*>(W("rb_Lang" + C(l)));
        connect(choice, &QRadioButton::toggled, this, [this](bool on) {
            // Deferred to the event loop, so the names are read after the language switch has put
            // its new texts in force.
            if (on) QTimer::singleShot(0, this, [this] { RefreshNames(); });
        });
    }
    // Page groups 2 to 5 that were built before Attach get their PageBuilt handling now.
    for (int group = 2; group <= 5; ++group)
        if (window_.PageBuilt(group)) PageBuilt(group);
    RefreshNames();
    // From here on, accessibilityActiveChanged reports when a client starts or stops listening.
    QAccessible::installActivationObserver(this);
}

// Called as each page group's controls are made. Group 4 also hooks its event list, so rows added
// later get accessible texts from the macro page's items.
void FocusKeys::PageBuilt(int group) {
    if (!attached_) return;
    if (group == 4) {
        // The event rows are drawn from the macro; their names are its lines.
        auto* events = qobject_cast<QListWidget*>(W("LB_macro"));
        connect(events->model(), &QAbstractItemModel::rowsInserted, this,
                [this, events](const QModelIndex&, int first, int last) {
                    const macros::MacroPage& page = window_.MacroPage().Page();
                    for (int row = first; row <= last; ++row) {
                        // Rows beyond the page's item count are left without a text.
                        if (static_cast<std::size_t>(row) >= page.ItemCount()) break;
                        events->item(row)->setData(
                            Qt::AccessibleTextRole,
                            Q(page.Item(static_cast<std::size_t>(row)).text));
                    }
                });
    }
    RefreshNames();
}

FocusKeys::~FocusKeys() {
    if (attached_) QAccessible::removeActivationObserver(this);
    window_.setProperty(kInstanceProperty, QVariant());
    // Deletes the focus mark whether or not it has been put onto a window control; deleting it
    // also takes it out of that parent.
    delete mark_.data();
}

// Walks up from w through its parents until one carries the property; returns null when none does.
FocusKeys* FocusKeys::Of(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kInstanceProperty);
        if (v.isValid()) return static_cast<FocusKeys*>(v.value<QObject*>());
    }
    return nullptr;
}

// Looks among the window's controls first, then among the bar proxies, which are only found in
// strips_; null when neither has the name.
QWidget* FocusKeys::W(const QString& name) const {
    if (QWidget* w = window_.Control(name)) return w;
    for (StripProxy* strip : strips_)
        if (strip->objectName() == name) return strip;
    return nullptr;
}

int FocusKeys::Language() const {
    return window_.State().currentLanguage;
}

QString FocusKeys::Text(std::string_view key) const {
    return Q(window_.PageContext().Texts().Text(key));
}

// True while either recording kind runs; eventFilter then leaves every key but Tab to the
// recording.
bool FocusKeys::RecordingRuns() const {
    return window_.MacroPage().Running() != macros::RecordingKind::kNone;
}

ControlRole FocusKeys::RoleOf(const QWidget* w) const {
    if (!w) return ControlRole::None;
    // A name not in the table has the role None.
    const ControlRole role = Roles().value(w->objectName(), ControlRole::None);
    if (role == ControlRole::Slider)
        return dynamic_cast<const StripProxy*>(w) ? role : ControlRole::None;
    return role;
}

bool FocusKeys::InSight(const QWidget* w) {
    if (!w || !w->isVisible()) return false;
    // Its middle inside each parent in turn: the layouts park unused controls far out, and a
    // menu cut short hides its last item; a button may reach a little past the window's edge.
    for (const QWidget* p = w; !p->isWindow(); p = p->parentWidget()) {
        // A control parked at x = 2000 in an 800-wide window has its centre outside its parent, so
        // it is out of sight although visible.
        if (!p->parentWidget()->rect().contains(p->geometry().center())) return false;
    }
    return true;
}

// Covered when the page group's Disable_All_<n> cover is showing or, for a key caption only, when
// the Disable cover is showing and overlaps it. Controls outside page groups are never covered;
// inside them the group's Disable_All_<n> control must exist.
bool FocusKeys::Covered(const QWidget* w) const {
    const int group = GroupOf(w);
    if (group == 0) return false;
    if (!W("Disable_All_" + C(group))->isHidden()) return true;
    if (RoleOf(w) == ControlRole::KeyButton) {
        const QWidget* cover = W("Disable");
        return !cover->isHidden() && cover->geometry().intersects(w->geometry());
    }
    return false;
}

bool FocusKeys::Usable(const QWidget* w) const {
    // Sight, enabled state and covers must all allow it; a bar also needs its first step enabled.
    if (!InSight(w) || !w->isEnabled() || Covered(w)) return false;
    if (auto* strip = dynamic_cast<const StripProxy*>(w))
        return strip->StepWidgets().front()->isEnabled();
    return true;
}

bool FocusKeys::Shown(const QWidget* w) const {
    // True for every control with a role, the dialogs' controls except their skin labels, the page
    // groups, menu panels, the two option groups, the native controls and the informative texts.
    // Never true for windows or the focus mark.
    if (!w || w->isWindow() || dynamic_cast<const FocusMark*>(w)) return false;
    if (RoleOf(w) != ControlRole::None) return true;
    const QString name = w->objectName();
    if (DialogOf(w)) return !dynamic_cast<const SkinLabel*>(w);
    if (name.startsWith("gbPage") || name.startsWith("Pnl_") || name == "Gb_Delay" ||
        name == "Gb_Insert")
        return true;
    for (const char* n : kNativeControls)
        if (name == n) return true;
    for (const char* n : kInformativeTexts)
        if (name == n) return true;
    return false;
}

const std::vector<StripProxy*>& FocusKeys::Strips() {
    // Made on first call, one proxy per kStripDefs entry, each parented to its first step's parent
    // so that it shares the steps' coordinates; every step widget must exist by then. Each call
    // re-syncs all proxies to the current layout.
    if (strips_.empty()) {
        for (const StripDef& def : kStripDefs) {
            std::vector<QWidget*> steps;
            for (int k = 1; k <= def.count; ++k) steps.push_back(W(def.steps + C(k)));
            strips_.push_back(new StripProxy(steps.front()->parentWidget(), def.proxy, steps));
        }
    }
    for (StripProxy* strip : strips_) strip->Sync();
    return strips_;
}

int FocusKeys::Value(const QWidget* bar) const {
    const auto* strip = dynamic_cast<const StripProxy*>(bar);
    if (!strip) return 0;
    // The value is the number of the highest step whose picture name ends in _E, so a bar lit up
    // to its fifth step reads 5; no step lit reads 0, as does a widget that is not a bar.
    int lit = 0;
    const auto& steps = strip->StepWidgets();
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (window_.PictureOf(steps[k]->objectName()).endsWith("_E")) lit = static_cast<int>(k) + 1;
    }
    return lit;
}

int FocusKeys::Steps(const QWidget* bar) const {
    const auto* strip = dynamic_cast<const StripProxy*>(bar);
    return strip ? static_cast<int>(strip->StepWidgets().size()) : 0;
}

// Reads the state by name pattern from the page models or from the hidden check and radio buttons
// the labels mirror. lbl_DPI<n>Col also starts with lbl_DPI but gives Index 0 there, so it falls
// through to false.
bool FocusKeys::Checked(const QWidget* w) const {
    if (!w) return false;
    const QString name = w->objectName();
    auto checked = [this](const QString& choice) {
        const auto* button = qobject_cast<const QAbstractButton*>(W(choice));
        return button && button->isChecked();
    };
    if (const int n = Index(name, "lbl_DPI"); n > 0)
        return window_.AdvancedPage().Page().LevelOn(n);
    if (const int n = Index(name, "Img_DPI"); n > 0)
        return window_.AdvancedPage().Page().SelectedLevel() == n;
    if (const int f = Index(name, "lbl_Fire", "Continue"); f > 0)
        return checked(QString("cb_Fire%1Continue").arg(f));
    // Only the first 9 characters are read, so Btn_Lang2_3 becomes Btn_Lang2 and the number found
    // is the language, not the page copy.
    if (const int l = Index(name.left(9), "Btn_Lang"); l > 0) return checked("rb_Lang" + C(l));
    if (const int k = Index(name, "lbl_Rep"); k > 0)
        return window_.AdvancedPage().Page().RateChoice() == k;
    if (name == "lbl_Off") return window_.BreathingPage().Page().SelectedMode() == 0;
    if (const int m = Index(name, "lbl_LED"); m > 0)
        return window_.BreathingPage().Page().SelectedMode() == m;
    // A delay option IB_X mirrors the radio button rb_X; IB_NoDelay reads rb_NoDelay.
    if (name.startsWith("IB_")) return checked("rb_" + name.mid(3));
    if (RoleOf(w) == ControlRole::PageTab) {
        // The tab's base name lies between Btn_ and the last underscore: Btn_Adv_3 has its last
        // underscore at 7, giving mid(4, 3) = "Adv". A tab only counts as selected while the
        // device-lost view is not up.
        const QString base = name.mid(4, name.lastIndexOf('_') - 4);
        return base == Q(PageButtonName(window_.State().currentPage)) &&
               !window_.State().deviceLostView;
    }
    return false;
}

// Builds the name from the language table, the window's state and the page models, trying the name
// patterns in a fixed order; a widget matching none gets an empty name.
QString FocusKeys::NameOf(const QWidget* w) const {
    if (!w) return {};
    const int lang = Language();
    const QString name = w->objectName();
    const auto label = [](const QWidget* l) {
        const auto* text = qobject_cast<const QLabel*>(l);
        return text ? text->text() : QString();
    };
    const QString level = Words(Word::DpiLevel, lang);
    // Bars are named with their value: the DPI bars with their value label's text, the others with
    // the lit step count.
    if (dynamic_cast<const StripProxy*>(w)) {
        const QString value = QString::number(Value(w));
        if (const int n = Index(name, "Strip_DPI"); n > 0) {
            return Words(Word::DpiValue, lang)
                .arg(level.arg(n), label(W(QString("lbl_DPI%1Value").arg(n))));
        }
        if (name == "Strip_AIMDPI")
            return Words(Word::AimDpi, lang).arg(label(W("lbl_AIMDPIValue")));
        if (name == "Strip_Spd") return Words(Word::PointerSpeed, lang).arg(value);
        if (name == "Strip_DbSpd") return Words(Word::DoubleClickSpeed, lang).arg(value);
        if (name == "Strip_ScrSpd") return Words(Word::ScrollLines, lang).arg(value);
        // The only bar left here is Strip_Fall, named as a step time.
        return Words(Word::StepTime, lang).arg(value);
    }
    // TForm2 is the combination dialog; any other KeyDialog gets the Str51x texts. Dialog controls
    // other than these three get no name.
    if (const KeyDialog* dialog = DialogOf(w)) {
        const bool combination = dialog->objectName() == "TForm2";
        if (w == dialog) return Text(combination ? "Str500" : "Str510");
        if (name == "IB_Confirm") return Text(combination ? "Str501" : "Str511");
        if (name == "IB_Cancel") return Text(combination ? "Str502" : "Str512");
        if (name == "IB_Close") return Words(Word::Close, lang);
        return {};
    }
    // Captions come from the language table rather than the label: a hovered caption scrolls.
    if (name.startsWith("Btn_") && name.size() > 2 && name[name.size() - 2] == '_') {
        // Drops Btn_ and the two-character copy suffix: Btn_Save_2 (10 characters) gives mid(4, 4)
        // = "Save". The check before it means only single-digit copy numbers match.
        const QString base = name.mid(4, name.size() - 6);
        if (base == "Web") return Words(Word::WebPage, lang).arg(window_.WebAddress());
        for (const auto& [nav, key] : kNavCaptions)
            if (base == nav) return Text(key);
    }
    // Only Key followed by a bare number matches: Key_Standard leaves "_Standard", gives 0 and
    // reaches the catalogue below. The editor's captions must hold at least k entries, as entry
    // k-1 is read.
    if (const int k = Index(name, "Key"); k > 0) {
        return Words(Word::ButtonNamed, lang)
            .arg(k)
            .arg(Q(window_.KeyPage().Editor().Captions()[static_cast<std::size_t>(k - 1)]));
    }
    for (const keys::CatalogueEntry& e : keys::Catalogue())
        if (name == Q(e.item)) return Q(window_.PageContext().Texts().Text(e.nameKey));
    for (const auto& [item, key] : kCategoryCaptions)
        if (name == item) return Text(key);
    for (const auto& [control, key] : kButtonCaptions)
        if (name == control) return Text(key);
    // Each start button reads as stop while its own recording runs: Btn_Start for the main
    // recording, Btn_InsertStart for the insert one.
    if (name == "Btn_Start" || name == "Btn_InsertStart") {
        const macros::RecordingKind running = window_.MacroPage().Running();
        const bool stop = running == (name == "Btn_Start" ? macros::RecordingKind::kMain
                                                          : macros::RecordingKind::kInsert);
        return Text(stop ? "Str401" : "Str400");
    }
    if (name == "Btn_OK") return Text(window_.MacroPage().Page().KeyOption() ? "Str421" : "Str420");
    if (const int n = Index(name, "lbl_DPI", "Col"); n > 0) {
        return Words(Word::ColourOf, lang).arg(level.arg(n), Hex(W(QString("cs_DPI%1Col").arg(n))));
    }
    if (const int n = Index(name, "lbl_DPI"); n > 0) return level.arg(n);
    if (const int n = Index(name, "Img_DPI"); n > 0)
        return Words(Word::DpiCurrent, lang).arg(level.arg(n));
    // Report rates double from 125: lbl_Rep1 gives 125, lbl_Rep3 gives 125 << 2 = 500 and lbl_Rep4
    // gives 1000.
    if (const int k = Index(name, "lbl_Rep"); k > 0)
        return Words(Word::ReportRate, lang).arg(125 << (k - 1));
    if (name == "lbl_Off") return Words(Word::LightingOff, lang);
    if (const int m = Index(name, "lbl_LED"); m > 0) return Words(Word::LightingMode, lang).arg(m);
    if (const int c = Index(name, "lbl_Col"); c > 0)
        return Words(Word::LightColour, lang).arg(c).arg(Hex(W("cs_Col" + C(c))));
    // Fire button f is named by the text Str23<f>, so Str231 to Str233.
    if (const int f = Index(name, "lbl_Fire", "Continue"); f > 0)
        return Words(Word::FireContinue, lang).arg(Text("Str23" + std::to_string(f)));
    // The page groups, option groups and menus.
    if (const int n = Index(name, "gbPage"); n > 0) {
        // The page group is named as the tab of the page it shows; the key page shows three.
        Page shown = window_.State().currentPage;
        // When group n does not show the current page, the first page in AllPages that belongs to
        // n is used, and the group takes that page's tab name for copy n through a recursive call.
        if (n != PageGroupOf(shown)) {
            for (const Page p : AllPages()) {
                if (PageGroupOf(p) == n) {
                    shown = p;
                    break;
                }
            }
        }
        return NameOf(W(QString("Btn_%1_%2").arg(Q(PageButtonName(shown))).arg(n)));
    }
    if (name == "Gb_Delay") return Words(Word::Recording, lang);
    if (name == "Gb_Insert") return Text("Str409");
    // The function menu is named after the selected key; with no key selected it has no name.
    if (name == "Pnl_Main") {
        const int k = window_.KeyPage().Editor().SelectedKey();
        return k > 0 ? Words(Word::ButtonFunctions, lang).arg(k) : QString();
    }
    // A submenu takes the name of the category item that opens it.
    if (name.startsWith("Pnl_")) return NameOf(ParentItemOf(w));
    return {};
}

QString FocusKeys::DescriptionOf(const QWidget* w) const {
    // A bar the desktop cannot change says why on its steps.
    if (auto* strip = dynamic_cast<const StripProxy*>(w))
        return strip->StepWidgets().front()->toolTip();
    return {};
}

void FocusKeys::accessibilityActiveChanged(bool active) {
    // Names are refreshed as soon as a client starts listening, because parts of RefreshNames only
    // run while one is.
    listening_ = active;
    if (active) RefreshNames();
}

// Sets the names Qt widgets hold themselves (edits, lists, the drop-down list and the dialogs'
// edit fields) in the current language, then sends a NameChanged event for each control with a
// role, since their names may have changed with the texts.
void FocusKeys::RefreshNames() {
    const int lang = Language();
    if (!strips_.empty()) Strips();  // the bars lie where the language's layout put them
    // Controls of pages not built yet are named when they are.
    const auto set = [this](const QString& control, const QString& name) {
        if (QWidget* w = window_.BuiltControl(control)) w->setAccessibleName(name);
    };
    for (int f = 1; f <= 3; ++f) {
        // The text Str23<f> goes into the names of both the repeat field and the delay field of
        // fire f.
        const QString fire = Text("Str23" + std::to_string(f));
        set("Edt_Repeat" + C(f), Words(Word::FireRepeat, lang).arg(fire));
        set("Edt_DelayTime" + C(f), Words(Word::FireDelay, lang).arg(fire));
    }
    // Both delay fields carry the unit text in brackets after their own text.
    const QString ms = Text("Str418");
    set("Edt_Delay", QString("%1 (%2)").arg(Text("Str415"), ms));
    set("Edt_InsertDelay", QString("%1 (%2)").arg(Text("Str417"), ms));
    set("LB_MacroName", Words(Word::MacroList, lang));
    set("LB_macro", Words(Word::MacroEvents, lang));
    set("LB_Name", Text("Str206"));
    set("CB_Insert", Text("Str409"));
    // The drop-down list's own list of choices, made when first asked for: only for a listener.
    auto* insert = qobject_cast<QComboBox*>(window_.BuiltControl("CB_Insert"));
    if (insert && (listening_ || QAccessible::isActive()))
        insert->view()->setAccessibleName(Text("Str409"));
    // Either dialog may not exist yet; eventFilter calls RefreshNames again when a dialog is first
    // shown.
    for (KeyDialog* dialog : {static_cast<KeyDialog*>(window_.KeyPage().CombinationDialog()),
                              static_cast<KeyDialog*>(window_.MacroPage().NameDialog())}) {
        if (!dialog) continue;
        const bool combination = dialog->objectName() == "TForm2";
        QWidget* edit = dialog->Control(combination ? "Edt_Assembly" : "Edt_MacroName");
        edit->setAccessibleName(Text(combination ? "Str500" : "Str510"));
        if (combination) edit->setAccessibleDescription(Words(Word::CombinationHelp, lang));
    }
    // Only controls with a role get the event, but every child of the window is walked to find
    // them.
    if (QAccessible::isActive()) {
        for (QWidget* w : window_.findChildren<QWidget*>())
            if (RoleOf(w) != ControlRole::None) Notify(w, QAccessible::NameChanged);
    }
}

// ---- reading order --------------------------------------------------------------------------

std::vector<QWidget*> FocusKeys::PageContent(int group) {
    // Lists the controls of page group 1..5 in reading order, usable or not; names W() cannot find
    // are left out, and any other group gives an empty list. Strips() runs first so the bar
    // proxies exist and lie over their steps.
    std::vector<QWidget*> out;
    const auto add = [this, &out](const QString& name) {
        if (QWidget* w = W(name)) out.push_back(w);
    };
    Strips();
    switch (group) {
        case 1: {
            for (int k = 1; k <= keys::kButtonCount; ++k) add("Key" + C(k));
            // As the layout puts them: row by row, left to right.
            std::stable_sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
                // Keys whose tops differ by at most 12 pixels form one row and are read left to
                // right: tops 100 and 108 are one row, so x decides, while tops 100 and 130 are
                // not.
                if (std::abs(a->y() - b->y()) > kRowTolerance) return a->y() < b->y();
                return a->x() < b->x();
            });
            break;
        }
        case 2:
            // For each DPI level in turn: its on/off label, its select picture, its bar, then its
            // colour button.
            for (int n = 1; n <= 8; ++n) {
                add("lbl_DPI" + C(n));
                add("Img_DPI" + C(n));
                add("Strip_DPI" + C(n));
                add(QString("lbl_DPI%1Col").arg(n));
            }
            for (const char* name : kAdvancedTail) add(name);
            break;
        case 3:
            for (const char* name : kBreathingContent) add(name);
            break;
        case 4:
            for (const char* name : kMacroContent) add(name);
            break;
        case 5:
            for (const char* name : kUpdateContent) add(name);
            break;
        default:
            break;
    }
    return out;
}

std::vector<QWidget*> FocusKeys::TabOrder() {
    // The group is the highest-numbered visible gbPage; with none visible the order is empty and
    // Tab does nothing.
    int group = 0;
    for (int n = 1; n <= kPageCopies; ++n) {
        const QWidget* page = window_.BuiltControl("gbPage" + C(n));
        if (page && page->isVisible()) group = n;
    }
    if (group == 0) return {};
    // The page's content is one block where its page picture lies; the navigation buttons
    // around it are read row by row.
    struct Entry {
        QRect at;
        std::vector<QWidget*> widgets;
    };
    std::vector<Entry> entries;
    Entry content;
    for (QWidget* w : PageContent(group)) {
        if (!Usable(w)) continue;
        content.widgets.push_back(w);
        // The block's position starts as the union of the usable content's rectangles in window
        // coordinates.
        content.at |= QRect(w->mapTo(&window_, QPoint(0, 0)), w->size());
    }
    // When Img_P<group> is in sight, the block takes the picture's rectangle instead, so the
    // content is read where the page picture lies among the navigation buttons.
    if (const QWidget* picture = W("Img_P" + C(group)); picture && InSight(picture))
        content.at = QRect(picture->mapTo(&window_, QPoint(0, 0)), picture->size());
    if (!content.widgets.empty()) entries.push_back(content);
    for (std::string_view nav : kNavButtons) {
        QWidget* w = W(QString("Btn_%1_%2").arg(Q(nav)).arg(group));
        // Each usable navigation button of this group's copy is an entry of its own.
        if (Usable(w)) entries.push_back({QRect(w->mapTo(&window_, QPoint(0, 0)), w->size()), {w}});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.at.top() < b.at.top(); });
    // Rows: entries whose tops lie close, then left to right within each.
    for (std::size_t start = 0; start < entries.size();) {
        std::size_t end = start + 1;
        // A row gathers every entry within 12 pixels of the row's first top: tops 40, 48 and 52
        // form one row, while 60 starts the next.
        while (end < entries.size() &&
               entries[end].at.top() - entries[start].at.top() <= kRowTolerance)
            ++end;
        std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(start),
                         entries.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Entry& a, const Entry& b) { return a.at.left() < b.at.left(); });
        start = end;
    }
    std::vector<QWidget*> order;
    // The content block's controls stay together, in their PageContent order, wherever the block
    // lands.
    for (const Entry& e : entries) order.insert(order.end(), e.widgets.begin(), e.widgets.end());
    return order;
}

// Wraps around at both ends. When the focus is on nothing in the order (a menu, a dialog or a
// hidden control), Tab goes to the first entry and Shift+Tab to the last.
void FocusKeys::MoveFocus(bool forward) {
    const std::vector<QWidget*> order = TabOrder();
    if (order.empty()) return;
    const auto at = std::find(order.begin(), order.end(), QApplication::focusWidget());
    std::size_t next = 0;
    if (at == order.end()) {
        next = forward ? 0 : order.size() - 1;
    } else {
        const auto i = static_cast<std::size_t>(at - order.begin());
        // Adding the size before subtracting keeps the unsigned index above zero: with 5 entries,
        // back from 0 gives (0+5-1)%5 = 4.
        next = forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
    }
    order[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// ---- using the controls ---------------------------------------------------------------------

bool FocusKeys::Activate(QWidget* w) {
    // Returns false, doing nothing, for controls without a role, for bars, which change through
    // SetValue, and for controls that are not usable.
    const ControlRole role = RoleOf(w);
    if (role == ControlRole::None || role == ControlRole::Slider || !Usable(w)) return false;
    // Controls inside a key dialog go to that dialog's own click handler.
    if (KeyDialog* dialog = DialogOf(w)) {
        dialog->LabelClick(w);
        return true;
    }
    if (role == ControlRole::Category) {
        // As pointing at it: its submenu opens.
        FocusItem(w);
        return true;
    }
    const QString name = w->objectName();
    // Name and group are read before the click, which may hide this page group and show another.
    const int group = GroupOf(w);
    window_.LabelClick(w);
    // The event follows the click, so a client reading the state gets the new one.
    NotifyState(w, role);
    AfterActivation(name, group);
    return true;
}

// Moves the focus where the click left things: from a key caption into its open function menu,
// from an assignment back to the key caption, and from a navigation button now hidden to the same
// command's copy in the newly shown group.
void FocusKeys::AfterActivation(const QString& name, int group) {
    const ControlRole role = Roles().value(name, ControlRole::None);
    if (role == ControlRole::KeyButton) {
        // Pnl_Main must exist; the first usable item gets the focus only when the menu opened.
        if (QWidget* menu = W("Pnl_Main"); menu->isVisible()) FocusItem(FirstItemOf(menu));
        return;
    }
    if (role == ControlRole::MenuItem) {
        // An assignment closed the menus; the dialogs take the focus themselves.
        highlighted_ = nullptr;
        if (!W("Pnl_Main")->isVisible()) FocusCaption();
        return;
    }
    // A page switch shows another page group with its own copy of the navigation bar.
    QWidget* used = W(name);
    // The focus stays put when the used control is still visible or lies outside the page groups.
    if (group == 0 || (used && used->isVisible())) return;
    for (int n = 1; n <= kPageCopies; ++n) {
        // Replaces the last character, the copy number, so Btn_Adv_1 tries Btn_Adv_1 up to
        // Btn_Adv_<kPageCopies> in turn and focuses the first usable one.
        QWidget* copy = W(name.left(name.size() - 1) + C(n));
        if (copy && Usable(copy)) {
            copy->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Steps are numbered from 1: step 3 clicks the third step picture, as a pointer click would. A
// step outside 1..Steps, a disabled step or a bar that is not usable refuses and gives false.
bool FocusKeys::SetValue(QWidget* bar, int step) {
    auto* strip = dynamic_cast<StripProxy*>(bar);
    if (!strip || !Usable(bar) || step < 1 || step > Steps(bar)) return false;
    QWidget* target = strip->StepWidgets()[static_cast<std::size_t>(step - 1)];
    if (!target->isEnabled()) return false;
    window_.LabelClick(target);
    NotifyValue(bar, Value(bar));
    // Sent as well, because several bars carry their value in their names.
    Notify(bar, QAccessible::NameChanged);
    return true;
}

// ---- menus ----------------------------------------------------------------------------------

QWidget* FocusKeys::FirstItemOf(QWidget* menu) {
    // The first usable item of the panel in Menus() order; null for a null menu, an unknown panel,
    // or a panel with no usable item.
    if (!menu) return nullptr;
    for (const MenuDesign& design : Menus()) {
        if (Q(design.panel) != menu->objectName()) continue;
        for (std::string_view item : design.items) {
            QWidget* w = W(Q(item));
            if (Usable(w)) return w;
        }
    }
    return nullptr;
}

QWidget* FocusKeys::SubmenuOf(const QWidget* category) const {
    // An empty submenu name from the editor means the category has none, and gives null.
    const std::string_view submenu =
        window_.KeyPage().Editor().SubmenuOf(category->objectName().toStdString());
    return submenu.empty() ? nullptr : W(Q(submenu));
}

QWidget* FocusKeys::ParentItemOf(const QWidget* submenu) const {
    // The reverse of SubmenuOf: the category item whose submenu has this panel's name, or null.
    for (const keys::MenuCategory& c : keys::MenuCategories())
        if (Q(c.submenu) == submenu->objectName()) return W(Q(c.item));
    return nullptr;
}

void FocusKeys::FocusItem(QWidget* item) {
    if (!item) return;
    // The keyboard points as the pointer does: the item lights and a category opens its menu.
    if (highlighted_ && highlighted_ != item) window_.LabelLeave(highlighted_);
    highlighted_ = item;
    window_.LabelEnter(item);
    item->setFocus(Qt::OtherFocusReason);
}

void FocusKeys::CloseMenus() {
    // The lit item is unlit before the window hides every menu.
    if (highlighted_) window_.LabelLeave(highlighted_);
    highlighted_ = nullptr;
    window_.HideAllMenu();
}

void FocusKeys::FocusCaption() {
    // Back to the caption of the selected key, only when a key is selected and its caption is
    // usable.
    const int k = window_.KeyPage().Editor().SelectedKey();
    if (QWidget* caption = W("Key" + C(k)); k > 0 && caption && Usable(caption))
        caption->setFocus(Qt::OtherFocusReason);
}

bool FocusKeys::MenuKey(QWidget* item, QKeyEvent* key) {
    // Handles keys on a menu item; it returns true for every key it takes, even ones that do
    // nothing here (Right on a plain item), and false for other keys, which go on to the widget.
    QWidget* panel = item->parentWidget();
    std::vector<QWidget*> items;
    for (const MenuDesign& design : Menus()) {
        if (Q(design.panel) != panel->objectName()) continue;
        for (std::string_view name : design.items)
            if (QWidget* w = W(Q(name)); Usable(w)) items.push_back(w);
    }
    const auto at = std::find(items.begin(), items.end(), item);
    // An item missing from the usable list counts as the first, so Down from it goes to the
    // second.
    const std::size_t i = at == items.end() ? 0 : static_cast<std::size_t>(at - items.begin());
    const bool category = RoleOf(item) == ControlRole::Category;
    const int k = key->key();
    // A panel with no usable item takes the key and does nothing.
    if (items.empty()) return true;
    if (k == Qt::Key_Down || k == Qt::Key_Up) {
        // Up adds size-1 modulo the size: with 4 items, Up from 0 goes to 3 and Down from 3 goes
        // to 0.
        FocusItem(items[(i + (k == Qt::Key_Down ? 1 : items.size() - 1)) % items.size()]);
    } else if (k == Qt::Key_Home || k == Qt::Key_End) {
        FocusItem(k == Qt::Key_Home ? items.front() : items.back());
    } else if (k == Qt::Key_Right || (category && item->objectName() != "Key_Macro" &&
                                      (IsEnter(k) || k == Qt::Key_Space))) {
        if (!category) return true;
        QWidget* submenu = SubmenuOf(item);
        // Pointing at a closed category opens its submenu first; if the submenu is still not
        // visible, the key is taken and nothing more happens.
        if (submenu && !submenu->isVisible()) FocusItem(item);
        if (!submenu || !submenu->isVisible()) return true;
        // A submenu that is a list widget (the macro list) gets its first row made current when
        // none is, and takes the focus itself.
        if (auto* list = qobject_cast<QListWidget*>(submenu)) {
            if (list->currentRow() < 0) list->setCurrentRow(0);
            list->setFocus(Qt::OtherFocusReason);
        } else {
            FocusItem(FirstItemOf(submenu));
        }
    } else if (k == Qt::Key_Left || k == Qt::Key_Escape) {
        // In the top menu, Left does nothing; Escape closes every menu and returns to the key
        // caption.
        if (panel->objectName() == "Pnl_Main") {
            if (k == Qt::Key_Escape) {
                CloseMenus();
                FocusCaption();
            }
            return true;
        }
        // In a submenu, both keys go back to the item that opened it, and Escape also hides the
        // submenu.
        FocusItem(ParentItemOf(panel));
        if (k == Qt::Key_Escape) panel->hide();
    } else if (IsEnter(k) || k == Qt::Key_Space) {
        const QString name = item->objectName();
        // The name was read before the click, which may close the menus.
        window_.LabelClick(item);
        AfterActivation(name, 0);
    } else {
        return false;
    }
    return true;
}

bool FocusKeys::MacroMenuKey(QWidget* list, QKeyEvent* key) {
    // Enter or Space assigns the current row's macro through the key page and returns to the key
    // caption; with no current row the key is taken but does nothing.
    const int k = key->key();
    if (IsEnter(k) || k == Qt::Key_Space) {
        const int row = qobject_cast<QListWidget*>(list)->currentRow();
        if (row < 0) return true;
        highlighted_ = nullptr;
        window_.KeyPage().LB_NameClick(row);
        FocusCaption();
        return true;
    }
    if (k == Qt::Key_Left || k == Qt::Key_Escape) {
        // Left and Escape go back to the category that opened the list, and Escape also hides the
        // list.
        FocusItem(ParentItemOf(list));
        if (k == Qt::Key_Escape) list->hide();
        return true;
    }
    return false;  // the list's own keys move along it
}

bool FocusKeys::BarKey(QWidget* bar, QKeyEvent* key) {
    // Left/Down and Right/Up move one step, Home and End go to the ends, and the target is clamped
    // to 1..Steps: Right on a full 10-step bar stays at 10. A bar with no step lit (value 0) goes
    // to 1 even on Left, as -1 clamps to 1.
    const int value = Value(bar);
    int to = value;
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            to = value - 1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            to = value + 1;
            break;
        case Qt::Key_Home:
            to = 1;
            break;
        case Qt::Key_End:
            to = Steps(bar);
            break;
        default:
            return false;
    }
    to = std::clamp(to, 1, Steps(bar));
    if (to != value) SetValue(bar, to);
    // Handled keys are taken even when the value does not change.
    return true;
}

// ---- keys -----------------------------------------------------------------------------------

bool FocusKeys::MainKey(QWidget* focus, QKeyEvent* key) {
    // Routes a key of the main window by the focused control; true means the key was used and must
    // not reach the widget.
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers();
    const ControlRole role = RoleOf(focus);
    const bool inMenu = role == ControlRole::MenuItem || role == ControlRole::Category ||
                        (focus && focus == W("LB_Name"));
    // Tab without Ctrl or Alt is always taken: in a menu it closes the menus and returns to the
    // key caption, elsewhere it moves along TabOrder. Backtab, or Tab with Shift held, moves
    // backward.
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (inMenu) {
            CloseMenus();
            FocusCaption();
        } else {
            MoveFocus(k == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        }
        return true;
    }
    // Ctrl and Alt combinations are left to the widgets; with no focus widget, only Tab is
    // handled.
    if (!focus || (mods & (Qt::ControlModifier | Qt::AltModifier))) return false;
    if (focus == W("LB_Name")) return MacroMenuKey(focus, key);
    if (inMenu) return MenuKey(focus, key);
    if (role == ControlRole::Slider) return BarKey(focus, key);
    // Enter or Space on any control with a role activates it, and the key counts as used even when
    // Activate refuses.
    if (role != ControlRole::None && (IsEnter(k) || k == Qt::Key_Space)) {
        Activate(focus);
        return true;
    }
    return false;
}

bool FocusKeys::eventFilter(QObject* watched, QEvent* event) {
    // Sees every event of the application: presses of the mouse end keyboard mode and hide the
    // mark, the first showing of a key dialog refreshes the names, key presses go on below, and
    // everything else passes untouched.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (keyboard_) {
                keyboard_ = false;
                if (mark_) mark_->hide();
            }
            return false;
        case QEvent::KeyPress:
            break;
        case QEvent::Show:
            // The dialogs are made at their first opening.
            if (attached_ && watched->isWidgetType() &&
                DialogOf(static_cast<QWidget*>(watched)) == watched)
                RefreshNames();
            return false;
        default:
            return false;
    }
    if (!attached_ || !watched->isWidgetType()) return false;
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // Once per key, where it is first delivered.
    if (focus ? receiver != focus : receiver != &window_) return false;
    const bool main = receiver->window() == &window_;
    // Keys in windows other than the main one and the key dialogs pass untouched.
    if (!main && !DialogOf(receiver)) return false;
    // A recording takes every key for the macro; Tab must not take the focus into a field.
    if (main && RecordingRuns()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Tab and Backtab are swallowed; every other key reaches the recording.
        return key == Qt::Key_Tab || key == Qt::Key_Backtab;
    }
    // Any key in the main window or a key dialog switches to keyboard mode, but only the main
    // window's keys are dispatched; a dialog's keys reach the dialog.
    keyboard_ = true;
    const bool used = main && MainKey(focus, static_cast<QKeyEvent*>(event));
    // The mark is placed after the key, which may have moved the focus.
    ShowMark();
    return used;
}

void FocusKeys::FocusChanged(QWidget* now) {
    // In keyboard mode the mark moves with the focus, whatever moved it.
    if (keyboard_) ShowMark();
    if (now && highlighted_ && now != highlighted_ && RoleOf(now) != ControlRole::MenuItem &&
        RoleOf(now) != ControlRole::Category && now != W("LB_Name")) {
        // The keyboard left the menus: its item is lit no more.
        window_.LabelLeave(highlighted_);
        highlighted_ = nullptr;
    }
}

void FocusKeys::ShowMark() {
    // The mark shows only in keyboard mode, and only on a focus widget that is not itself a window
    // and belongs to the main window or a key dialog; it is created at first need and put beside
    // its target by Follow.
    QWidget* focus = QApplication::focusWidget();
    const bool ours =
        focus && !focus->isWindow() && (focus->window() == &window_ || DialogOf(focus));
    if (!keyboard_ || !ours) {
        if (mark_) mark_->hide();
        return;
    }
    if (!mark_) mark_ = new FocusMark();
    mark_->Follow(focus);
}

}  // namespace kelv::app
