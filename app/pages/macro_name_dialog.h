// The macro name dialog `TForm3`: a borderless, topmost, non-modal window shaped by its
// background picture, with the name field (16 characters at most) and OK, Cancel and close.
// OK hands the name to the Macro page; Cancel only empties the field.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "app/widgets.h"
#include "resources/string_table.h"

class QLineEdit;

namespace kelv::app {

inline constexpr int kNameDialogWidth = 354;
inline constexpr int kNameDialogHeight = 179;
inline constexpr int kMacroNameLength = 16;

class TForm3 : public QWidget, public LabelSink {
  public:
    // `wayland`: the picture's key colour is made clear instead of masked.
    TForm3(PictureCache& pictures, bool wayland, QWidget* parent = nullptr);

    // Every opening: an empty field, the texts of `texts`, centred on `main`, shown with the
    // focus in the field.
    void Open(const QRect& main, const res::StringTable& texts);
    // Called by OK with the field's text; the dialog closes unless it returns false.
    std::function<bool(const std::string&)> onConfirm;

    QWidget* Control(const QString& name) const { return controls_.value(name); }

    // Handlers.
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

  private:
    template <class W>
    W* Add(W* widget, const char* name, int x, int y, int w, int h);

    QHash<QString, QWidget*> controls_;
    QLineEdit* edit_ = nullptr;
};

}  // namespace kelv::app
