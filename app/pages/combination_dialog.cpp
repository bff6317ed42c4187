#include "app/pages/combination_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegion>

#include "app/shell_rules.h"
#include "app/window_util.h"
#include "keys/x_keysyms.h"

namespace kelv::app {
namespace {

constexpr keys::ComboModifier kBoxes[] = {keys::ComboModifier::Ctrl, keys::ComboModifier::Shift,
                                          keys::ComboModifier::Alt, keys::ComboModifier::Win};
constexpr int kBoxX[] = {56, 110, 176, 232};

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
W* TForm2::Add(W* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    controls_.insert(name, widget);
    return widget;
}

TForm2::TForm2(PictureCache& pictures, bool wayland, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("TForm2");
    setWindowTitle("Assembly Key");
    setFixedSize(kComboWidth, kComboHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kKeyColour));
    setPalette(pal);
    setAutoFillBackground(!wayland);
    if (wayland) setAttribute(Qt::WA_TranslucentBackground);

    auto* background =
        Add(new SkinLabel(this, this), "Img_Assembly", 0, 0, kComboWidth, kComboHeight);
    const QImage& base = pictures.Image("Dlg_AssemblyBase");
    if (wayland) {
        background->SetPicture(pictures.Keyed("Dlg_AssemblyBase", kKeyColour));
    } else {
        // The maroon areas of the picture are see-through: the window takes its shape.
        QRegion shape;
        for (const ShapeRect& r :
             ShapeOfPicture(base.constBits(), base.width(), base.height(),
                            static_cast<std::size_t>(base.bytesPerLine()), kKeyColour & 0xFFFFFF)) {
            shape += QRect(r.x, r.y, r.width, r.height);
        }
        setMask(shape);
        background->SetPicture(pictures.Get("Dlg_AssemblyBase"));
    }

    auto* title = Add(new QLabel(this), "lbl_Assembly", 10, 25, 164, 24);
    title->setFont(PixelFont(19, true, "Arial"));
    SetTextColour(title, Qt::white);

    edit_ = Add(new QLineEdit(this), "Edt_Assembly", 56, 68, 209, 22);
    edit_->setReadOnly(true);
    edit_->setFrame(false);
    edit_->setFont(PixelFont(16, false));
    edit_->setStyleSheet("QLineEdit{background:white;border:none}");
    edit_->installEventFilter(this);

    for (std::size_t i = 0; i < 4; ++i) {
        const keys::ComboModifier m = kBoxes[i];
        const QString caption = Q(keys::CombinationDialog::Caption(m));
        auto* box = Add(new QCheckBox(caption, this), ("CB_" + caption).toUtf8().constData(),
                        kBoxX[i], 96, 44, 19);
        SetTextColour(box, Qt::white);
        connect(box, &QCheckBox::clicked, this, [this, m](bool on) { ModifierClick(m, on); });
        boxes_[i] = box;
    }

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

void TForm2::Open(const QRect& main, const res::StringTable& texts) {
    state_.Reset();
    for (QCheckBox* box : boxes_) box->setChecked(false);
    controls_.value("Img_Confirm")->hide();
    controls_.value("Img_Cancel")->hide();
    const Point origin = BusyPopupOrigin({main.x(), main.y()}, main.width(), main.height(),
                                         kComboWidth, kComboHeight);
    move(origin.x, origin.y);
    qobject_cast<QLabel*>(controls_.value("lbl_Assembly"))->setText(Q(texts.Text("Str500")));
    qobject_cast<QLabel*>(controls_.value("IB_Confirm"))->setText(Q(texts.Text("Str501")));
    qobject_cast<QLabel*>(controls_.value("IB_Cancel"))->setText(Q(texts.Text("Str502")));
    ShowState();
    show();
    raise();
    activateWindow();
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
        // Every key goes to the combination, Tab and Enter included.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool held =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        Edt_AssemblyKeyDown(key->nativeVirtualKey(), held);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::LabelEnter(QWidget* label) {
    if (label->objectName() == "IB_Confirm") controls_.value("Img_Confirm")->show();
    if (label->objectName() == "IB_Cancel") controls_.value("Img_Cancel")->show();
}

void TForm2::LabelLeave(QWidget* label) {
    if (label->objectName() == "IB_Confirm") controls_.value("Img_Confirm")->hide();
    if (label->objectName() == "IB_Cancel") controls_.value("Img_Cancel")->hide();
}

void TForm2::LabelClick(QWidget* label) {
    const QString name = label->objectName();
    if (name == "IB_Confirm") IB_ConfirmClick();
    if (name == "IB_Cancel") IB_CancelClick();
    if (name == "IB_Close") IB_CloseClick();
}

}  // namespace kelv::app
