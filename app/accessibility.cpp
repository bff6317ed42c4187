/*
 * Gives Qt accessible objects for the window's own widget kinds. A factory installed once hands
 * each such widget a PartInterface, and that interface works out every answer afresh from the
 * FocusKeys found for the widget. PartOf sorts a widget into a part by identity, dialog type,
 * control role, object-name prefix or non-empty label text. Role, name, state, actions and
 * children then branch on that part. Controls take their role, checked flag, usability and bar
 * value from FocusKeys, and their actions go back through it.
 */
#include "app/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include "app/focus_keys.h"
#include "app/main_window.h"
#include "app/pages/key_dialog.h"
#include "app/widgets.h"

namespace kelv::app {
namespace {

// What a widget of the window is to assistive technology, decided at every question: the
// widgets are made, named and shown after Qt may first have asked about them.
enum class Part { Window, Dialog, Page, Group, Menu, Control, Text, Other };

// The order of tests matters. The window and dialogs come first, and a control role wins over any
// name prefix, so a widget named like a page but given a role is a control. A label counts as text
// only when its trimmed text is non-empty; anything else falls to Other, which reads as a graphic.
Part PartOf(const FocusKeys& keys, const QWidget* w) {
    if (w == &keys.Window()) return Part::Window;
    if (dynamic_cast<const KeyDialog*>(w)) return Part::Dialog;
    if (keys.RoleOf(w) != ControlRole::None) return Part::Control;
    const QString name = w->objectName();
    if (name.startsWith("gbPage")) return Part::Page;
    if (name == "Gb_Delay" || name == "Gb_Insert") return Part::Group;
    if (name.startsWith("Pnl_")) return Part::Menu;
    const auto* label = qobject_cast<const QLabel*>(w);
    if (label && !label->text().trimmed().isEmpty()) return Part::Text;
    return Part::Other;
}

// A part of the window: the window, a page group, an option group, a menu, a small dialog, a
// skinned control (a label over a picture, or the stand-in of a bar) or a text. Containers
// show only their children that mean something to the user.
class PartInterface : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit PartInterface(QWidget* w) : QAccessibleWidget(w) {}

    // With no FocusKeys for the widget the role falls back to Client. Non-control parts map one to
    // one. Controls map from their ControlRole, and plain buttons, key buttons and a role of None
    // all read as Button.
    QAccessible::Role role() const override {
        const FocusKeys* keys = Keys();
        if (!keys) return QAccessible::Client;
        switch (PartOf(*keys, widget())) {
            case Part::Window:
                return QAccessible::Window;
            case Part::Dialog:
                return QAccessible::Dialog;
            case Part::Page:
                return QAccessible::Pane;
            case Part::Group:
                return QAccessible::Grouping;
            case Part::Menu:
                return QAccessible::PopupMenu;
            case Part::Text:
                return QAccessible::StaticText;
            case Part::Other:
                return QAccessible::Graphic;
            case Part::Control:
                break;
        }
        switch (keys->RoleOf(widget())) {
            case ControlRole::PageTab:
                return QAccessible::PageTab;
            case ControlRole::Radio:
                return QAccessible::RadioButton;
            case ControlRole::Check:
                return QAccessible::CheckBox;
            case ControlRole::Slider:
                return QAccessible::Slider;
            case ControlRole::MenuItem:
            case ControlRole::Category:
                return QAccessible::MenuItem;
            case ControlRole::Button:
            case ControlRole::KeyButton:
            case ControlRole::None:
                break;
        }
        return QAccessible::Button;
    }

    // A text part reads its own label, the window and Other parts keep Qt's default name, and
    // every other part asks FocusKeys. Descriptions always come from FocusKeys, and a value exists
    // only for a bar.
    QString text(QAccessible::Text t) const override {
        const FocusKeys* keys = Keys();
        if (!keys) return QAccessibleWidget::text(t);
        const Part part = PartOf(*keys, widget());
        switch (t) {
            case QAccessible::Name:
                if (part == Part::Text)
                    return qobject_cast<const QLabel*>(widget())->text().trimmed();
                if (part == Part::Window || part == Part::Other) return QAccessibleWidget::text(t);
                return keys->NameOf(widget());
            case QAccessible::Description:
                return keys->DescriptionOf(widget());
            case QAccessible::Value:
                // For example, a bar whose FocusKeys value is 4 reads as "4"; any other part gives
                // an empty value.
                return Slider() ? QString::number(keys->Value(widget())) : QString();
            default:
                return {};
        }
    }

    // Starts from Qt's own state and overrides only what the skin decides; a top-level window
    // keeps Qt's answer.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const FocusKeys* keys = Keys();
        if (!keys || widget()->isWindow()) return s;
        // InSight, not Qt's visible flag, decides visibility, and a widget out of sight is both
        // invisible and offscreen.
        const bool inSight = FocusKeys::InSight(widget());
        s.invisible = !inSight;
        s.offscreen = !inSight;
        if (PartOf(*keys, widget()) != Part::Control) return s;
        const bool usable = keys->Usable(widget());
        // A control reads as disabled only while in sight, so a hidden control is not announced as
        // unusable.
        s.disabled = inSight && !usable;
        s.focusable = usable;
        s.focused = widget()->hasFocus();
        // Radios and checks carry checked, page tabs report the same FocusKeys flag as selected,
        // and key buttons and categories announce a popup.
        switch (keys->RoleOf(widget())) {
            case ControlRole::Radio:
            case ControlRole::Check:
                s.checkable = true;
                s.checked = keys->Checked(widget());
                break;
            case ControlRole::PageTab:
                s.selectable = true;
                s.selected = keys->Checked(widget());
                break;
            case ControlRole::KeyButton:
            case ControlRole::Category:
                s.hasPopup = true;
                break;
            default:
                break;
        }
        return s;
    }

