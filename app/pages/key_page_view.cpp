/*
 * Connects the key page's captions, cascading assignment menus, macro list and combination dialog
 * to a keys::ButtonEditor, which decides what each button gets. A caption click asks the editor to
 * select that button, then places the main menu beside its caption. Hovering a menu item
 * highlights it and, for a category, places and shows its submenu while closing the others.
 * Clicking a leaf item or a macro row, or confirming the combination dialog, assigns through the
 * editor, hides the menus and redraws every caption from the editor's state. Every control is
 * looked up by object name through the host, so these names must match the layout's.
 */
#include "app/pages/key_page_view.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/trace.h"
#include "app/widgets.h"
#include "app/window_util.h"
#include "keys/catalogue.h"
#include "resources/language.h"

namespace kelv::app {
namespace {

// Background of a hovered menu item; Highlight pairs it with white text while it is shown.
const QColor kHighlight(0, 128, 128);
const QColor kPanel(240, 240, 240);  // the desktop's face colour, not the window's see-through key
// Fixed height that MacroRowDelegate reports for every macro row, whatever the font.
constexpr int kMacroRowHeight = 20;

// Every panel HideSubmenus may hide, LB_Name included; Pnl_Main is not here, so only HideAllMenu
// hides it.
const QString kSubmenus[] = {"Pnl_MseKey", "Pnl_Special", "Pnl_FireKey", "Pnl_Media",
                             "Pnl_WWW",    "Pnl_MyPC",    "LB_Name"};

// `LB_NameDrawItem`: rows of 20 pixels, the name 4 pixels in, at the row's top.
class MacroRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws only a fill and the text. The fill is the palette's highlight or base brush, chosen by
    // selection state, and the text is in the matching colour. The base class's painting is never
    // called, so no icon or focus frame is drawn.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect,
                          selected ? option.palette.highlight() : option.palette.base());
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data().toString());
    }
    // Keeps the view's width and fixes the height, so every row is kMacroRowHeight pixels tall.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kMacroRowHeight};
    }
};

// Copies a widget's position within its parent, and its size, into the rectangle type the menu
// placement functions take.
keys::Rect RectOf(const QWidget* w) {
    return {w->x(), w->y(), w->width(), w->height()};
}

// Linear search of the catalogue by object name; the first matching entry wins. An item with no
// entry, such as a category, yields kNone, which KeyStatusOnClick treats as nothing to assign.
int TagOfItem(const QString& item) {
    for (const keys::CatalogueEntry& e : keys::Catalogue())
        if (Q(e.item) == item) return e.tag;
    return keys::tag::kNone;
}

}  // namespace

// Only references to the host and the context are kept, so both must outlive the view; the editor
// is built from the context and the fire-aim settings.
KeyPageView::KeyPageView(PageHost& host, config::PageContext& context,
                         keys::FireAimSettings& fireAim)
    : host_(host), context_(context), editor_(context, fireAim) {
    // Menu items: left-aligned black text; categories carry ">>" at their right end.
    for (const char* panel : {"Pnl_Main", "Pnl_MseKey", "Pnl_Special", "Pnl_FireKey", "Pnl_Media",
                              "Pnl_WWW", "Pnl_MyPC"}) {
        // Only the panel's Window role changes; the other colours keep what the layout set.
        QPalette pal = C(panel)->palette();
        pal.setColor(QPalette::Window, kPanel);
        C(panel)->setPalette(pal);
        // Only direct QLabel children count as menu items; any other child is skipped.
        for (QObject* child : C(panel)->children()) {
            auto* item = qobject_cast<QLabel*>(child);
            if (!item) continue;
            item->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // Each item starts unhighlighted: black text and no background fill.
            Highlight(item, false);
            // Items that are not categories keep their full width for text and get no mark.
            if (!keys::FindMenuCategory(item->objectName().toStdString())) continue;
            // The mark is a child of the item, so it moves, hides and is destroyed with it.
            auto* more = new QLabel(">>", item);
            more->setObjectName(item->objectName() + "_More");
            // Clicks and hovers pass through the mark to the item beneath, so routing by the
            // item's name still sees them.
            more->setAttribute(Qt::WA_TransparentForMouseEvents);
            more->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Right-aligned in a rect 4 pixels narrower than the item, which leaves a 4-pixel
            // margin at the item's right end.
            more->setGeometry(0, 0, item->width() - 4, item->height());
            // The caption stays clear of the mark.
            if (auto* caption = dynamic_cast<SkinLabel*>(item))
                caption->SetTextInsets(0, QFontMetrics(more->font()).horizontalAdvance(">>") + 8);
        }
    }
    // Captions are numbered from 1 to kButtonCount. Each one that is a SkinLabel is inset on the
    // left by kKeyPlateMark.
    for (int k = 1; k <= keys::kButtonCount; ++k) {
        if (auto* caption = dynamic_cast<SkinLabel*>(C(QString("Key%1").arg(k))))
            caption->SetTextInsets(kKeyPlateMark, 0);
    }
    // The macro list shown in the key menus; MacroPageView::ShowNames fills it with the macro
    // names.
    auto* list = qobject_cast<QListWidget*>(C("LB_Name"));
    list->setItemDelegate(new MacroRowDelegate(list));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A click passes the row number, which LB_NameClick gives to the editor as the macro's
    // position.
    connect(list, &QListWidget::clicked, this,
            [this](const QModelIndex& index) { LB_NameClick(index.row()); });
}

