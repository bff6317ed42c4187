// The key-combination dialog `TForm2`: a borderless, topmost, non-modal window shaped by its
// background picture. It shows the state of keys::CombinationDialog and feeds it the keys
// pressed in its text box and the modifier boxes; Confirm hands the result on.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/widgets.h"
#include "keys/combination.h"
#include "resources/string_table.h"

class QCheckBox;
class QLineEdit;

namespace kelv::app {

inline constexpr int kComboWidth = 354;
inline constexpr int kComboHeight = 179;

class TForm2 : public QWidget, public LabelSink {
  public:
    // `wayland`: the picture's key colour is made clear instead of masked.
    TForm2(PictureCache& pictures, bool wayland, QWidget* parent = nullptr);

    // Every opening: the initial state, the texts of `texts`, centred on `main` and 40 pixels
    // lower, shown and the focus in the text box.
    void Open(const QRect& main, const res::StringTable& texts);
    // Called by Confirm, before the dialog closes.
    std::function<void(const keys::CombinationResult&)> onConfirm;

    const keys::CombinationDialog& State() const { return state_; }
    QWidget* Control(const QString& name) const { return controls_.value(name); }

    // Handlers.
    void Edt_AssemblyKeyDown(std::uint32_t keysym, bool modifierHeld);
    void ModifierClick(keys::ComboModifier modifier, bool checked);  // CB_CtrlClick and twins
    void IB_ConfirmClick();
    void IB_CancelClick();
    void IB_CloseClick() { close(); }

    // LabelSink: the two text buttons and the close area.
    void LabelEnter(QWidget* label) override;
    void LabelLeave(QWidget* label) override;
    void LabelPress(QWidget*, QMouseEvent*) override {}
    void LabelMove(QWidget*, QMouseEvent*) override {}
    void LabelRelease(QWidget*, QMouseEvent*) override {}
    void LabelClick(QWidget* label) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    template <class W>
    W* Add(W* widget, const char* name, int x, int y, int w, int h);
    void ShowState();
    void CBSetFocus();

    keys::CombinationDialog state_;
    QHash<QString, QWidget*> controls_;
    QLineEdit* edit_ = nullptr;
    std::array<QCheckBox*, 4> boxes_{};
};

}  // namespace kelv::app
