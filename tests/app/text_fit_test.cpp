// Every caption and text of the window, its menus and dialogs, in each language: what is drawn
// (the fitted font and the pixels it leaves) against the room of the control that holds it, and
// its colour against what lies under it. With KELV_SHOT_DIR set, a picture of every scene is left
// there. Below, the fitting itself.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <cmath>

#include "app/pages/combination_dialog.h"
#include "app/pages/macro_name_dialog.h"
#include "app/text_fit.h"
#include "files_fixture.h"
#include "keys/catalogue.h"
#include "resources/image.h"
#include "resources/layout.h"

namespace kelv::app {
namespace {

// Room a text keeps from the ends of its control, and from the border that the picture of the
// option group holding it draws along its edge.
constexpr int kPadding = 2;
constexpr int kGroupMargin = 3;
// Contrast of a text with the colours under it: WCAG's least for large text. The layouts' red
// DPI level captions and the greyed unit of the insert panel stand near 4.
constexpr double kMinContrast = 3.0;

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QColor c) {
    return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

double Contrast(QColor a, QColor b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether `w` is on screen: shown, and inside its window.
bool InSight(const QWidget* w) {
    if (!w->isVisible()) return false;
    const QWidget* top = w->window();
    const QRect at(w->mapTo(top, QPoint(0, 0)), w->size());
    return top->rect().contains(at);
}

// What `w` itself paints, without its background and children: the pixels its text leaves.
QRect Ink(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const bool fill = w->autoFillBackground();
    w->setAutoFillBackground(false);
    w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    w->setAutoFillBackground(fill);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 64) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

double Size(const QFont& f) {
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF();
}

class TextFitTest : public test::WindowTest, public ::testing::WithParamInterface<int> {
  protected:
    // The Flash build shows the Update page too, with a mouse of its kind.
    TextFitTest() : WindowTest(MouseOfTheBuild()) { services.language = GetParam(); }
    static device::VirtualMouseOptions MouseOfTheBuild() {
        device::VirtualMouseOptions options;
        options.layout = test::FlashBuild() ? device::Layout::C : device::Layout::A;
        return options;
    }

    int Language() const { return GetParam(); }
    QWidget* W(const QString& name) { return Window().Control(name); }

    void Start() {
        Connect();
        Window().show();
    }

    // A text that does not fit, or cannot be read, as a line of the failure.
    void Fault(const QWidget* w, const QString& text, const QString& what) {
        const QString line = QString("%1 \"%2\": %3").arg(w->objectName(), text, what);
        if (!faults_.contains(line)) faults_ << line;
    }

    // The font and text drawn fit `room` whole, in no larger a size than the control's font.
    void CheckFitted(QWidget* w, const QString& text, const FittedText& drawn, const QRect& room) {
        if (drawn.text != text) Fault(w, text, "drawn as \"" + drawn.text + "\"");
        if (Size(drawn.font) > Size(w->font()))
            Fault(w, text, QString("drawn larger than its font, %1").arg(Size(drawn.font)));
        const double need = QFontMetricsF(drawn.font, w).horizontalAdvance(text);
        if (need > room.width())
            Fault(w, text,
                  QString("needs %1 at %2, has %3")
                      .arg(need)
                      .arg(Size(drawn.font))
                      .arg(room.width()));
    }

    // The mean colour under `rect` of `w` with `w` itself not drawn.
    static QColor Under(QWidget* w, const QRect& rect) {
        QWidget* top = w->window();
        const QRect area = QRect(w->mapTo(top, rect.topLeft()), rect.size()) & top->rect();
        if (area.isEmpty()) return Qt::black;
        QImage image(area.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        const bool shown = w->isVisible();
        w->setVisible(false);
        top->render(&image, QPoint(), QRegion(area));
        w->setVisible(shown);
        double r = 0, g = 0, b = 0;
        const int n = image.width() * image.height();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                r += c.red();
                g += c.green();
                b += c.blue();
            }
        }
        return QColor(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
    }

    // The pixels of a text: off the ends of the control it may be cut at (both for a centred
    // text, the far one for a text against one end), off the border of its option group, under
    // no box, and readable.
    QRect CheckInk(QWidget* w, const QString& text, QColor colour, Qt::Alignment align) {
        const QRect ink = Ink(w);
        if (ink.isEmpty()) return ink;
        if ((!(align & Qt::AlignLeft) && ink.left() < 1) ||
            (!(align & Qt::AlignRight) && ink.right() > w->width() - 2))
            Fault(w, text,
                  QString("drawn from %1 to %2 of %3")
                      .arg(ink.left())
                      .arg(ink.right())
                      .arg(w->width()));
        QWidget* group = w->parentWidget();
        const QRect inParent(w->mapTo(group, ink.topLeft()), ink.size());
        // Boxes and lists are drawn over the labels beside them.
        for (const QObject* o : group->children()) {
            const auto* box = qobject_cast<const QWidget*>(o);
            const bool above = qobject_cast<const QLineEdit*>(box) ||
                               qobject_cast<const QComboBox*>(box) ||
                               qobject_cast<const QAbstractItemView*>(box);
            if (above && box->isVisible() && box->geometry().intersects(inParent))
                Fault(w, text, "lies under " + box->objectName());
        }
        if (group->objectName().startsWith("Gb_") &&
            !group->rect().adjusted(kGroupMargin, 0, -kGroupMargin, 0).contains(inParent))
            Fault(w, text, "touches the edge of its group");
        // Greyed texts say that they cannot be used; their contrast is lower by design.
        if (!w->isEnabled()) return ink;
        const double contrast = Contrast(colour, Under(w, ink));
        if (contrast < kMinContrast)
            Fault(w, text, QString("contrast %1 with what is under it").arg(contrast, 0, 'f', 2));
        return ink;
    }

    void CheckLabel(QLabel* label, int reserve = 0) {
        const QString text = label->text();
        if (text.trimmed().isEmpty()) return;
        ++measured_;
        const QRect room = label->contentsRect().adjusted(kPadding, 0, -kPadding - reserve, 0);
        if (label->wordWrap()) {
            // A note in lines: all of its lines in the label.
            const QRect lines =
                QFontMetrics(label->font())
                    .boundingRect(room, static_cast<int>(label->alignment()) | Qt::TextWordWrap,
                                  text);
            if (!label->contentsRect().contains(lines))
                Fault(label, text,
                      QString("needs %1 x %2 in lines").arg(lines.width()).arg(lines.height()));
        } else {
            const auto* skinned = dynamic_cast<const SkinLabel*>(label);
            CheckFitted(label, text, skinned ? skinned->Fitted() : FittedText{label->font(), text},
                        room);
        }
        const QRect ink =
            CheckInk(label, text, label->palette().color(QPalette::WindowText), label->alignment());
        const QString name = label->objectName();
        const bool onKeyPlate = QRegularExpression("^Key[0-9]+$").match(name).hasMatch() ||
                                name == "Btn_LoadBIN" || name == "Btn_Program";
        if (onKeyPlate && !ink.isEmpty() && ink.left() <= KeyPlateMark())
            Fault(label, text, QString("drawn over the plate's mark from %1").arg(ink.left()));
    }

    // The last column of the mark along the key plate's left end: its bright blue pixels.
    static int KeyPlateMark() {
        static const int mark = [] {
            const QImage plate = ToQImage(res::LoadPicture("KeyS_01"));
            int last = -1;
            for (int x = 0; x < plate.width() / 4; ++x) {
                if (qBlue(plate.pixel(x, plate.height() / 2)) > 200) last = x;
            }
            return last;
        }();
        return mark;
    }

    void CheckBox(QCheckBox* box) {
        ++measured_;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        const auto* fitting = dynamic_cast<const FitCheckBox*>(box);
        CheckFitted(box, box->text(),
                    fitting ? fitting->Fitted() : FittedText{box->font(), box->text()}, room);
        // The mark is at the left end; the caption may be cut at the right.
        CheckInk(box, box->text(), box->palette().color(QPalette::WindowText), Qt::AlignLeft);
    }

    // Every label, check box and drop-down list in sight in `root`.
    void CheckScene(QWidget* root, const QString& scene) {
        if (const QByteArray dir = qgetenv("KELV_SHOT_DIR"); !dir.isEmpty()) {
            root->window()->grab().save(
                QString("%1/lang%2-%3.png").arg(QString(dir)).arg(Language()).arg(scene));
        }
        measured_ = 0;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!InSight(w) || w->window() != root->window()) continue;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                // A category item's ">>" takes the right end of the item.
                if (w->objectName().endsWith("_More")) continue;
                const QLabel* more = w->findChild<QLabel*>(w->objectName() + "_More");
                CheckLabel(label,
                           more ? QFontMetrics(more->font()).horizontalAdvance(">>") + 8 : 0);
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                CheckBox(box);
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i) {
                    QStyleOptionComboBox option;
                    option.initFrom(combo);
                    const QFontMetrics fm(combo->font());
                    const QSize need = combo->style()->sizeFromContents(
                        QStyle::CT_ComboBox, &option,
                        QSize(fm.horizontalAdvance(combo->itemText(i)), fm.height()), combo);
                    if (need.width() > combo->width())
                        Fault(combo, combo->itemText(i),
                              QString("needs %1, has %2").arg(need.width()).arg(combo->width()));
                }
            }
        }
        EXPECT_GT(measured_, 0) << "no text in sight in " << scene.toStdString();
    }

    // `label` showing each of `texts` in turn, then its own caption again.
    void CheckCaptions(const QString& name, const QStringList& texts) {
        auto* label = qobject_cast<QLabel*>(W(name));
        const QString own = label->text();
        for (const QString& text : texts) {
            label->setText(text);
            CheckLabel(label);
        }
        label->setText(own);
    }

    void ExpectNoFaults() {
        EXPECT_TRUE(faults_.isEmpty()) << "language " << Language() << ":\n"
                                       << faults_.join('\n').toStdString();
    }

    QStringList faults_;
    int measured_ = 0;  // texts of the scene being checked
};

