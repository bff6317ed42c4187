// The main window by keyboard: what each skinned control is (a page tab, a button, a choice, a
// check box, a bar of steps, a menu item), whether it can be used now, what it is called in the
// current language, and the keys that move between the controls and use them. The pointer's
// handling is left exactly as it is: a key does what a click on the same control does.
//
// Tab and Shift+Tab go through the shown page in reading order; Enter and Space use the
// focused control; the arrows move along bars and menus; Escape closes menus. A focus mark is
// drawn over the skin from the first key pressed until the next mouse press. Nothing here runs
// before the first key, or before assistive technology asks (accessibility.h).
#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string_view>
#include <vector>

class QKeyEvent;
class QWidget;

namespace kelv::app {

class TForm1;

enum class ControlRole {
    None,       // not a control of its own: a picture, a cover, a step of a bar
    PageTab,    // Main .. Update
    Button,     // a command
    KeyButton,  // Key1..Key12: opens the function menu
    Radio,      // one of several: languages, report rate, lighting modes, delays, current DPI level
    Check,      // on or off: a DPI level in use, a fire key's continuous flag
    Slider,     // a bar of steps
    MenuItem,   // an item of a function menu
    Category,   // a menu item that opens a submenu
};

// Stands for a bar of step pictures to the keyboard and to assistive technology: one widget
// over the steps, taking no pointer input.
class StripProxy : public QWidget {
  public:
    StripProxy(QWidget* parent, const QString& name, std::vector<QWidget*> steps);
    const std::vector<QWidget*>& StepWidgets() const { return steps_; }
    // Over the steps as they lie now, shown while they are.
    void Sync();

  private:
    std::vector<QWidget*> steps_;
};

// The focus mark: a frame drawn over the skin around the focused control.
class FocusMark : public QWidget {
  public:
    FocusMark();
    void Follow(QWidget* target);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Place();
    QPointer<QWidget> target_;
};

class FocusKeys : public QObject, public QAccessible::ActivationObserver {
  public:
    // Made before the window's controls, so that assistive technology asking while they are
    // made gets the window's own objects; Attach once they are there.
    explicit FocusKeys(TForm1& window);
    ~FocusKeys() override;
    void Attach();
    // The window built page `group` (2..5) after it was attached.
    void PageBuilt(int group);

    // The instance of the window that `w` (or the dialog it lies in) belongs to; nullptr.
    static FocusKeys* Of(const QWidget* w);

    TForm1& Window() { return window_; }
    const TForm1& Window() const { return window_; }
    ControlRole RoleOf(const QWidget* w) const;
    // Shown inside the window, enabled and not under a cover that takes its clicks.
    bool Usable(const QWidget* w) const;
    // Inside the window's area (the layouts park what they do not show far outside it).
    static bool InSight(const QWidget* w);
    QString NameOf(const QWidget* w) const;
    QString DescriptionOf(const QWidget* w) const;
    bool Checked(const QWidget* w) const;
    // A bar: the last lit step (0 when none) and the number of steps.
    int Value(const QWidget* bar) const;
    int Steps(const QWidget* bar) const;
    // What Enter does on `w`; false when it can do nothing now.
    bool Activate(QWidget* w);
    // A bar to `step` (1..Steps), as a click on that step does.
    bool SetValue(QWidget* bar, int step);
    // Whether assistive technology is shown `w`: controls, the page groups, menus, lists and
    // boxes, and the few texts that say something; not the pictures, covers and hidden state.
    bool Shown(const QWidget* w) const;
    // The bars' stand-ins (one widget over each bar's steps), made on first use.
    const std::vector<StripProxy*>& Strips();
    // The controls Tab goes through now, in reading order.
    std::vector<QWidget*> TabOrder();

    // Assistive technology began or stopped listening.
    void accessibilityActiveChanged(bool active) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* W(const QString& name) const;
    int Language() const;
    QString Text(std::string_view key) const;
    bool RecordingRuns() const;
    bool Covered(const QWidget* w) const;
    std::vector<QWidget*> PageContent(int group);
    bool MainKey(QWidget* focus, QKeyEvent* key);
    bool MenuKey(QWidget* item, QKeyEvent* key);
    bool MacroMenuKey(QWidget* list, QKeyEvent* key);
    bool BarKey(QWidget* bar, QKeyEvent* key);
    void MoveFocus(bool forward);
    void FocusItem(QWidget* item);
    QWidget* FirstItemOf(QWidget* menu);
    QWidget* SubmenuOf(const QWidget* category) const;
    QWidget* ParentItemOf(const QWidget* submenu) const;
    void CloseMenus();
    void FocusCaption();
    void AfterActivation(const QString& name, int group);
    void RefreshNames();
    void FocusChanged(QWidget* now);
    void ShowMark();

    TForm1& window_;
    std::vector<StripProxy*> strips_;
    QPointer<QWidget> highlighted_;  // the menu item the keyboard points at
    QPointer<FocusMark> mark_;
    bool keyboard_ = false;  // a key was pressed since the last mouse press
    bool attached_ = false;
    bool listening_ = false;  // assistive technology listens
};

}  // namespace kelv::app
