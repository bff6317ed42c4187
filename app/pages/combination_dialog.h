// The key-combination dialog `TForm2`: a borderless, topmost, non-modal window shaped by its
// background picture. It shows the state of keys::CombinationDialog and feeds it the keys
// pressed in its text box and the modifier boxes; Confirm hands the result on.
#pragma once

#include <array>
#include <functional>

#include "app/pages/key_dialog.h"
#include "keys/combination.h"

class QCheckBox;

namespace kelv::app {

inline constexpr int kComboWidth = kKeyDialogWidth;
inline constexpr int kComboHeight = kKeyDialogHeight;

class TForm2 : public KeyDialog {
  public:
    // `wayland`: the picture's key colour is made clear instead of masked.
    TForm2(PictureCache& pictures, bool wayland, QWidget* parent = nullptr);

    // Every opening: the initial state, the texts of `texts`, centred on `main` and 40 pixels
    // lower, shown and the focus in the text box.
    void Open(const QRect& main, const res::StringTable& texts);
    // Called by Confirm, before the dialog closes.
    std::function<void(const keys::CombinationResult&)> onConfirm;

    const keys::CombinationDialog& State() const { return state_; }

    // Handlers.
    void Edt_AssemblyKeyDown(std::uint32_t keysym, bool modifierHeld);
    void ModifierClick(keys::ComboModifier modifier, bool checked);  // CB_CtrlClick and twins
    void IB_ConfirmClick() override;
    void IB_CancelClick() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowState();
    void CBSetFocus();

    keys::CombinationDialog state_;
    std::array<QCheckBox*, 4> boxes_{};
};

}  // namespace kelv::app