TEST_P(TextFitTest, EveryPageAndMenu) {
    Start();
    CheckScene(&Window(), "main");
    for (const char* panel : {"Pnl_Main", "Pnl_MseKey", "Pnl_Special", "Pnl_FireKey", "Pnl_Media",
                              "Pnl_WWW", "Pnl_MyPC"}) {
        W(panel)->move(300, 200);
        W(panel)->show();
        CheckScene(W(panel), QString("menu-%1").arg(panel));
        W(panel)->hide();
    }
    for (const Page page : {Page::Advanced, Page::Breathing, Page::Macro, Page::Update}) {
        Window().PageSwitch(page);
        if (Window().State().currentPage != page) continue;  // Update: not offered by this build
        CheckScene(&Window(), QString::fromUtf8(PageButtonName(page).data()));
    }
    ExpectNoFaults();
}

TEST_P(TextFitTest, InsertPanelInBothKinds) {
    Start();
    Window().PageSwitch(Page::Macro);
    Window().MacroPage().LB_MacroNameClick(0);
    Window().MacroPage().Btn_InsertClick();
    for (int option : {0, 2}) {
        Window().MacroPage().CB_InsertChange(option);
        CheckScene(&Window(), QString("insert%1").arg(option));
    }
    ExpectNoFaults();
}

