#include "app/pages/combination_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

#include "app/shell_rules.h"
#include "app/window_util.h"
#include "keys/x_keysyms.h"

namespace kelv::app {
namespace {

constexpr keys::ComboModifier kBoxes[] = {keys::ComboModifier::Ctrl, keys::ComboModifier::Shift,
                                          keys::ComboModifier::Alt, keys::ComboModifier::Win};
constexpr int kBoxX[] = {56, 110, 176, 232};
// In pixels, as the dialog's other texts, whatever the desktop's font size.
constexpr int kBoxFontPixels = 12;

}  // namespace

TForm2::TForm2(PictureCache& pictures, bool wayland, QWidget* parent)
    : KeyDialog(pictures, wayland, parent,
                {"TForm2", "Assembly Key", "Img_Assembly", "Dlg_AssemblyBase", "lbl_Assembly",
                 "Edt_Assembly"}) {
    edit_->setReadOnly(true);
    edit_->installEventFilter(this);

    for (std::size_t i = 0; i < 4; ++i) {
        const keys::ComboModifier m = kBoxes[i];
        const QString caption = Q(keys::CombinationDialog::Caption(m));
        auto* box = Add(new FitCheckBox(caption, this), ("CB_" + caption).toUtf8().constData(),
                        kBoxX[i], 96, 44, 19);
        QFont font = box->font();
        font.setPixelSize(kBoxFontPixels);
        box->setFont(font);
        SetTextColour(box, Qt::white);
        // Tab reaches the boxes; a click leaves the focus in the text box, as it always did.
        box->setFocusPolicy(Qt::TabFocus);
        connect(box, &QCheckBox::clicked, this, [this, m](bool on) { ModifierClick(m, on); });
        boxes_[i] = box;
    }

    AddButtons(pictures);
}

void TForm2::Open(const QRect& main, const res::StringTable& texts) {
    state_.Reset();
    for (QCheckBox* box : boxes_) box->setChecked(false);
    ShowState();
    const Point origin = BusyPopupOrigin({main.x(), main.y()}, main.width(), main.height(),
                                         kComboWidth, kComboHeight);
    Present({origin.x, origin.y}, texts, "Str500", "Str501", "Str502");
    CBSetFocus();
}

void TForm2::ShowState() {
    edit_->setText(Q(state_.Text()));
    for (std::size_t i = 0; i < 4; ++i) boxes_[i]->setChecked(state_.Checked(kBoxes[i]));
}

void TForm2::CBSetFocus() {
    edit_->setFocus(Qt::OtherFocusReason);
}

void TForm2::Edt_AssemblyKeyDown(std::uint32_t keysym, bool modifierHeld) {
    // A swallowed key may still have started a new pair: the text is shown either way.
    state_.KeyDown(keys::VirtualKeyFromKeysym(keysym), modifierHeld);
    ShowState();
}

void TForm2::ModifierClick(keys::ComboModifier modifier, bool checked) {
    state_.Toggle(modifier, checked);
    ShowState();
    // A box toggled by keyboard keeps the focus, for the next box or Confirm.
    const auto at = std::find(std::begin(kBoxes), std::end(kBoxes), modifier);
    if (at == std::end(kBoxes) || !boxes_[static_cast<std::size_t>(at - kBoxes)]->hasFocus())
        CBSetFocus();
}

void TForm2::IB_ConfirmClick() {
    const keys::CombinationResult result = state_.Confirm();
    if (onConfirm) onConfirm(result);
    close();
}

void TForm2::IB_CancelClick() {
    state_.Clear();
    ShowState();
    CBSetFocus();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        // Every key goes to the combination, Tab, Enter and Escape included. Keys with Shift,
        // Ctrl or Alt held add nothing, so those serve the keyboard: Ctrl+Enter confirms,
        // Ctrl+Tab and Shift+Tab leave the box.
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        switch (key->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_AltGr:
            case Qt::Key_Meta:
            case Qt::Key_Super_L:
            case Qt::Key_Super_R:
                // A modifier pressed alone adds nothing; it must not start a full pair over
                // either, or the keys of Ctrl+Enter and Shift+Tab would throw it away.
                return true;
            default:
                break;
        }
        if ((mods & Qt::ControlModifier) &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            IB_ConfirmClick();
            return true;
        }
        if (key->key() == Qt::Key_Backtab ||
            (key->key() == Qt::Key_Tab && (mods & (Qt::ControlModifier | Qt::ShiftModifier)))) {
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return true;
        }
        const bool held = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        Edt_AssemblyKeyDown(key->nativeVirtualKey(), held);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelv::app