// Caption routes take the button number from hit.index, while menu-item routes look the item up by
// hit.name. Each menu-item route carries click, enter and leave handlers, in that order.
void KeyPageView::Register(ControlRoutes& routes) {
    routes.Add("Key",
               ClickRoute([this](const ControlHit& hit) { ShowPnlMain_OnClick(hit.index); }));
    // One leave handler serves every menu item: it only removes the highlight.
    const ControlHandler leave = [this](const ControlHit& hit) {
        KeyStatusMouseLeave(C(Q(hit.name)));
    };
    routes.Add("Key_", {[this](const ControlHit& hit) { KeyStatusOnClick(C(Q(hit.name))); },
                        [this](const ControlHit& hit) { ItemEnter(hit); }, leave});
    // "Macro" carries the click handler of "User-defined".
    for (const char* item : {"Key_Assembly", "Key_Macro"}) {
        routes.Add(item, {[this](const ControlHit&) { Key_AssemblyClick(); },
                          [this](const ControlHit& hit) { ItemEnter(hit); }, leave});
    }
}

// Hover behaviour depends on the item. Categories open their submenu, Key_Assembly closes every
// submenu, and items on Pnl_Special close only the fire-key submenu; any other item is just
// highlighted. A name with no control does nothing.
void KeyPageView::ItemEnter(const ControlHit& hit) {
    QWidget* item = C(Q(hit.name));
    if (!item) return;
    if (keys::FindMenuCategory(hit.name)) {
        KeyByTagMouseEnter(item);
    } else if (hit.name == "Key_Assembly") {
        KeyStatus_AMouseEnter(item);
    } else if (item->parentWidget() == C("Pnl_Special")) {
        KeyStatus_BMouseEnter(item);
    } else {
        KeyStatusMouseEnter(item);
    }
}

// Every caption's text and enabled state is rewritten from the editor, so this must follow any
// change the editor makes.
void KeyPageView::ShowCaptions() {
    for (int k = 1; k <= keys::kButtonCount; ++k) {
        auto* caption = qobject_cast<QLabel*>(C("Key" + QString::number(k)));
        caption->setText(Q(editor_.Caption(k)));
        caption->setEnabled(editor_.Enabled(k));
    }
}

// The editor switches first, so the captions then show the new profile's assignments.
void KeyPageView::ShowProfile(int profile) {
    editor_.ShowProfile(profile);
    ShowCaptions();
}

void KeyPageView::SetProfileKeyAllowed(bool allowed) {
    editor_.SetProfileKeyAllowed(allowed);
    // The menu item follows at once; KeyByTagMouseEnter also reapplies the editor's value whenever
    // Pnl_Special opens.
    C("Key_Profile")->setEnabled(allowed);
}

void KeyPageView::TranslateCaptions() {
    // The editor looks each caption text up in the language resources; the captions are redrawn
    // afterwards.
    editor_.TranslateCaptions([](std::string_view text) { return res::FindStringKey(text); });
    ShowCaptions();
}

void KeyPageView::HideAllMenu() {
    C("Pnl_Main")->hide();
    HideSubmenus();
}

// An empty keep hides every submenu, while a name spares that one panel. For example, Pnl_Special
// stays open while the fire-key submenu cascades from it.
void KeyPageView::HideSubmenus(const QString& keep) {
    for (const QString& menu : kSubmenus)
        if (menu != keep) C(menu)->hide();
}

// Both colours are set on every call, but the Window colour shows only while auto-fill is on.
// Switching off therefore just drops the background and turns the text black.
void KeyPageView::Highlight(QWidget* item, bool on) {
    QPalette pal = item->palette();
    pal.setColor(QPalette::Window, kHighlight);
    pal.setColor(QPalette::WindowText, on ? Qt::white : Qt::black);
    item->setPalette(pal);
    item->setAutoFillBackground(on);
}