// Captions that change with what they show: every function a button can have, both states of
// the record buttons and of the insert panel's OK.
TEST_P(TextFitTest, CaptionsOfEveryState) {
    Start();
    const res::LanguageTable texts = res::LoadLanguageTable(Language());
    QStringList functions;
    for (const keys::CatalogueEntry& e : keys::Catalogue())
        functions << QString::fromStdString(texts.Text(e.nameKey));
    CheckCaptions("Key1", functions);
    Window().PageSwitch(Page::Macro);
    const auto t = [this](const char* key) { return test::T(Language(), key); };
    CheckCaptions("Btn_Start", {t("Str400"), t("Str401")});
    Window().MacroPage().LB_MacroNameClick(0);
    Window().MacroPage().Btn_InsertClick();
    Window().MacroPage().CB_InsertChange(2);
    CheckCaptions("Btn_InsertStart", {t("Str400"), t("Str401")});
    CheckCaptions("Btn_OK", {t("Str420"), t("Str421")});
    ExpectNoFaults();
}

TEST_P(TextFitTest, Dialogs) {
    Start();
    Window().KeyPage().ShowPnlMain_OnClick(3);
    Window().KeyPage().Key_AssemblyClick();
    TForm2* combination = Window().KeyPage().CombinationDialog();
    ASSERT_NE(combination, nullptr);
    CheckScene(combination, "combination");
    combination->close();
    Window().PageSwitch(Page::Macro);
    Window().MacroPage().LB_MacroNameClick(0);
    Window().MacroPage().Btn_NewNameClick();
    TForm3* name = Window().MacroPage().NameDialog();
    ASSERT_NE(name, nullptr);
    CheckScene(name, "name");
    name->close();
    ExpectNoFaults();
}

