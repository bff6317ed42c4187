// Every caption and text of the window, its menus and dialogs, in each language, measured with
// the fonts it is drawn in against the control that holds it, and its colour against what lies
// under it. With KELV_SHOT_DIR set, a picture of every scene is left there.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QStyleOptionComboBox>

#include <cmath>

#include "app/pages/combination_dialog.h"
#include "app/pages/macro_name_dialog.h"
#include "keys/catalogue.h"
#include "window_fixture.h"

namespace kelv::app {
namespace {

// Room a text keeps from the ends of its control, and from the edge of the option group (whose
// picture draws its border there) that holds it.
constexpr int kPadding = 2;
constexpr int kGroupMargin = 8;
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

class TextFitTest : public test::WindowTest, public ::testing::WithParamInterface<int> {
  protected:
    TextFitTest() { services.language = GetParam(); }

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

    // The rectangle a label's text is drawn in, in the label's coordinates.
    static QRect TextRect(const QLabel* label, const QString& text) {
        const QFontMetrics fm(label->font());
        const QRect box = label->contentsRect();
        int flags = static_cast<int>(label->alignment());
        if (label->wordWrap()) flags |= Qt::TextWordWrap;
        QRect r = fm.boundingRect(box, flags, text);
        if (!label->wordWrap()) {
            // boundingRect clips leading and trailing spaces' advances; the label does not.
            const int advance = fm.horizontalAdvance(text);
            if (label->alignment() & Qt::AlignHCenter) {
                r.setLeft(box.center().x() + 1 - advance / 2);
            } else if (label->alignment() & Qt::AlignRight) {
                r.setLeft(box.right() + 1 - advance);
            } else {
                r.setLeft(box.left());
            }
            r.setWidth(advance);
            // Vertically the glyphs count, not the font's line height: CJK fonts' lines are
            // taller than their glyphs.
            int baseline = box.top() + (box.height() - fm.height()) / 2 + fm.ascent();
            if (label->alignment() & Qt::AlignTop) baseline = box.top() + fm.ascent();
            if (label->alignment() & Qt::AlignBottom) baseline = box.bottom() + 1 - fm.descent();
            const QRect ink = fm.tightBoundingRect(text);
            r.setTop(baseline + ink.top());
            r.setHeight(ink.height());
        }
        return r;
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

    // A label's text inside the label, inside the option group that holds it, and readable.
    void CheckLabel(QLabel* label, const QString& text, int reserve = 0) {
        if (text.trimmed().isEmpty()) return;
        ++measured_;
        const QRect r = TextRect(label, text);
        // A centred text keeps its padding on both ends, a text against one end on the other.
        const Qt::Alignment align = label->alignment();
        const int left = align & Qt::AlignLeft ? 0 : kPadding;
        const int right = align & Qt::AlignRight ? 0 : kPadding;
        const QRect room = label->contentsRect().adjusted(left, 0, -right - reserve, 0);
        if (!room.contains(r)) {
            Fault(label, text,
                  QString("needs %1 x %2, has %3 x %4")
                      .arg(r.width())
                      .arg(r.height())
                      .arg(room.width())
                      .arg(room.height()));
            return;
        }
        const QWidget* group = label->parentWidget();
        // Boxes and lists are drawn over the labels beside them.
        const QRect inParent(label->mapTo(group, r.topLeft()), r.size());
        for (const QObject* o : group->children()) {
            const auto* box = qobject_cast<const QWidget*>(o);
            const bool above = qobject_cast<const QLineEdit*>(box) ||
                               qobject_cast<const QComboBox*>(box) ||
                               qobject_cast<const QAbstractItemView*>(box);
            if (above && box->isVisible() && box->geometry().intersects(inParent))
                Fault(label, text, "lies under " + box->objectName());
        }
        if (group->objectName().startsWith("Gb_")) {
            const QRect inGroup(label->mapTo(group, r.topLeft()), r.size());
            const QRect inner = group->rect().adjusted(kGroupMargin, 0, -kGroupMargin, 0);
            if (!inner.contains(inGroup)) Fault(label, text, "touches the edge of its group");
        }
        // Greyed texts say that they cannot be used; their contrast is lower by design.
        if (!label->isEnabled()) return;
        const QColor ink = label->palette().color(QPalette::WindowText);
        const double contrast = Contrast(ink, Under(label, r));
        if (contrast < kMinContrast)
            Fault(label, text,
                  QString("contrast %1 with what is under it").arg(contrast, 0, 'f', 2));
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
                const QLabel* more = w->findChild<QLabel*>(w->objectName() + "_More");
                const int reserve =
                    more ? QFontMetrics(more->font()).horizontalAdvance(">>") + 8 : 0;
                if (w->objectName().endsWith("_More")) continue;
                CheckLabel(label, label->text(), reserve);
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                if (box->sizeHint().width() > box->width())
                    Fault(
                        box, box->text(),
                        QString("needs %1, has %2").arg(box->sizeHint().width()).arg(box->width()));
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
    auto* key = qobject_cast<QLabel*>(W("Key1"));
    for (const keys::CatalogueEntry& e : keys::Catalogue())
        CheckLabel(key, QString::fromStdString(texts.Text(e.nameKey)));
    Window().PageSwitch(Page::Macro);
    for (const char* k : {"Str400", "Str401"})
        CheckLabel(qobject_cast<QLabel*>(W("Btn_Start")), test::T(Language(), k));
    Window().MacroPage().LB_MacroNameClick(0);
    Window().MacroPage().Btn_InsertClick();
    Window().MacroPage().CB_InsertChange(2);
    for (const char* k : {"Str400", "Str401"})
        CheckLabel(qobject_cast<QLabel*>(W("Btn_InsertStart")), test::T(Language(), k));
    for (const char* k : {"Str420", "Str421"})
        CheckLabel(qobject_cast<QLabel*>(W("Btn_OK")), test::T(Language(), k));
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

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace kelv::app
