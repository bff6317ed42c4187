// The main window: the five page groups with their navigation bars, the start-up sequence,
// page switches, the skin, the layout and the texts, and the window side of the device link.
#pragma once

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/control_routes.h"
#include "app/design.h"
#include "app/pages/advanced_view.h"
#include "app/pages/breathing_view.h"
#include "app/pages/key_page_view.h"
#include "app/pages/macro_page_view.h"
#include "app/pages/page_host.h"
#include "app/pages/pointer_page_view.h"
#include "app/pages/update_page_view.h"
#include "app/services.h"
#include "app/shell_rules.h"
#include "app/widgets.h"
#include "app/window_context.h"
#include "config/default_image.h"
#include "config/image.h"
#include "config/profile_files.h"
#include "config/transfer.h"
#include "device/device_link.h"
#include "macros/store.h"
#include "resources/language.h"
#include "resources/layout.h"

namespace kelv::app {

class TFormLoadingUI;
class QtTranslations;
class StartPrefetch;
class FocusKeys;

struct WindowServices {
    device::HidPort* port = nullptr;
    device::Clock* clock = nullptr;
    Prompt* prompt = nullptr;
    // The file and colour dialogs; without them every dialog answers as cancelled.
    config::FileChooser* files = nullptr;
    config::ColourChooser* colours = nullptr;
    int language = 1;           // language the start-up ends in
    bool startDevTimer = true;  // tests drive DevTimerTimer by hand
    // The desktop's pointer settings; without them the desktop counts as unreachable.
    settings::DesktopPointerSettings* pointer = nullptr;
    // Qt's own texts, switched with the window's language; none: they stay as they are.
    QtTranslations* qtTexts = nullptr;
    // Fonts and pictures made ahead on a second thread; none: the window makes them itself.
    StartPrefetch* prefetch = nullptr;
    // Every page built before the start-up instead of when first needed (tests compare both).
    bool buildPagesFirst = false;
};

class TForm1 : public QWidget,
               public device::LinkListener,
               public device::Host,
               public config::TransferListener,
               public config::MouseRestart,
               public LabelSink,
               public PageHost {
  public:
    explicit TForm1(const WindowServices& services, QWidget* parent = nullptr);
    ~TForm1() override;

    // Creates the busy pop-up and places it once, below the window's centre.
    void CreateBusyPopup();
    // The same, once the window has been painted: the pop-up's animation is first needed when
    // the mouse is read, seconds later, and decoding it need not hold up the first frame.
    void CreateBusyPopupAfterFirstPaint() { busyAfterPaint_ = true; }
    // Runs `step` once the window has been painted, for what the first frame need not wait for.
    void AfterFirstPaint(std::function<void()> step) { afterPaint_.push_back(std::move(step)); }

    // --- state for other code and tests ---
    const ShellState& State() const { return state_; }
    bool ReadingDevice() const { return readingDevice_; }
    device::DeviceLink& Link() { return *link_; }
    config::ConfigImage& Image() { return image_; }
    const std::vector<StartupStep>& StartupLog() const { return startupLog_; }
    const QString& WebAddress() const { return webUrl_; }
    const QString& AppTitle() const { return appTitle_; }
    QTimer& DevTimer() { return devTimer_; }
    QTimer& LabelRun() { return labelRun_; }
    TFormLoadingUI* Busy() { return busy_; }
    // A control by name; a control of a page not built yet builds that page first.
    QWidget* Control(const QString& name) const override;
    // Pages 2..5 are built when first shown or when a control of theirs is asked for, with
    // everything applied to the window until then (pictures, layouts, texts, values): the first
    // frame waits for the first page alone.
    void BuildPage(int group);
    void BuildAllPages();
    // The pages not built yet, one per pass of the event loop once it has nothing else to do:
    // the first switch to a page then finds it made.
    void BuildPagesWhenIdle();
    bool PageBuilt(int group) const {
        return group >= 1 && group <= 5 && built_[static_cast<std::size_t>(group)];
    }
    // A control by name if it is built; never builds a page.
    QWidget* BuiltControl(const QString& name) const { return controls_.value(name); }
    // What the page controllers share, over the window's own state.
    config::PageContext& PageContext() { return *context_; }
    KeyPageView& KeyPage() { return *keyPage_; }
    AdvancedView& AdvancedPage() { return *advancedView_; }
    BreathingView& BreathingPage() { return *breathingView_; }
    PointerPageView& PointerPage() { return *pointerPage_; }
    MacroPageView& MacroPage() { return *macroPage_; }
    UpdatePageView& UpdatePage() { return *updatePage_; }
    FocusKeys& Keys() { return *focusKeys_; }
    const ControlRoutes& Routes() const { return routes_; }
    // Resource name last put into a picture control ("" if none).
    QString PictureOf(const QString& control) const { return pictureOf_.value(control); }
    // Applies what a layout read holds, in its order; false (and LayoutError set) when the read
    // stopped at a bad value. Texts are not touched.
    bool ApplyLayout(const res::LayoutRead& read);
    // The layout error of the last ApplyLanguageLayout, "" when it was complete.
    const QString& LayoutError() const { return layoutError_; }

    // --- handlers ---
    void PageSwitch(Page page);
    void Btn_Main_0Click() { PageSwitch(Page::Main); }
    void Btn_Switch_0Click() { PageSwitch(Page::Switch); }
    void Btn_Fixed_0Click() { PageSwitch(Page::Fixed); }
    void Btn_Reset_0Click();
    void Btn_Save_0Click();
    void Btn_Load_0Click();
    void Btn_Exit_0Click();
    void Btn_Web_0Click();
    void LanguageSwitch(int language);  // Btn_Lang1_0Click .. Btn_Lang3_0Click
    void DevTimerTimer();
    void LabelRunTimer();
    void RefreshAPPage();
    void RefreshErrorAP();
    void ButtonTypeB_1IconInit();
    void BlockAllPages();
    void UnblockAllPages();
    void HideAllMenu() { keyPage_->HideAllMenu(); }
    void ClearAP() { HideAllMenu(); }
    void Btn_Read();
    void DataBufToUI();
    // Every page back into the page copy of the parameter section (the reverse of RefreshUI).
    void UIToDataBuf();
    void DefaultParameter();
    void InitNoDevice();

    // device::LinkListener
    void DeviceLost() override;
    void ReadCycleRequested() override {
        if (!closing_) Btn_Read();
    }
    void StorageMismatch() override { RefreshErrorAP(); }
    void KeyMenuHeightChanged(int pixels) override;
    // device::Host
    void PumpMessages() override;
    void ShowBusy() override;
    void HideBusy() override;
    void ShowMessage(const std::string& text) override;

    // config::TransferListener: the window's steps around whole-configuration transfers
    void BlockPages() override;
    void UnblockPages() override;
    void PagesChanged() override { RefreshUI(); }
    void MacrosChanged() override { RefreshMacroLists(); }
    void BeforeMacroSave(config::ConfigImage&, macros::MacroStore&) override {
        macroPage_->Page().BeforeMacroSave();
    }
    void ReadFinished() override {
        pointerPage_->Refresh();
        RefreshStorageControls();
    }

    // config::MouseRestart, the window's step after a faster report rate or new patch code:
    // the mouse restarts, the window shows the no-device notice and goes on for 5.1 s, then
    // searches; a mouse found again is read.
    bool RestartMouse() override;

    // LabelSink
    void LabelEnter(QWidget* label) override;
    void LabelLeave(QWidget* label) override;
    void LabelPress(QWidget* label, QMouseEvent* event) override;
    void LabelMove(QWidget* label, QMouseEvent* event) override;
    void LabelRelease(QWidget* label, QMouseEvent* event) override;
    void LabelClick(QWidget* label) override;

    // PageHost
    void EndHover(QWidget* label) override { LabelLeave(label); }
    QWidget* MainWindow() override { return this; }
    PictureCache& Pictures() override { return pictures_; }
    bool OnWayland() const override { return wayland_; }
    void SetPicture(const QString& control, std::string_view resource) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    QWidget* MakeControl(const ControlDesign& d);
    // A built control, or nullptr; while a page is built, only that page's controls, so that
    // what is applied again reaches it alone.
    QWidget* Lookup(const QString& name) const;
    // What start-up gives the controls of a page besides the layouts and texts.
    void InitPage(int group);
    // Applied to every page, and again to a page built later (in order, in its scope).
    void Replayed(std::function<void()> step);
    void BuildRoutes();
    void Startup();
    void Step(StartupStep step) { startupLog_.push_back(step); }
    void Fault(const std::exception& e);

    // pictures and texts
    void SetPictures(const QString& base, std::string_view resource);  // the five copies
    void ShowPicture(SkinLabel* label, const QString& control, std::string_view resource);
    void SetCaption(const QString& control, const QString& text);
    QString Tr(std::string_view key) const;
    void LoadSkinImages();
    void ApplyLanguageLayout();
    void ApplyBackgrounds();
    void ApplyLayoutValues(const res::LayoutRead& read);
    // The texts of the language in force: the controls' captions, and the key captions and
    // hover texts that the pages' controllers keep.
    void ApplyTexts();
    void ApplyCaptions();
    void LoadWebLink();
    void UpdateWindowMask();

    // layout helpers
    void PlacePair(const QString& img, const QString& btn, int x, int y);
    void Move(const QString& control, int x, int y);
    void SetTextColour(const QStringList& controls, QColor colour);
    void SetVisible(const QString& control, bool visible);

    // pages
    void ShowGroup(int group);
    void SetPageSelected(Page page);
    std::vector<std::string> ProfileKeyNames(int profile) const;
    void RefreshUI();
    void Radio(const QString& name);  // selects a hidden choice
    void RefreshStorageControls();
    // The Update page is offered only where programming can work: a Flash build and a
    // connected mouse with Flash macro storage. Its buttons show where the layout puts them
    // and it is offered.
    bool UpdateOffered() const;
    void RefreshUpdateButtons();
    void RefreshMacroLists();
    void StartDrag(QWidget* source, QMouseEvent* event);

    WindowServices services_;
    config::ScriptedFileChooser cancelledFiles_;
    config::ScriptedColourChooser cancelledColours_;
    std::unique_ptr<device::DeviceLink> link_;
    std::unique_ptr<config::TransferService> transfer_;
    ShellState state_;
    bool readingDevice_ = false;
    res::LanguageTable texts_;
    config::ConfigImage image_;
    config::DefaultImage defaults_;
    macros::MacroStore store_;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QString> pictureOf_;
    PictureCache pictures_;
    QTimer devTimer_;
    QTimer labelRun_;
    Marquee marquee_;
    QString hoverLabel_;
    QString webUrl_;
    QString appTitle_ = QStringLiteral("Gaming Mouse");
    QString layoutError_;
    QString maskOf_;  // background the window's shape was made from
    std::vector<StartupStep> startupLog_;
    TFormLoadingUI* busy_ = nullptr;

    // pages
    std::unique_ptr<WindowContext> context_;
    std::unique_ptr<AdvancedView> advancedView_;
    std::unique_ptr<BreathingView> breathingView_;
    std::unique_ptr<KeyPageView> keyPage_;
    settings::NoDesktopPointer noPointer_;
    std::unique_ptr<PointerPageView> pointerPage_;
    std::unique_ptr<MacroPageView> macroPage_;
    std::unique_ptr<config::ProfileFiles> profileFiles_;
    std::unique_ptr<UpdatePageView> updatePage_;
    ControlRoutes routes_;

    // kept from the layout
    QColor dpiSelected_, dpiUnselected_, macroText_, macroListText_;
    int macroNameHeight_ = 20;
    bool updateLaidOut_ = true;  // the layout shows the Update button

    // pages built when first needed
    std::array<bool, 6> built_{false, true, false, false, false, false};
    std::array<std::vector<std::size_t>, 6> pageDesigns_;  // design rows of pages 2..5
    QHash<QString, int> lazyGroup_;                        // control -> its page 2..5
    QSet<QString> lazySkin_;                               // the picture and caption labels
    int scope_ = 0;                                        // the page being built
    std::vector<std::function<void()>> replay_;
    int shownGroup_ = 1;
    bool blocked_ = false;
    std::optional<bool> storageI2c_;  // the macro buttons of the last identified storage

    // manual dragging where the window manager cannot move the window
    bool dragging_ = false;
    QPoint dragOffset_;
    bool firstPaint_ = true;
    bool busyAfterPaint_ = false;
    std::vector<std::function<void()>> afterPaint_;
    bool closing_ = false;
    bool wayland_ = false;
    // The keyboard and assistive technology; last, so that it goes first.
    std::unique_ptr<FocusKeys> focusKeys_;
};

}  // namespace kelv::app