// A text drawn smaller leaves the control's font as the layout set it, so that a shorter text,
// another language or the layout applied again start from the layout's size.
TEST_P(TextFitTest, FontsStayTheLayouts) {
    Start();
    for (const int language : {Language(), 3, 1}) {
        Window().LanguageSwitch(language);
        const res::LayoutRead layout = res::ReadLanguageLayout(language);
        ASSERT_TRUE(layout.Ok());
        for (const auto& [control, key] : {std::pair{"Btn_Breath_1", "Size_B"},
                                           {"Btn_Main_1", "Size_B"},
                                           {"Key1", "Size_C"},
                                           {"Btn_DelMacro", "Size_F"}}) {
            auto* label = dynamic_cast<SkinLabel*>(W(control));
            ASSERT_NE(label, nullptr) << control;
            label->grab();  // drawn
            EXPECT_EQ(label->font().pointSize(), layout.Find(key)->number)
                << control << " in language " << language;
            EXPECT_LE(Size(label->Fitted().font), Size(label->font())) << control;
        }
    }
}

// A hovered caption scrolls in the size it rests in, and rests in it again after the hover.
TEST_P(TextFitTest, AHoverScrollsInTheRestingSize) {
    Start();
    for (const char* name : {"Btn_Breath_1", "Key5"}) {
        auto* label = dynamic_cast<SkinLabel*>(W(name));
        ASSERT_NE(label, nullptr);
        const QString caption = label->text();
        const QFont resting = label->Fitted().font;
        Window().LabelEnter(label);
        for (int tick = 1; tick <= 3; ++tick) {
            Window().LabelRunTimer();
            ASSERT_NE(label->text(), caption) << name << " scrolls";
            EXPECT_EQ(label->Fitted().font, resting) << name << " tick " << tick;
            EXPECT_EQ(label->Fitted().text, label->text()) << name << " scrolls whole";
        }
        Window().LabelLeave(label);
        EXPECT_EQ(label->text(), caption);
        EXPECT_EQ(label->Fitted().font, resting) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::Values(1, 2, 3));

// ---- the fitting ----------------------------------------------------------------------------

QFont Points(double size) {
    QFont f;
    f.setPointSizeF(size);
    return f;
}

double Advance(const FittedText& fit) {
    return QFontMetricsF(fit.font).horizontalAdvance(fit.text);
}

TEST(FitText, KeepsTheSizeWhereTheTextFits) {
    const QFont font = Points(11);
    const QString text = "Macro";
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    for (const int room : {width, width + 40}) {
        const FittedText fit = FitText(text, room, font);
        EXPECT_EQ(fit.text, text);
        EXPECT_EQ(fit.font.pointSizeF(), 11.0);
    }
}

// The largest half point that fits: the next half point up does not.
TEST(FitText, ShrinksToTheLargestSizeThatFits) {
    const QString text = "Breathing Light";
    const struct {
        double size;
        double roomShare;  // of the text's width at `size`
    } cases[] = {{11, 0.9}, {11, 0.75}, {9, 0.9}, {10.5, 0.8}};
    for (const auto& c : cases) {
        const QFont font = Points(c.size);
        const int room =
            static_cast<int>(QFontMetricsF(font).horizontalAdvance(text) * c.roomShare);
        const FittedText fit = FitText(text, room, font);
        EXPECT_EQ(fit.text, text);
        EXPECT_LT(fit.font.pointSizeF(), c.size);
        EXPECT_GE(fit.font.pointSizeF(), kFitFloorPoints);
        EXPECT_LE(Advance(fit), room) << c.size << " " << c.roomShare;
        const FittedText larger{Points(fit.font.pointSizeF() + 0.5), text};
        EXPECT_GT(Advance(larger), room) << c.size << " " << c.roomShare;
    }
}

// Too wide even at the floor, or at a font below it: elided there, within the room.
TEST(FitText, ElidesAtTheFloor) {
    const QString text = "A macro name of some length";
    for (const double size : {11.0, 6.0}) {
        for (const int room : {60, 8, 0}) {
            const FittedText fit = FitText(text, room, Points(size));
            EXPECT_EQ(fit.font.pointSizeF(), std::min(size, kFitFloorPoints)) << room;
            EXPECT_NE(fit.text, text) << room;
            EXPECT_LE(Advance(fit), std::max(room, 0)) << room;
            if (room == 60) {
                EXPECT_TRUE(fit.text.endsWith(QChar(0x2026))) << fit.text.toStdString();
            }
        }
    }
    const FittedText middle =
        FitText("/home/user/firmware/patch.bin", 80, Points(9), nullptr, Qt::ElideMiddle);
    EXPECT_TRUE(middle.text.endsWith("bin")) << middle.text.toStdString();
}

// A font set in pixels shrinks by pixels, down to the floor's pixels.
TEST(FitText, PixelFontsStepByPixels) {
    QFont font;
    font.setPixelSize(14);
    const QString text = "Confirm Confirm";
    const int room = static_cast<int>(QFontMetricsF(font).horizontalAdvance(text) * 0.8);
    const FittedText fit = FitText(text, room, font);
    EXPECT_EQ(fit.text, text);
    EXPECT_GT(fit.font.pixelSize(), 0);
    EXPECT_LT(fit.font.pixelSize(), 14);
    EXPECT_LE(Advance(fit), room);
    QFont larger = font;
    larger.setPixelSize(fit.font.pixelSize() + 1);
    EXPECT_GT(Advance({larger, text}), room);
}

class SkinLabelFit : public ::testing::Test {
  protected:
    SkinLabelFit() : label(nullptr, nullptr) {
        label.setFont(Points(11));
        label.setAlignment(Qt::AlignCenter);
        label.resize(97, 30);
    }
    SkinLabel label;
};

// The scrolling copies of a hovered caption are drawn whole in the caption's size; another
// text set meanwhile is fitted on its own.
TEST_F(SkinLabelFit, ScrollingCopiesKeepTheCaptionsSize) {
    const QString caption = "KB Switch Key";
    label.setText(caption);
    const FittedText still = label.Fitted();
    label.HoldFit(caption);
    for (const QString& copy : {caption.mid(1) + "    " + caption.left(1),
                                caption.mid(5) + "    " + caption.left(5), caption}) {
        label.setText(copy);
        EXPECT_EQ(label.Fitted().font, still.font) << copy.toStdString();
        EXPECT_EQ(label.Fitted().text, copy);
    }
    label.setText("Left Key");
    EXPECT_EQ(label.Fitted().font.pointSizeF(), 11.0);
}

// Names from the mouse are shown as they are, never as markup.
TEST_F(SkinLabelFit, ShowsMarkupAsText) {
    label.setText("W");
    const int plain = Ink(&label).width();
    label.setText("<b>W</b>");
    EXPECT_EQ(label.Fitted().text, "<b>W</b>");
    EXPECT_GT(Ink(&label).width(), 3 * plain);
}

}  // namespace
}  // namespace kelv::app
