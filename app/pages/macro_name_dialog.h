// The macro name dialog `TForm3`: the name field (16 characters at most) with OK, Cancel and
// close. OK hands the name to the Macro page; Cancel only empties the field.
#pragma once

#include <functional>
#include <string>

#include "app/pages/key_dialog.h"

namespace kelv::app {

inline constexpr int kNameDialogWidth = kKeyDialogWidth;
inline constexpr int kNameDialogHeight = kKeyDialogHeight;
inline constexpr int kMacroNameLength = 16;

class TForm3 : public KeyDialog {
  public:
    // `wayland`: the picture's key colour is made clear instead of masked.
    TForm3(PictureCache& pictures, bool wayland, QWidget* parent = nullptr);

    // Every opening: an empty field, the texts of `texts`, centred on `main`, shown with the
    // focus in the field.
    void Open(const QRect& main, const res::StringTable& texts);
    // Called by OK with the field's text; the dialog closes unless it returns false.
    std::function<bool(const std::string&)> onConfirm;

    // Handlers.
    void IB_ConfirmClick() override;
    void IB_CancelClick() override;
};

}  // namespace kelv::app
