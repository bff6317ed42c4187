/*
 * Builds the skin shared by the small key dialogs. The constructor adds the background, caption
 * and text box. A subclass adds its own controls, then calls AddButtons, then calls Present on
 * each opening. Every control goes through Add into `controls_`, and later lookups by name depend
 * on that. Hover and click callbacks from the skin labels are dispatched by object name to the
 * virtual Confirm and Cancel handlers or to close. Present looks up the button labels, so it needs
 * AddButtons to have run first.
 */
#include "app/pages/key_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegion>

#include "app/shell_rules.h"
#include "app/window_util.h"

namespace kelv::app {
namespace {

// The size is given in pixels, so the text keeps its size whatever the desktop's font scaling. An
// empty family keeps the default font.
QFont PixelFont(int pixels, bool bold, const QString& family = {}) {
    QFont font;
    if (!family.isEmpty()) font.setFamily(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

void SetTextColour(QWidget* w, QColor colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    w->setPalette(pal);
}

KeyDialog::KeyDialog(PictureCache& pictures, bool wayland, QWidget* parent,
                     const KeyDialogNames& names)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      names_(names) {
    setObjectName(names.object);
    setWindowTitle(names.title);
    setFixedSize(kKeyDialogWidth, kKeyDialogHeight);
    QPalette pal = palette();
    // The window is filled with the key colour. Without Wayland autofill paints it; with Wayland
    // the background is made translucent instead.
    pal.setColor(QPalette::Window, QColor(kKeyColour));
    setPalette(pal);
    setAutoFillBackground(!wayland);
    if (wayland) setAttribute(Qt::WA_TranslucentBackground);

    auto* background =
        Add(new SkinLabel(this, this), names.background, 0, 0, kKeyDialogWidth, kKeyDialogHeight);
    if (wayland) {
        background->SetPicture(pictures.Keyed(names.picture, kKeyColour));
    } else {
        // The maroon areas of the picture are see-through: the window takes its shape.
        const QImage& base = pictures.Image(names.picture);
        QRegion shape;
        // `kKeyColour & 0xFFFFFF` keeps only the low 24 bits, the RGB part, for the comparison.
        // The rectangles found are joined into one region.
        for (const ShapeRect& r :
             ShapeOfPicture(base.constBits(), base.width(), base.height(),
                            static_cast<std::size_t>(base.bytesPerLine()), kKeyColour & 0xFFFFFF)) {
            shape += QRect(r.x, r.y, r.width, r.height);
        }
        // The mask cuts away every pixel outside the region, which gives the window its shape.
        setMask(shape);
        background->SetPicture(pictures.Get(names.picture));
    }

    auto* caption = Add(new QLabel(this), names.caption, 10, 25, 164, 24);
    caption->setFont(PixelFont(19, true, "Arial"));
    SetTextColour(caption, Qt::white);

    // `edit_` is kept for the subclasses, which use it as their input box.
    edit_ = Add(new QLineEdit(this), names.edit, 56, 68, 209, 22);
    edit_->setFrame(false);
    edit_->setFont(PixelFont(16, false));
    edit_->setStyleSheet("QLineEdit{background:white;border:none}");
}

void KeyDialog::AddButtons(PictureCache& pictures) {
    // The hover pictures are added before their text labels, so the labels lie above them. They
    // stay hidden until LabelEnter shows them.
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
        // Tab focus lets Enter and Space in keyPressEvent reach the label through LabelClick.
        label->setFocusPolicy(Qt::TabFocus);
    }
    Add(new SkinLabel(this, this), "IB_Close", 316, 6, 30, 30)->setFocusPolicy(Qt::TabFocus);
}

void KeyDialog::Present(QPoint topLeft, const res::StringTable& texts, const char* captionKey,
                        const char* confirmKey, const char* cancelKey) {
    // The hovers are reset because one left shown when the dialog last closed would otherwise
    // appear on opening.
    controls_.value("Img_Confirm")->hide();
    controls_.value("Img_Cancel")->hide();
    move(topLeft);
    // The caption label is found by the name given at construction, and the button labels by their
    // fixed names.
    qobject_cast<QLabel*>(controls_.value(names_.caption))->setText(Q(texts.Text(captionKey)));
    qobject_cast<QLabel*>(controls_.value("IB_Confirm"))->setText(Q(texts.Text(confirmKey)));
    qobject_cast<QLabel*>(controls_.value("IB_Cancel"))->setText(Q(texts.Text(cancelKey)));
    show();
    raise();
    activateWindow();
}

void KeyDialog::keyPressEvent(QKeyEvent* event) {
    QWidget* focus = focusWidget();
    // A focused skin label counts as a button: Enter and Space then act on that label instead of
    // on Confirm.
    const bool button = focus && dynamic_cast<SkinLabel*>(focus);
    switch (event->key()) {
        case Qt::Key_Escape:
            IB_CloseClick();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (button) {
                LabelClick(focus);
            } else {
                IB_ConfirmClick();
            }
            return;
        case Qt::Key_Space:
            if (button) {
                LabelClick(focus);
                return;
            }
            break;
        default:
            break;
    }
    // Space with no button focused, and every other key, get the default widget handling.
    QWidget::keyPressEvent(event);
}

// Only Confirm and Cancel have hover pictures; the close area has none, so entering it changes
// nothing.
void KeyDialog::LabelEnter(QWidget* label) {
    if (label->objectName() == "IB_Confirm") controls_.value("Img_Confirm")->show();
    if (label->objectName() == "IB_Cancel") controls_.value("Img_Cancel")->show();
}

void KeyDialog::LabelLeave(QWidget* label) {
    if (label->objectName() == "IB_Confirm") controls_.value("Img_Confirm")->hide();
    if (label->objectName() == "IB_Cancel") controls_.value("Img_Cancel")->hide();
}

// Dispatch is by object name, so any other label that reports a click is ignored.
void KeyDialog::LabelClick(QWidget* label) {
    const QString name = label->objectName();
    if (name == "IB_Confirm") IB_ConfirmClick();
    if (name == "IB_Cancel") IB_CancelClick();
    if (name == "IB_Close") IB_CloseClick();
}

}  // namespace kelv::app
