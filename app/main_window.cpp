/*
 * Builds the mouse's frameless configuration window from a design table and runs it. Page 1's
 * controls are made at once; the rows of pages 2 to 5 are kept by index and built on first use,
 * when idle, or when one of their controls is asked for. Steps that change controls go through
 * Replayed, so a page built later gets them too; Lookup confines them to the page being built.
 * Clicks and hovers reach the page views through routes_. The shared state is the device link, the
 * transfer service, the configuration image, the macro store and the shell state. The constructor
 * builds these before the views, because each view is given references to them.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <map>

#include "app/busy_form.h"
#include "app/design.h"
#include "app/focus_keys.h"
#include "app/prefetch.h"
#include "app/trace.h"
#include "app/window_util.h"
#include "config/macro_directory.h"
#include "keys/catalogue.h"
#include "keys/naming.h"
#include "resources/bundle.h"

namespace kelv::app {

namespace {

const char* const kWindowTitle = "KELV731x Gaming Mouse v1.0";

// Checked with startsWith, so every platform name that begins with "wayland" counts, not only the
// exact name.
bool Wayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

// The order is needed. The link and transfer service exist before any control. BuildControls runs
// before the context, which holds references to the image, store and texts. The file and colour
// choosers get their fallbacks before the context binds them. The pointer settings get theirs
// before the pointer page. The advanced view comes before the key page, which takes its FireAim.
// BuildRoutes follows every view, since each view registers its own routes. Startup runs last and
// switches to the start language.
TForm1::TForm1(const WindowServices& services, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), services_(services), wayland_(Wayland()) {
    if (services_.prefetch) {
        pictures_.SetPrefetch(services_.prefetch);
        services_.prefetch->WaitForFonts();
    }
    focusKeys_ = std::make_unique<FocusKeys>(*this);
    setObjectName("TForm1");
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    // The table of language 1 at first; Startup applies services_.language later through
    // LanguageSwitch.
    texts_ = res::LoadLanguageTable(1);
    link_ = std::make_unique<device::DeviceLink>(*services_.port, *services_.clock, *this, texts_);
    transfer_ = std::make_unique<config::TransferService>(*link_, *services_.clock, *this);
    transfer_->SetListener(this);
    link_->SetListener(this);
    devTimer_.setInterval(device::kDevTimerIntervalMs);
    connect(&devTimer_, &QTimer::timeout, this, [this] { DevTimerTimer(); });
    labelRun_.setInterval(200);
    connect(&labelRun_, &QTimer::timeout, this, [this] { LabelRunTimer(); });
    BuildControls();
    // A missing chooser is replaced by one owned by the window; this must come before context_,
    // which keeps a reference to the chooser.
    if (!services_.files) services_.files = &cancelledFiles_;
    if (!services_.colours) services_.colours = &cancelledColours_;
    context_ = std::make_unique<WindowContext>(image_, store_, texts_, readingDevice_, *link_,
                                               *services_.clock, *services_.prompt, appTitle_,
                                               *services_.files, *services_.colours);
    advancedView_ =
        std::make_unique<AdvancedView>(*this, *context_, *this, dpiSelected_, dpiUnselected_);
    breathingView_ = std::make_unique<BreathingView>(*this, *context_);
    keyPage_ = std::make_unique<KeyPageView>(*this, *context_, advancedView_->FireAim());
    advancedView_->FireAim().SetCaptions(&keyPage_->Editor());
    if (!services_.pointer) services_.pointer = &noPointer_;
    pointerPage_ = std::make_unique<PointerPageView>(*this, *services_.pointer, texts_);
    macroPage_ = std::make_unique<MacroPageView>(*this, *context_, keyPage_->Editor(), *transfer_);
    profileFiles_ = std::make_unique<config::ProfileFiles>(
        *context_, *transfer_,
        config::ProfileFileSteps{[this] { HideAllMenu(); }, [this] { UIToDataBuf(); }});
    updatePage_ = std::make_unique<UpdatePageView>(*this, *context_, *transfer_);
    BuildRoutes();
    if (services_.buildPagesFirst) BuildAllPages();
    Startup();
    focusKeys_->Attach();
    // Left stopped when services_.startDevTimer is false; BlockPages and UnblockPages stop and
    // start it later either way.
    if (services_.startDevTimer) devTimer_.start();
}

// The listener is cleared first, so nothing the link reports during teardown reaches a window
// being destroyed.
TForm1::~TForm1() {
    link_->SetListener(nullptr);
    delete busy_;
}

// Made at most once. It is placed from the window's current position and size, so a later move of
// the window does not move it.
void TForm1::CreateBusyPopup() {
    if (busy_) return;
    // A window of its own, but the main window's: on Wayland a transient child, not a second
    // application window.
    busy_ = new TFormLoadingUI(this);
    const Point origin = BusyPopupOrigin({x(), y()}, width(), height(), kBusyWidth, kBusyHeight);
    busy_->move(origin.x, origin.y);
}

// ---- building ------------------------------------------------------------------------------

void TForm1::BuildControls() {
    // Pages 2..5 wait: their rows are kept by page, and their controls' names know their page.
    std::map<std::string, int> groupOf;
    // A row's group is its parent row's group. A top-level "gbPageN" starts group N, and any other
    // top-level row is group 0. For example, "gbPage3" gives stoi("3") = 3, and each row whose
    // parent chain reaches it gets 3. A parent's row must come before its children for them to
    // inherit its group.
    std::vector<QWidget*> windowed;
    const std::vector<ControlDesign>& design = WindowDesign();
    for (std::size_t row = 0; row < design.size(); ++row) {
        const ControlDesign& d = design[row];
        int group = d.parent.empty() ? 0 : groupOf[d.parent];
        if (d.parent.empty() && d.name.starts_with("gbPage")) group = std::stoi(d.name.substr(6));
        groupOf[d.name] = group;
        if (group >= 2) {
            // Only the row index is kept, and names are recorded in lazyGroup_, so Control can
            // build a page when one of its controls is asked for.
            pageDesigns_[static_cast<std::size_t>(group)].push_back(row);
            lazyGroup_.insert(Q(d.name), group);
            if (d.kind == ControlKind::Image || d.kind == ControlKind::Cover ||
                d.kind == ControlKind::Caption || d.kind == ControlKind::Text)
                lazySkin_.insert(Q(d.name));
            continue;
        }
        QWidget* w = MakeControl(d);
        if (IsWindowed(d.kind)) windowed.push_back(w);
    }
    // Edit boxes, lists and panels are windows of their own: above every picture and label.
    for (QWidget* w : windowed) w->raise();
}

// The parent is the window for a top-level row, otherwise the control already made under the
// parent's name.
QWidget* TForm1::MakeControl(const ControlDesign& d) {
    QWidget* parent = d.parent.empty() ? this : controls_.value(Q(d.parent));
    QWidget* w = nullptr;
    switch (d.kind) {
        case ControlKind::Group:
            w = new GroupWidget(this, parent);
            break;
        case ControlKind::Image:
        case ControlKind::Cover:
            w = new SkinLabel(this, parent);
            break;
        case ControlKind::Caption:
        case ControlKind::Text: {
            auto* label = new SkinLabel(this, parent);
            label->setAlignment(Qt::AlignCenter);
            label->setText(Q(d.caption));
            w = label;
            break;
        }
        case ControlKind::Edit:
            w = new QLineEdit(parent);
            break;
        case ControlKind::List:
            w = new QListWidget(parent);
            break;
        case ControlKind::Combo:
            w = new QComboBox(parent);
            break;
        case ControlKind::Panel: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::Box);
            frame->setAutoFillBackground(true);
            w = frame;
            break;
        }
        case ControlKind::Shape: {
            auto* frame = new QFrame(parent);
            frame->setAutoFillBackground(true);
            w = frame;
            break;
        }
        case ControlKind::Radio:
            w = new QRadioButton(parent);
            break;
        case ControlKind::Check:
            w = new QCheckBox(parent);
            break;
        case ControlKind::Memo:
            w = new QPlainTextEdit(parent);
            break;
    }
    w->setObjectName(Q(d.name));
    w->setGeometry(d.x, d.y, d.w, d.h);
    if (!d.visible) w->setVisible(false);
    // Stored before the text colour is set, because SetTextColour finds the control by its name.
    controls_.insert(Q(d.name), w);
    if (d.textColour) SetTextColour({Q(d.name)}, QColor::fromRgb(*d.textColour));
    return w;
}

// lazyGroup_ answers 0 for an unknown name, so a name on no page, or on a page already built,
// gives nullptr instead of a build.
QWidget* TForm1::Control(const QString& name) const {
    if (QWidget* w = controls_.value(name)) return w;
    const int group = lazyGroup_.value(name);
    if (group == 0 || built_[static_cast<std::size_t>(group)]) return nullptr;
    // Asking for a control is asking for its page: values are read from controls.
    const_cast<TForm1*>(this)->BuildPage(group);
    return controls_.value(name);
}

// While BuildPage runs, scope_ is that page's group, and any control of another page reads as
// absent. Replayed steps then touch only the new page's controls. With scope_ 0 this is a plain
// lookup, and unlike Control it never builds a page.
QWidget* TForm1::Lookup(const QString& name) const {
    QWidget* w = controls_.value(name);
    if (w && scope_ != 0 && lazyGroup_.value(name) != scope_) return nullptr;
    return w;
}

// The step runs at once. It is kept only while some page of 2 to 5 is unbuilt, so that page can
// run it again for its own controls when built. Example: the 17th kept step makes replay_ hold 17
// entries, so every page is built, and BuildPage then clears the list.
void TForm1::Replayed(std::function<void()> step) {
    step();
    if (std::all_of(built_.begin() + 2, built_.end(), [](bool b) { return b; })) return;
    replay_.push_back(std::move(step));
    // A long run of language switches with pages never shown: built now, to bound what is kept.
    if (replay_.size() > 16) BuildAllPages();
}

void TForm1::BuildAllPages() {
    for (int group = 2; group <= 5; ++group) BuildPage(group);
}

// Builds one page per pass of the event loop. Each build schedules the next search, and the chain
// stops when pages 2 to 5 are all built.
void TForm1::BuildPagesWhenIdle() {
    for (int group = 2; group <= 5; ++group) {
        if (!built_[static_cast<std::size_t>(group)]) {
            QTimer::singleShot(0, this, [this, group] {
                BuildPage(group);
                BuildPagesWhenIdle();
            });
            return;
        }
    }
}

// built_ is set before any control is made, so a Control call during this build cannot start the
// same page again. The outer scope_ is restored at the end, so a build nested in another build
// gives back the caller's scope.
void TForm1::BuildPage(int group) {
    if (group < 2 || group > 5 || built_[static_cast<std::size_t>(group)]) return;
    built_[static_cast<std::size_t>(group)] = true;
    const int outer = scope_;
    scope_ = group;
    const std::vector<ControlDesign>& design = WindowDesign();
    std::vector<QWidget*> windowed;
    for (std::size_t row : pageDesigns_[static_cast<std::size_t>(group)]) {
        QWidget* w = MakeControl(design[row]);
        if (IsWindowed(design[row].kind)) windowed.push_back(w);
    }
    // Where start-up would have made it among the window's children: under the later pages and
    // the menus.
    QWidget* page = controls_.value("gbPage" + C(group));
    QWidget* above = nullptr;
    for (int later = group + 1; later <= 5 && !above; ++later)
        above = controls_.value("gbPage" + C(later));
    if (!above) above = controls_.value("Pnl_Main");
    if (above) page->stackUnder(above);
    for (QWidget* w : windowed) w->raise();
    page->setVisible(group == shownGroup_);

    InitPage(group);
    // Pictures set for this page's labels while it did not exist were recorded in pictureOf_ and
    // are shown now.
    for (auto it = pictureOf_.cbegin(); it != pictureOf_.cend(); ++it) {
        if (lazyGroup_.value(it.key()) != group) continue;
        if (auto* label = dynamic_cast<SkinLabel*>(controls_.value(it.key())))
            ShowPicture(label, it.key(), it.value().toStdString());
    }
    for (const auto& step : replay_) step();
    ApplyCaptions();
    // Follows blocked_, so a page built during a read, load or reset comes up covered like the
    // others.
    SetVisible("Disable_All_" + C(group), blocked_);
    RefreshUpdateButtons();
    switch (group) {
        case 2:
            advancedView_->Bind();
            pointerPage_->Bind();
            break;
        case 3:
            breathingView_->Bind();
            break;
        case 4:
            // Stays unset until RefreshStorageControls has seen a layout with I2C or flash macro
            // storage; until then the buttons keep their designed visibility.
            if (storageI2c_) {
                for (const char* c :
                     {"Btn_NewMacro", "Img_NewMacro", "Btn_DelMacro", "Img_DelMacro"})
                    SetVisible(c, *storageI2c_);
            }
            macroPage_->Bind();
            break;
        case 5:
            updatePage_->Bind();
            break;
        default:
            break;
    }
    focusKeys_->PageBuilt(group);
    scope_ = outer;
    if (std::all_of(built_.begin() + 2, built_.end(), [](bool b) { return b; })) replay_.clear();
}

// Called with scope_ set to the group, so these Lookups find this page's controls. The casts
// assume the design gives these names these kinds.
void TForm1::InitPage(int group) {
    if (group == 2) {
        for (int k = 1; k <= 3; ++k) {
            qobject_cast<QLineEdit*>(Lookup("Edt_Repeat" + C(k)))->setAlignment(Qt::AlignRight);
            qobject_cast<QLineEdit*>(Lookup("Edt_DelayTime" + C(k)))->setAlignment(Qt::AlignRight);
        }
    } else if (group == 4) {
        auto* insert = qobject_cast<QComboBox*>(Lookup("CB_Insert"));
        // Four items with empty texts.
        insert->addItems({"", "", "", ""});
        insert->setCurrentIndex(0);
        // The macro recorder starts with a default delay of 50 ms.
        for (const char* box : {"Edt_Delay", "Edt_InsertDelay"}) {
            auto* edit = qobject_cast<QLineEdit*>(Lookup(box));
            edit->setMaxLength(5);
            edit->setText("50");
        }
        for (const char* led :
             {"LED_DelayTime", "LED_NoDelay", "LED_InsertDelayTime", "LED_InsertNoDelay"}) {
            SetVisible(led, false);
        }
        // The language switch at start-up hides the delay group until the page is entered.
        SetVisible("Gb_Delay", false);
    }
}

// Clicks and hovers by control family. A page adds its families with its view's Register.
void TForm1::BuildRoutes() {
    // A click on a background or on page 1's picture calls ClearAP.
    const ControlRoute clearAP = ClickRoute([this](const ControlHit&) { ClearAP(); });
    for (const char* background : {"Img_Base_", "gbPage1", "Img_P1"})
        routes_.Add(background, clearAP);
    for (Page p : AllPages()) {
        routes_.Add("Btn_" + std::string(PageButtonName(p)) + "_",
                    ClickRoute([this, p](const ControlHit&) { PageSwitch(p); }));
    }
    routes_.Add("Btn_Reset_", ClickRoute([this](const ControlHit&) { Btn_Reset_0Click(); }));
    routes_.Add("Btn_Exit_", ClickRoute([this](const ControlHit&) { Btn_Exit_0Click(); }));
    routes_.Add("Btn_Web_", ClickRoute([this](const ControlHit&) { Btn_Web_0Click(); }));
    // Language buttons outside 1..kLanguageCount are ignored.
    routes_.Add("Btn_Lang", ClickRoute([this](const ControlHit& hit) {
                    if (hit.index >= 1 && hit.index <= kLanguageCount) LanguageSwitch(hit.index);
                }));
    routes_.Add("Btn_Save_", ClickRoute([this](const ControlHit&) { Btn_Save_0Click(); }));
    routes_.Add("Btn_Load_", ClickRoute([this](const ControlHit&) { Btn_Load_0Click(); }));
    keyPage_->Register(routes_);
    advancedView_->Register(routes_);
    breathingView_->Register(routes_);
    pointerPage_->Register(routes_);
    macroPage_->Register(routes_);
    updatePage_->Register(routes_);
}

// ---- start-up ------------------------------------------------------------------------------

void TForm1::Fault(const std::exception& e) {
    services_.prompt->Message(appTitle_, QString::fromUtf8(e.what()));
}

// A throw at any Step skips every later step, including the switch to the start language. The
// window then shows with what the steps before it made.
void TForm1::Startup() {
    // A fault in the build's resources is shown; the window comes up with what was built.
    try {
        Step(StartupStep::InitialState);
        state_ = ShellState{};
        // rb_Lang1 is looked up in controls_ directly, so it must be a control that BuildControls
        // makes at start-up, not one of a deferred page.
        qobject_cast<QRadioButton*>(controls_.value("rb_Lang1"))->setChecked(true);
        // The macro recorder starts with recorded delays (its boxes and marks: InitPage).
        Radio("rb_RecDelay");
        Radio("rb_InsertRecDelay");

        Step(StartupStep::Geometry);
        resize(kWindowWidth, kWindowHeight);
        // Centred where panels leave room, and never beyond its left or top edge.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect g = screen->availableGeometry();
            const Point p =
                OriginInArea(g.x(), g.y(), g.width(), g.height(), kWindowWidth, kWindowHeight);
            move(p.x, p.y);
        }
        // Filled with the key colour; on Wayland the background is made translucent instead of
        // filled.
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(kKeyColour));
        setPalette(pal);
        setAutoFillBackground(!wayland_);
        if (wayland_) setAttribute(Qt::WA_TranslucentBackground);

        Step(StartupStep::HandlesInvalid);
        link_->CloseDevice();

        Step(StartupStep::FirstPageVisible);
        ShowGroup(1);

        Step(StartupStep::LoadSkinImages);
        LoadSkinImages();

        Step(StartupStep::LoadWebLink);
        LoadWebLink();

        Step(StartupStep::ApplyLanguageLayout);
        // Language 1's layout comes first, so that MacroNameHeight and the recorded steps start
        // from it; LanguageSwitch below moves to the requested language.
        state_.currentLanguage = 1;
        ApplyLanguageLayout();

        Step(StartupStep::MacroNameRowHeight);
        // Rows of LB_MacroName follow MacroNameHeight of language 1 for the whole run.
        Replayed([this, sheet = QString("QListWidget::item{height:%1px}").arg(macroNameHeight_)] {
            if (QWidget* list = Lookup("LB_MacroName")) list->setStyleSheet(sheet);
        });

        Step(StartupStep::LoadDefaultImage);
        defaults_ = config::LoadDefaultImage();
        link_->SetDefaultImage(res::Get(config::kDefaultImageResource));

        Step(StartupStep::InitNoDevice);
        InitNoDevice();

        Step(StartupStep::PointerSettings);
        pointerPage_->Refresh();

        Step(StartupStep::ApplicationTitle);
        // Left at its previous value when the text is empty.
        if (!Tr("Title").isEmpty()) appTitle_ = Tr("Title");

        // The boxes are made with their page (InitPage).
        Step(StartupStep::RightAlignedBoxes);

        Step(StartupStep::LanguageButton);
        LanguageSwitch(services_.language);

        Step(StartupStep::Repaint);
        update();
    } catch (const std::exception& e) {
        Fault(e);
    }
}

// The window is not visible yet at start-up, so UpdateWindowMask returns at once here and
// showEvent makes the mask.
void TForm1::LoadSkinImages() {
    for (int n = 1; n <= 5; ++n) SetPicture("Img_Base_" + C(n), "L1_BackGround");
    UpdateWindowMask();
    SetPicture("Img_P1", PageBackground(Page::Main, 1));
    SetPicture("Img_P2", "L1_Back2");
    SetPicture("Img_P3", "L1_Back3");
    SetPicture("Img_P4", "L1_Back4");
    SetPictures("Img_Reset_", "BtnS_01");
    SetPictures("Img_Exit_", "BtnS_01");
    SetPictures("Img_Main_", "SetS_02");
    SetPictures("Img_Lang1_", "SetS_02");
    for (const char* b : {"Switch", "Fixed", "Adv", "Breath", "Macro", "Update", "Save", "Load",
                          "Lang2", "Lang3"}) {
        SetPictures(QString("Img_%1_").arg(b), "SetS_01");
    }
    for (int k = 1; k <= 12; ++k) SetPicture("Img_Key" + C(k), "KeyS_01");
    SetPicture("Img_LoadBIN", "KeyS_01");
    SetPicture("Img_Program", "KeyS_01");
    SetPictures("Img_Web_", "WebS_01");
    for (int k = 1; k <= 3; ++k) SetPicture(QString("Img_Fire%1Continue").arg(k), "CbS_D");
    SetPicture("Img_Spd1", "Bar1_E");
    SetPicture("Img_DbSpd1", "Bar1_E");
    SetPicture("Img_ScrSpd1", "Bar1_E");
    for (int k = 1; k <= 8; ++k) SetPicture(QString("Img_DPI%1_1").arg(k), "Bar2_E");
    SetPicture("Img_AIMDPI_1", "Bar2_E");
    for (int k = 1; k <= 8; ++k) SetPicture(QString("Img_DPI%1Col").arg(k), "Col_F");
    for (int k = 1; k <= 7; ++k) SetPicture("Img_Col" + C(k), "Col_F");
    SetPicture("Img_Fall1", "Bar1_E");
    for (const char* b :
         {"NewName", "NewMacro", "DelMacro", "Clear", "Start", "ExportOne", "Export", "ImportOne",
          "Import", "InsertStart", "Del", "Insert", "SaveMacro"}) {
        SetPicture(QString("Img_%1").arg(b), "MacroS_01");
    }
    SetPicture("Img_OK", "MacroBtnS_01");
    SetPicture("Img_Cancel", "MacroBtnS_01");
    SetPicture("Img_P5", "Update");
    for (const char* led : {"LED_RecDelay", "LED_DelayTime", "LED_NoDelay", "LED_InsertRecDelay",
                            "LED_InsertDelayTime", "LED_InsertNoDelay"}) {
        SetPicture(led, "RdS_E");
    }
}

// The address is taken only when "Web" was read. The position is applied to the five web buttons
// through Replayed, and each keeps its current top when "Web_Y" is missing. The read's error is
// thrown after what was found has been applied, and Startup catches it.
void TForm1::LoadWebLink() {
    res::LayoutRead read;
    const res::WebLink link = res::LoadWebLink(&read);
    if (read.Find("Web")) webUrl_ = Q(link.url);
    // As in the language layouts, an _X is applied at once: a bad _Y leaves the top as it was.
    if (read.Find("Web_X")) {
        Replayed(
            [this, x = link.x, y = read.Find("Web_Y") ? std::optional<int>(link.y) : std::nullopt] {
                for (int n = 1; n <= 5; ++n) {
                    const QWidget* image = Lookup("Img_Web_" + C(n));
                    if (image)
                        PlacePair("Img_Web_" + C(n), "Btn_Web_" + C(n), x, y.value_or(image->y()));
                }
            });
    }
    if (!read.Ok()) throw res::LayoutError(read.error);
}

void TForm1::UpdateWindowMask() {
    // Made for the background the window is shown with: a start in another language than the
    // first sets two backgrounds before the window appears.
    if (!isVisible()) return;
    // The window is see-through wherever the background leaves the key colour.
    const QString resource = pictureOf_.value("Img_Base_1");
    // Start-up and language switches set the same background again; its mask is the same.
    if (resource.isEmpty() || resource == maskOf_) return;
    // From the decoded picture, which its first paint then takes from the cache; outside the
    // picture the window is see-through as well.
    const QImage& image = pictures_.Image(resource.toStdString());
    // The key colour's alpha byte is masked off, so only its red, green and blue are matched.
    const auto shape =
        ShapeOfPicture(image.constBits(), image.width(), image.height(),
                       static_cast<std::size_t>(image.bytesPerLine()), kKeyColour & 0xFFFFFF);
    QList<QRect> rects;
    rects.reserve(static_cast<qsizetype>(shape.size()));
    for (const ShapeRect& r : shape) rects.append(QRect(r.x, r.y, r.width, r.height));
    QRegion region;
    region.setRects(rects.constData(), static_cast<int>(rects.size()));
    setMask(region);
    // Remembered, so a later call with the same background returns before decoding again.
    maskOf_ = resource;
}

// ---- pages ---------------------------------------------------------------------------------

void TForm1::ShowGroup(int group) {
    // Set before BuildPage, which shows a newly built page only when it is the shown group.
    shownGroup_ = group;
    BuildPage(group);
    for (int n = 1; n <= 5; ++n) {
        if (QWidget* page = controls_.value("gbPage" + C(n))) page->setVisible(n == group);
    }
}

// The group of the current page is shown. The Macro page also gets its panels shown again.
void TForm1::RefreshAPPage() {
    // The Update page of a mouse that left, or of another kind than this one, is not shown again.
    if (state_.deviceLostView || (state_.currentPage == Page::Update && !UpdateOffered())) {
        ShowGroup(1);
        return;
    }
    ShowGroup(PageGroupOf(state_.currentPage));
    if (state_.currentPage == Page::Macro) macroPage_->ShowPanels();
}

// Every page button gets its normal picture, and the device-lost view ends.
void TForm1::ButtonTypeB_1IconInit() {
    for (Page p : AllPages()) SetPictures(QString("Img_%1_").arg(Q(PageButtonName(p))), "SetS_01");
    state_.deviceLostView = false;
}

void TForm1::SetPageSelected(Page page) {
    SetPictures(QString("Img_%1_").arg(Q(PageButtonName(page))), "SetS_02");
}

// Page 1 is shown with the Main button marked, whatever page was current.
void TForm1::RefreshErrorAP() {
    state_.deviceLostView = true;
    ShowGroup(1);
    for (Page p : AllPages()) {
        SetPictures(QString("Img_%1_").arg(Q(PageButtonName(p))),
                    p == Page::Main ? "SetS_02" : "SetS_01");
    }
}

void TForm1::BlockAllPages() {
    // Remembered so that pages built later come up covered as well.
    blocked_ = true;
    for (int n = 1; n <= 5; ++n) {
        SetVisible("Disable_All_" + C(n), true);
    }
}

void TForm1::UnblockAllPages() {
    blocked_ = false;
    for (int n = 1; n <= 5; ++n) SetVisible("Disable_All_" + C(n), false);
}

// One name per key slot of the profile. Each name is resolved with the window's texts, the
// fire-key ids and the store's macro directory.
std::vector<std::string> TForm1::ProfileKeyNames(int profile) const {
    const auto directory = config::MacroDirectoryOf(store_);
    const keys::NamingContext context{texts_, image_.PageParameter()[config::param::kFireKeyIds],
                                      directory.get()};
    std::vector<std::string> names;
    for (int k = 0; k < config::kKeySlotCount; ++k) {
        names.push_back(keys::NameOfCode(image_.ProfileCode(profile, k), context).name);
    }
    return names;
}

// The gate for the page's profile is tested only with a mouse connected and outside the
// device-lost view. Otherwise gate stays true, and DecidePageSwitch decides from the connection
// and the view alone.
void TForm1::PageSwitch(Page page) {
    const bool connected = link_->Connected();
    bool gate = true;
    if (connected && !state_.deviceLostView) {
        if (const auto profile = GateProfile(page)) {
            const std::vector<std::string> names = ProfileKeyNames(*profile);
            gate = GatePasses(page, names, texts_.Text(GateTextKey(page)));
        }
    }
    switch (DecidePageSwitch(connected, state_.deviceLostView, gate)) {
        case SwitchVerdict::NoDevice:
            services_.prompt->Message(appTitle_, Tr("Str022"));
            return;
        case SwitchVerdict::Ignored:
            return;
        case SwitchVerdict::GateRefused:
            services_.prompt->Message(appTitle_, Tr(GateMessageKey(page)));
            return;
        case SwitchVerdict::Proceed:
            break;
    }
    // Even a permitted switch to Update stops here unless the mouse offers it.
    if (page == Page::Update && !UpdateOffered()) {
        services_.prompt->Message(appTitle_, Tr("Str444"));
        return;
    }
    HideAllMenu();
    ButtonTypeB_1IconInit();
    state_.currentPage = page;
    const auto profile = ProfileOfPage(page);
    if (WritesProfileByte(page, readingDevice_)) {
        // Pumps events: the mouse may be gone when it returns.
        context_->Pieces().WriteParameterPiece(config::param::kActiveProfile,
                                               static_cast<std::uint8_t>(*profile), 0, 0, 1);
    }
    ShowGroup(PageGroupOf(page));
    // The connection is read again, since the profile write above may have lost the mouse.
    SetVisible("Disable", DisableShown(page, link_->Connected()));
    if (profile) {
        // Main offers the keyboard-mode switch function, Switch does not; Fixed leaves it.
        if (page != Page::Fixed && link_->Connected())
            keyPage_->SetProfileKeyAllowed(page == Page::Main);
        keyPage_->ShowProfile(*profile + 1);
        image_.PageParameter()[config::param::kActiveProfile] = static_cast<std::uint8_t>(*profile);
        advancedView_->RefreshAIMKey();
    } else {
        keyPage_->LeaveProfiles();
    }
    if (page == Page::Macro) {
        macroPage_->ShowPanels();
    } else if (page == Page::Update) {
        updatePage_->Opened();
    }
    SetPageSelected(page);
    TraceRects(controls_.value("gbPage" + C(PageGroupOf(page))));
    // The Update page keeps its own picture. A failed picture load is shown as a fault after the
    // switch has otherwise finished.
    if (page != Page::Update) {
        try {
            SetPicture("Img_P" + C(PageGroupOf(page)),
                       PageBackground(page, state_.currentLanguage));
        } catch (const std::exception& e) {
            Fault(e);
        }
    }
}

// ---- configuration -------------------------------------------------------------------------

void TForm1::Radio(const QString& name) {
    if (auto* rb = qobject_cast<QRadioButton*>(controls_.value(name))) rb->setChecked(true);
}

// Stores of any kind other than I2C or flash keep the store as it was, before the default macros
// are loaded into it.
void TForm1::InitNoDevice() {
    config::ApplyDefaults(image_, defaults_);
    image_.DeviceFromDefaults();
    if (defaults_.storage == config::StorageKind::I2C) {
        store_ = macros::MacroStore(macros::MacroLayout::kPacked, macros::kPackedBaseI2C);
    } else if (defaults_.storage == config::StorageKind::Flash) {
        store_ = macros::MacroStore(macros::MacroLayout::kPaged);
    }
    config::LoadMacroData(store_, defaults_.macros);
    RefreshMacroLists();
    DataBufToUI();
}

void TForm1::RefreshMacroLists() {
    macroPage_->Reload();
}

void TForm1::DataBufToUI() {
    image_.LoadPagesFromDevice();
    RefreshUI();
}

void TForm1::RefreshUI() {
    // DPI levels, values and current level, and the report rate; the LED type and mode, fall
    // time and lighting colours; the fire keys and the AIM key.
    advancedView_->Refresh();
    breathingView_->Refresh();
    advancedView_->RefreshFireAndAim();
    const config::ParameterSection& p = image_.PageParameter();
    // The active profile selects its page and fills the key captions.
    const int active = std::min<int>(config::ActiveProfile(p), 2);
    const Page page = PageOfProfile(active);
    state_.currentPage = page;
    for (Page other : AllPages()) {
        SetPictures(QString("Img_%1_").arg(Q(PageButtonName(other))),
                    other == page ? "SetS_02" : "SetS_01");
    }
    // Img_P1 gets the active profile page's background, in the current language.
    SetPicture("Img_P1", PageBackground(page, state_.currentLanguage));
    keyPage_->ShowProfile(active + 1);
}

void TForm1::UIToDataBuf() {
    // The controllers hold what the pages show; the active profile is the page last shown among
    // Main, Switch and Fixed.
    config::ParameterSection& p = image_.PageParameter();
    advancedView_->Page().WriteBack(p);
    breathingView_->Page().WriteBack(p);
    // Only a page with a profile changes the stored active profile; after Advanced or Macro it
    // stays as it was.
    if (const auto profile = ProfileOfPage(state_.currentPage))
        config::SetActiveProfile(p, static_cast<std::uint8_t>(*profile));
}

void TForm1::Btn_Read() {
    if (readingDevice_) return;  // a pumped event must not start a second read inside this one
    readingDevice_ = true;
    transfer_->ReadAll(image_, store_);
    readingDevice_ = false;
    for (int k = 1; k <= keys::kButtonCount; ++k) TraceRects(controls_.value("Key" + C(k)));
    Trace("read-done");
}

// The presence timer stops for the whole operation. The failed-report count is cleared, so
// UnblockPages counts only this operation's refusals.
void TForm1::BlockPages() {
    HideAllMenu();
    devTimer_.stop();
    BlockAllPages();
    link_->ForgetFailedReports();
}

void TForm1::UnblockPages() {
    UnblockAllPages();
    devTimer_.start();
    // A reset, load or save the mouse refused in part is said as a refused piece write is; a
    // read that failed has its own outcome.
    if (!readingDevice_ && link_->FailedReports() > 0) context_->NoticeRefusal();
}

// Offered only when the defaults use flash, a mouse is connected, the device-lost view is off and
// the connected layout stores macros in flash.
bool TForm1::UpdateOffered() const {
    return defaults_.storage == config::StorageKind::Flash && link_->Connected() &&
           !state_.deviceLostView && device::IsFlashMacroStorage(link_->CurrentLayout());
}

void TForm1::RefreshUpdateButtons() {
    // updateLaidOut_ must also be set, so the buttons stay hidden until they have a position.
    const bool shown = updateLaidOut_ && UpdateOffered();
    for (int n = 1; n <= 5; ++n) {
        SetVisible("Btn_Update_" + C(n), shown);
        SetVisible("Img_Update_" + C(n), shown);
    }
}

// storageI2c_ is updated only for a layout with I2C or flash macro storage; other layouts leave it
// and the buttons as they were. The profile page is switched to again, so its profile is written
// and shown for the new mouse.
void TForm1::RefreshStorageControls() {
    const device::Layout layout = link_->CurrentLayout();
    const bool i2c = device::IsI2cMacroStorage(layout);
    const bool flash = device::IsFlashMacroStorage(layout);
    if (i2c || flash) {
        storageI2c_ = i2c;
        for (const char* c : {"Btn_NewMacro", "Img_NewMacro", "Btn_DelMacro", "Img_DelMacro"}) {
            SetVisible(c, i2c);
        }
    }
    ShowGroup(1);
    state_.deviceLostView = false;
    RefreshUpdateButtons();
    if (const auto profile = ProfileOfPage(state_.currentPage)) PageSwitch(PageOfProfile(*profile));
    PumpMessages();
}

void TForm1::Btn_Reset_0Click() {
    // The pressed picture is set before the connection check, so it shows even when no mouse
    // answers.
    SetPictures("Img_Reset_", "BtnS_03");
    if (!link_->Connected()) {
        services_.prompt->Message(appTitle_, Tr("Str022"));
        return;
    }
    DefaultParameter();
}

void TForm1::DefaultParameter() {
    HideAllMenu();
    defaults_ = config::LoadDefaultImage();
    // Lookup answers nullptr for a page not built yet, so only built editors are cleared.
    if (device::IsFlashMacroStorage(link_->CurrentLayout())) {
        // A page not built yet shows the reloaded store when it is.
        if (auto* events = qobject_cast<QListWidget*>(Lookup("LB_macro"))) events->clear();
        if (auto* script = qobject_cast<QPlainTextEdit*>(Lookup("mmo_macro"))) script->clear();
        if (auto* hex = qobject_cast<QPlainTextEdit*>(Lookup("mmo_wrscript"))) hex->clear();
    }
    transfer_->ResetToDefaults(image_, store_, defaults_);
    // The defaults hold profile 0: their page is shown (with the device-lost view left, unless
    // the mouse was lost on the way).
    if (link_->Connected()) state_.deviceLostView = false;
    RefreshAPPage();
}

void TForm1::Btn_Save_0Click() {
    SetPictures("Img_Save_", "SetS_02");
    profileFiles_->Save();
}

void TForm1::Btn_Load_0Click() {
    SetPictures("Img_Load_", "SetS_02");
    // The loaded profile's page is current now: show its group wherever the load started.
    if (profileFiles_->Load() == config::FileOutcome::Done) RefreshAPPage();
}

// ---- device link ---------------------------------------------------------------------------

void TForm1::DevTimerTimer() {
    link_->DevTimerTimer();
}

// Ignored once closing has begun. The lists are cleared through Lookup, so unbuilt pages are left
// alone.
void TForm1::DeviceLost() {
    if (closing_) return;
    SetVisible("Disable", true);
    HideAllMenu();
    labelRun_.stop();
    PumpMessages();
    RefreshErrorAP();
    for (const char* list : {"LB_MacroName", "LB_Name", "LB_macro"}) {
        if (auto* l = qobject_cast<QListWidget*>(Lookup(list))) l->clear();
    }
    macroPage_->Clear();
    RefreshUpdateButtons();
    advancedView_->ForgetMouse();
    breathingView_->ForgetMouse();
    Trace("device-lost");
}

bool TForm1::RestartMouse() {
    Trace("restart");
    return transfer_->RestartMouse();
}

// Only the height of Pnl_Main changes; its width is kept.
void TForm1::KeyMenuHeightChanged(int pixels) {
    QWidget* menu = controls_.value("Pnl_Main");
    menu->resize(menu->width(), pixels);
}

void TForm1::PumpMessages() {
    // No events are handled once the window is closing, so a wait inside the link cannot run more
    // of the window.
    if (closing_) return;
    QCoreApplication::processEvents();
}

void TForm1::ShowBusy() {
    // Does nothing until the popup exists, which is after the first paint, or while it is already
    // shown.
    if (!busy_ || busy_->isVisible()) return;
    busy_->show();
    busy_->raise();
}

void TForm1::HideBusy() {
    if (busy_) busy_->hide();
}

void TForm1::ShowMessage(const std::string& text) {
    services_.prompt->Message(appTitle_, Q(text));
}

// ---- pointer -------------------------------------------------------------------------------

void TForm1::LabelEnter(QWidget* w) {
    const std::string name = w->objectName().toStdString();
    if (routes_.Enter(name)) return;
    const SkinFamily family = FamilyOfLabel(name);
    if (family == SkinFamily::None) return;
    const SkinPictures pics = PicturesOf(family);
    try {
        for (const std::string& img : PictureControlsOf(name)) SetPicture(Q(img), pics.hover);
    } catch (const std::exception& e) {
        Fault(e);
        return;
    }
    if (family == SkinFamily::Web) return;
    hoverLabel_ = w->objectName();
    marquee_.Start(qobject_cast<QLabel*>(w)->text().toStdString());
    if (w->isEnabled()) labelRun_.start();
}

// Normal pictures come back, then the marks the hover covered: the current page's button for
// family B, unless the device-lost view is on, and the current language's button for family D.
void TForm1::LabelLeave(QWidget* w) {
    const std::string name = w->objectName().toStdString();
    if (routes_.Leave(name)) return;
    const SkinFamily family = FamilyOfLabel(name);
    if (family == SkinFamily::None) return;
    const SkinPictures pics = PicturesOf(family);
    if (family != SkinFamily::Web) labelRun_.stop();
    try {
        for (const std::string& img : PictureControlsOf(name)) SetPicture(Q(img), pics.normal);
        if (family == SkinFamily::B && !state_.deviceLostView) SetPageSelected(state_.currentPage);
        if (family == SkinFamily::D) {
            SetPictures(QString("Img_Lang%1_").arg(state_.currentLanguage), "SetS_02");
        }
    } catch (const std::exception& e) {
        Fault(e);
        return;
    }
    if (family == SkinFamily::Web) return;
    // Once: a caption changed after its hover was ended must not get the old text back.
    SetCaption(hoverLabel_, Q(marquee_.Restore()));
    hoverLabel_.clear();
}

void TForm1::LabelRunTimer() {
    // Each tick gives the label the full restored text through HoldFit before the next scrolled
    // frame becomes its caption.
    if (auto* label = dynamic_cast<SkinLabel*>(controls_.value(hoverLabel_)))
        label->HoldFit(Q(marquee_.Restore()));
    SetCaption(hoverLabel_, Q(Utf32ToUtf8(marquee_.Tick())));
}

void TForm1::LabelPress(QWidget* w, QMouseEvent* event) {
    if (w->objectName().startsWith("Img_Base_")) {
        HideAllMenu();
        StartDrag(w, event);
    }
}

// The system move is tried first. If the platform refuses it, the window follows the pointer by
// hand. Example: a press at global (500,300) with the window at (400,250) keeps an offset of
// (100,50), so the pointer at (600,320) moves the window to (500,270).
void TForm1::StartDrag(QWidget*, QMouseEvent* event) {
    QWindow* handle = windowHandle();
    if (handle && handle->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TForm1::LabelMove(QWidget*, QMouseEvent* event) {
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
    }
}

void TForm1::LabelRelease(QWidget*, QMouseEvent*) {
    dragging_ = false;
}

void TForm1::LabelClick(QWidget* w) {
    routes_.Click(w->objectName().toStdString());
}

// ---- web, exit, painting -------------------------------------------------------------------

void TForm1::Btn_Web_0Click() {
    SetPictures("Img_Web_", "WebS_02");
    QDesktopServices::openUrl(QUrl::fromUserInput(webUrl_));
}

void TForm1::Btn_Exit_0Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // No confirmation and nothing written: drop the handles and end. A wait of the link that
    // is still running returns into a closing window, which then does nothing more; a report
    // still waiting for the mouse is given up.
    closing_ = true;
    link_->Shutdown();
    devTimer_.stop();
    labelRun_.stop();
    event->accept();
    // Ends the event loop, so QApplication::exec returns in main.
    QCoreApplication::quit();
}

void TForm1::showEvent(QShowEvent* event) {
    // Before the window is mapped, so that it never shows unshaped.
    UpdateWindowMask();
    QWidget::showEvent(event);
}

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Only the first paint does this. Each step is queued with singleShot(0), so it runs after
    // this paint has returned. afterPaint_ is emptied because its steps were moved out.
    if (firstPaint_) {
        firstPaint_ = false;
        Trace("first-paint");
        if (services_.prefetch) {
            // Once the pictures of this frame have been painted.
            QTimer::singleShot(0, this, [this] {
                pictures_.SetPrefetch(nullptr);
                services_.prefetch->Finish();
            });
        }
        if (busyAfterPaint_) QTimer::singleShot(0, this, [this] { CreateBusyPopup(); });
        for (auto& step : afterPaint_) QTimer::singleShot(0, this, std::move(step));
        afterPaint_.clear();
    }
}

}  // namespace kelv::app