    // Both the count and the child lookup rebuild Kids at each call, so they agree only while the
    // shown set is unchanged between calls.
    int childCount() const override { return static_cast<int>(Kids().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList kids = Kids();
        if (index < 0 || index >= kids.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(kids.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Null interfaces and non-widget objects give -1, and so does a widget Kids leaves out,
        // through indexOf.
        if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
        return static_cast<int>(Kids().indexOf(static_cast<QWidget*>(child->object())));
    }

    // Only controls have actions: bars step up or down, checks toggle and every other role
    // presses. Every control also offers focus.
    QStringList actionNames() const override {
        const FocusKeys* keys = Keys();
        if (!keys || PartOf(*keys, widget()) != Part::Control) return {};
        switch (keys->RoleOf(widget())) {
            case ControlRole::Slider:
                return {increaseAction(), decreaseAction(), setFocusAction()};
            case ControlRole::Check:
                return {toggleAction(), setFocusAction()};
            default:
                return {pressAction(), setFocusAction()};
        }
    }

    void doAction(const QString& action) override {
        FocusKeys* keys = Keys();
        if (!keys || PartOf(*keys, widget()) != Part::Control) return;
        QWidget* w = widget();
        if (action == setFocusAction()) {
            // Focus moves only to a usable control, so the action cannot park focus on a disabled
            // one.
            if (keys->Usable(w)) w->setFocus(Qt::OtherFocusReason);
        } else if (action == increaseAction() || action == decreaseAction()) {
            // Steps one from the current value: a value of 4 sends 5 on increase and 3 on
            // decrease.
            keys->SetValue(w, keys->Value(w) + (action == increaseAction() ? 1 : -1));
        } else if (action == pressAction() || action == toggleAction()) {
            // Press and toggle both end in the same Activate call.
            keys->Activate(w);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The value interface is handed out only for bars, so a reader finds a value only where one
    // exists. The action interface is given for every part, and non-controls simply list no
    // actions.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return Slider() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // A bar's value is its last lit step.
    QVariant currentValue() const override {
        const FocusKeys* keys = Keys();
        // With no FocusKeys the value is 0.
        return keys ? keys->Value(widget()) : 0;
    }
    void setCurrentValue(const QVariant& value) override {
        if (FocusKeys* keys = Keys()) keys->SetValue(widget(), value.toInt());
    }
    // With FocusKeys, a bar of 10 steps spans 1 to 10 in steps of 1. Without it, the maximum is 0.
    QVariant maximumValue() const override {
        const FocusKeys* keys = Keys();
        return keys ? keys->Steps(widget()) : 0;
    }
    QVariant minimumValue() const override { return 1; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    // Each method treats a null FocusKeys as nothing to answer from and falls back or returns
    // empty.
    FocusKeys* Keys() const { return FocusKeys::Of(widget()); }
    bool Slider() const {
        const FocusKeys* keys = Keys();
        return keys && keys->RoleOf(widget()) == ControlRole::Slider;
    }
    QWidgetList Kids() const {
        QWidgetList kids;
        FocusKeys* keys = Keys();
        if (!keys) return kids;
        // For a page group, Strips runs before the children are walked.
        if (widget()->objectName().startsWith("gbPage")) keys->Strips();  // the bars' stand-ins
        for (QObject* o : widget()->children()) {
            if (!o->isWidgetType()) continue;
            auto* w = static_cast<QWidget*>(o);
            // Only direct widget children that Shown accepts are listed; a rejected container also
            // hides its own children from this tree.
            if (keys->Shown(w)) kids.append(w);
        }
        return kids;
    }
};

// Every widget of the window's own kinds; Qt's own widgets keep Qt's own objects.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    // Non-widgets get nullptr, which leaves them to Qt.
    if (!object || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    // The window, key dialogs, skin labels, group widgets and strip proxies qualify, and so does
    // any QFrame whose parent is the window.
    const bool ours = dynamic_cast<TForm1*>(w) || dynamic_cast<KeyDialog*>(w) ||
                      dynamic_cast<SkinLabel*>(w) || dynamic_cast<GroupWidget*>(w) ||
                      dynamic_cast<StripProxy*>(w) ||
                      // the menu panels float in the window itself
                      (qobject_cast<QFrame*>(w) && dynamic_cast<TForm1*>(w->parentWidget()));
    // Returning nullptr lets Qt try its own factories, and Qt keeps the interface it receives for
    // that object.
    return ours ? new PartInterface(w) : nullptr;
}

}  // namespace

void InstallAccessibility() {
    // The static flag makes later calls return at once, so the factory is registered a single
    // time.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

}  // namespace kelv::app
