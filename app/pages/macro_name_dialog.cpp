/*
 * The macro name dialog, built on KeyDialog. The constructor passes its control names and caps the
 * field's length. Open clears the field and centres the dialog on the main window. OK hands the
 * text to onConfirm and closes unless that returns false.
 */
#include "app/pages/macro_name_dialog.h"

#include <QLineEdit>

namespace kelv::app {

TForm3::TForm3(PictureCache& pictures, bool wayland, QWidget* parent)
    : KeyDialog(pictures, wayland, parent,
                {"TForm3", "Macro Name", "Img_MacroName", "Dlg_MacroNameBase", "lbl_MacroName",
                 "Edt_MacroName"}) {
    edit_->setMaxLength(kMacroNameLength);
    AddButtons(pictures);
}

void TForm3::Open(const QRect& main, const res::StringTable& texts) {
    edit_->clear();
    Present({main.x() + (main.width() - kNameDialogWidth) / 2,
             main.y() + (main.height() - kNameDialogHeight) / 2},
            texts, "Str510", "Str511", "Str512");
    edit_->setFocus(Qt::OtherFocusReason);
}

void TForm3::IB_ConfirmClick() {
    // With no callback set, OK simply closes the dialog.
    const bool close = !onConfirm || onConfirm(edit_->text().toStdString());
    if (close) this->close();
}

void TForm3::IB_CancelClick() {
    edit_->clear();
    edit_->setFocus(Qt::OtherFocusReason);
}

}  // namespace kelv::app
