#include "app/pages/macro_name_dialog.h"

#include <QLineEdit>
#include <QRegion>

#include "app/shell_rules.h"
#include "app/window_util.h"

namespace kelv::app {
namespace {

QFont PixelFont(int pixels, bool bold, const QString& family = {}) {
    QFont font;
    if (!family.isEmpty()) font.setFamily(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void SetTextColour(QWidget* w, QColor colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    w->setPalette(pal);
}

}  // namespace

template <class W>
W* TForm3::Add(W* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    controls_.insert(name, widget);
    return widget;
}

TForm3::TForm3(PictureCache& pictures, bool wayland, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("TForm3");
    setWindowTitle("Macro Name");
    setFixedSize(kNameDialogWidth, kNameDialogHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kKeyColour));
    setPalette(pal);
    setAutoFillBackground(!wayland);
    if (wayland) setAttribute(Qt::WA_TranslucentBackground);

    auto* background =
        Add(new SkinLabel(this, this), "Img_MacroName", 0, 0, kNameDialogWidth, kNameDialogHeight);
    if (wayland) {
        background->SetPicture(pictures.Keyed("Dlg_MacroNameBase", kKeyColour));
    } else {
        // The maroon areas of the picture are see-through: the window takes its shape.
        const QImage& base = pictures.Image("Dlg_MacroNameBase");
        QRegion shape;
        for (const ShapeRect& r :
             ShapeOfPicture(base.constBits(), base.width(), base.height(),
                            static_cast<std::size_t>(base.bytesPerLine()), kKeyColour & 0xFFFFFF)) {
            shape += QRect(r.x, r.y, r.width, r.height);
        }
        setMask(shape);
        background->SetPicture(pictures.Get("Dlg_MacroNameBase"));
    }

    auto* title = Add(new QLabel(this), "lbl_MacroName", 10, 25, 164, 24);
    title->setFont(PixelFont(19, true, "Arial"));
    SetTextColour(title, Qt::white);

    edit_ = Add(new QLineEdit(this), "Edt_MacroName", 56, 68, 209, 22);
    edit_->setMaxLength(kMacroNameLength);
    edit_->setFrame(false);
    edit_->setFont(PixelFont(16, false));
    edit_->setStyleSheet("QLineEdit{background:white;border:none}");

    auto* confirmHover = Add(new SkinLabel(this, this), "Img_Confirm", 44, 134, 97, 30);
    confirmHover->SetPicture(pictures.Get("Dlg_ConfirmHover"));
    confirmHover->hide();
    auto* cancelHover = Add(new SkinLabel(this, this), "Img_Cancel", 196, 134, 97, 30);
    cancelHover->SetPicture(pictures.Get("Dlg_CancelHover"));
    cancelHover->hide();
    for (const auto& [name, x] : {std::pair{"IB_Confirm", 44}, std::pair{"IB_Cancel", 196}}) {
        auto* label = Add(new SkinLabel(this, this), name, x, 134, 97, 29);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(PixelFont(14, true));
        SetTextColour(label, Qt::white);
    }
    Add(new SkinLabel(this, this), "IB_Close", 316, 6, 30, 30);
}

void TForm3::Open(const QRect& main, const res::StringTable& texts) {
    edit_->clear();
    controls_.value("Img_Confirm")->hide();
    controls_.value("Img_Cancel")->hide();
    move(main.x() + (main.width() - kNameDialogWidth) / 2,
         main.y() + (main.height() - kNameDialogHeight) / 2);
    qobject_cast<QLabel*>(controls_.value("lbl_MacroName"))->setText(Q(texts.Text("Str510")));
    qobject_cast<QLabel*>(controls_.value("IB_Confirm"))->setText(Q(texts.Text("Str511")));
    qobject_cast<QLabel*>(controls_.value("IB_Cancel"))->setText(Q(texts.Text("Str512")));
    show();
    raise();
    activateWindow();
    edit_->setFocus(Qt::OtherFocusReason);
}

void TForm3::IB_ConfirmClick() {
    const bool close = !onConfirm || onConfirm(edit_->text().toStdString());
    if (close) this->close();
}

void TForm3::IB_CancelClick() {
    edit_->clear();
    edit_->setFocus(Qt::OtherFocusReason);
}

void TForm3::LabelEnter(QWidget* label) {
    if (label->objectName() == "IB_Confirm") controls_.value("Img_Confirm")->show();
    if (label->objectName() == "IB_Cancel") controls_.value("Img_Cancel")->show();
}

void TForm3::LabelLeave(QWidget* label) {
    if (label->objectName() == "IB_Confirm") controls_.value("Img_Confirm")->hide();
    if (label->objectName() == "IB_Cancel") controls_.value("Img_Cancel")->hide();
}

void TForm3::LabelClick(QWidget* label) {
    const QString name = label->objectName();
    if (name == "IB_Confirm") IB_ConfirmClick();
    if (name == "IB_Cancel") IB_CancelClick();
    if (name == "IB_Close") IB_CloseClick();
}

}  // namespace kelv::app