// Does nothing when the caption is missing or the editor refuses to select button k.
void KeyPageView::ShowPnlMain_OnClick(int k) {
    QWidget* caption = C("Key" + QString::number(k));
    if (!caption || !editor_.Select(k)) return;
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(pal);
    host_.EndHover(caption);
    // Any menu left open from an earlier button is closed before the main menu is placed.
    HideAllMenu();
    QWidget* menu = C("Pnl_Main");
    // The position comes from the caption's rect and the menu's size, in the same coordinates as
    // the caption's position.
    const keys::MenuPoint at = keys::PlaceMainMenu(RectOf(caption), menu->width(), menu->height());
    menu->move(at.x, at.y);
    menu->show();
    // Raised so it draws above the captions and its other siblings.
    menu->raise();
    TraceRects(menu);
}

// The editor maps the category to a submenu name. An empty name, or one with no control, closes
// the submenus instead, keeping Pnl_Special when the item sits on it.
void KeyPageView::KeyByTagMouseEnter(QWidget* item) {
    Highlight(item, true);
    const QString submenu = Q(editor_.SubmenuOf(item->objectName().toStdString()));
    // Key_Profile's enabled state is refreshed from the editor each time the special submenu
    // opens.
    if (submenu == "Pnl_Special") C("Key_Profile")->setEnabled(editor_.ProfileKeyAllowed());
    QWidget* menu = submenu.isEmpty() ? nullptr : C(submenu);
    if (!menu) {
        HideSubmenus(item->parentWidget() == C("Pnl_Special") ? "Pnl_Special" : QString());
        return;
    }
    QWidget* parent = item->parentWidget();
    QWidget* main = C("Pnl_Main");
    // The right edge of a full cascade, with the main, special and fire-key menus side by side.
    // For example, main at x 100 and 150 wide, with submenus 120 and 130 wide, gives 500.
    const int cascadeRight =
        main->x() + main->width() + C("Pnl_Special")->width() + C("Pnl_FireKey")->width();
    const keys::MenuPoint at = keys::PlaceSubmenu(RectOf(parent), RectOf(item), menu->width(),
                                                  menu->height(), cascadeRight);
    // The fire-key submenu cascades from Pnl_Special, so that panel stays open; any other submenu
    // replaces all the others.
    HideSubmenus(submenu == "Pnl_FireKey" ? "Pnl_Special" : QString());
    menu->move(at.x, at.y);
    menu->show();
    menu->raise();
    main->show();
    TraceRects(menu);
}

void KeyPageView::KeyStatusMouseEnter(QWidget* item) {
    Highlight(item, true);
}

// Key_Assembly has no submenu, so hovering it closes any submenu that was open.
void KeyPageView::KeyStatus_AMouseEnter(QWidget* item) {
    HideSubmenus();
    Highlight(item, true);
}

// Closes only the fire-key submenu that may cascade from Pnl_Special, leaving Pnl_Special itself
// open.
void KeyPageView::KeyStatus_BMouseEnter(QWidget* item) {
    C("Pnl_FireKey")->hide();
    Highlight(item, true);
}

// Accepts null because the leave route looks the item up by name.
void KeyPageView::KeyStatusMouseLeave(QWidget* item) {
    if (item) Highlight(item, false);
}

// Only items with a catalogue tag assign a function. The menus close first, then the editor
// records the function for the selected button, and the captions are redrawn.
void KeyPageView::KeyStatusOnClick(QWidget* item) {
    const int tag = TagOfItem(item->objectName());
    if (tag == keys::tag::kNone) return;  // a category: pointing at it is what counts
    HideAllMenu();
    editor_.AssignFunction(tag);
    ShowCaptions();
    Trace("assigned");
}

// The menus close even when the editor refuses a combination. The dialog is created once, as a
// child of the main window, and reused; its confirm callback applies the result.
void KeyPageView::Key_AssemblyClick() {
    HideAllMenu();
    if (!editor_.MayTakeCombination()) return;
    QWidget* window = host_.MainWindow();
    if (!dialog_) {
        dialog_ = new TForm2(host_.Pictures(), host_.OnWayland(), window);
        dialog_->onConfirm = [this](const keys::CombinationResult& r) { ApplyCombination(r); };
    }
    // Each opening passes the main window's current geometry and the current texts.
    dialog_->Open(window->geometry(), context_.Texts());
}

// The row index goes straight to the editor as the macro's position in the list.
void KeyPageView::LB_NameClick(int row) {
    HideAllMenu();
    editor_.AssignMacro(row);
    ShowCaptions();
    Trace("assigned");
}

// Called from the dialog's confirm callback; the captions are redrawn after the editor applies the
// result.
void KeyPageView::ApplyCombination(const keys::CombinationResult& result) {
    editor_.ApplyCombination(result);
    ShowCaptions();
    Trace("assigned");
}

}  // namespace kelv::app
