// Pages 2..5 are built when first needed: a page built late must look and behave as one built
// with the window. Two windows go through the same steps, one with every page built before its
// start-up, one building them afterwards; then every control of both is compared.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <QTextStream>

#include <functional>
#include <memory>
#include <string>

#include "app/design.h"
#include "app/main_window.h"
#include "app/services.h"
#include "device/virtual_mouse.h"
#include "resources/bundle.h"

namespace kelv::app::test {
namespace {

// Owns everything the window is handed. Members are built in declaration order and destroyed in
// reverse: the clock comes before the mouse that takes it, the port after the mouse it points at,
// and the window last, so the window is destroyed before the objects its services point to.
struct Fixture {
    // The two windows under comparison differ only in pagesFirst. With startDevTimer off, the
    // scenarios below drive every read of the mouse by calling DevTimerTimer themselves.
    Fixture(bool pagesFirst, int language) : mouse(clock, res::Get("KELV731xData"), Quiet()) {
        services.port = &port;
        services.clock = &clock;
        services.prompt = &prompt;
        services.startDevTimer = false;
        services.buildPagesFirst = pagesFirst;
        services.language = language;
        // The window is made only after every pointer and flag in services is set, because its
        // constructor is handed them.
        window = std::make_unique<TForm1>(services);
    }
    // Options for a mouse that keeps no log of its reports.
    static device::VirtualMouseOptions Quiet() {
        device::VirtualMouseOptions options;
        options.keepLog = false;
        return options;
    }
    FakeClock clock;
    device::VirtualMouse mouse;
    device::VirtualHidPort port{&mouse};
    RecordingPrompt prompt;
    WindowServices services;
    std::unique_ptr<TForm1> window;
};

// The HexArgb form keeps the alpha channel, so a colour that differs only in transparency still
// shows up; opaque black gives "#ff000000".
QString Colour(const QPalette& p, QPalette::ColorRole role) {
    return p.color(role).name(QColor::HexArgb);
}

// Everything a user can see or use of a control, and what the program reads back from it.
std::string Describe(TForm1& window, const QString& name) {
    // A design name with no widget yields a "missing" line instead of a null dereference, so such
    // a control still fails the comparison.
    QWidget* w = window.Control(name);
    if (!w) return (name + ": missing").toStdString();
    // As it is drawn: style sheets are applied when a widget is first polished.
    w->ensurePolished();
    QString out;
    QTextStream s(&out);
    // The parent's name and the widget's index among that parent's children are compared, so a
    // page built later must also stack its children in the same order. An index of -1 stands for
    // no parent.
    const QWidget* parent = w->parentWidget();
    // isHidden is used rather than isVisible because it depends only on the widget's own hide
    // state, not on whether its page is on screen, so the two windows can be compared whichever
    // page is current.
    s << name << " " << w->metaObject()->className() << " parent "
      << (parent ? parent->objectName() : "-") << " at "
      << (parent ? parent->children().indexOf(w) : -1) << " " << w->x() << "," << w->y() << " "
      << w->width() << "x" << w->height() << (w->isHidden() ? " hidden" : "")
      << (w->isEnabled() ? "" : " disabled") << " font " << w->font().pointSize() << " "
      << Colour(w->palette(), QPalette::WindowText) << Colour(w->palette(), QPalette::Text)
      << Colour(w->palette(), QPalette::Base) << Colour(w->palette(), QPalette::Window) << " sheet["
      << w->styleSheet() << "] tip[" << w->toolTip() << "] name[" << w->accessibleName()
      << "] picture[" << window.PictureOf(name) << "]";
    // Each qobject_cast yields null for other classes, so only the parts that match the widget's
    // class are appended.
    if (const auto* label = qobject_cast<QLabel*>(w))
        s << " text[" << label->text() << "] align " << label->alignment();
    if (const auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Only whether a validator is present is compared, not what it accepts.
        s << " text[" << edit->text() << "] align " << edit->alignment() << " max "
          << edit->maxLength() << (edit->isReadOnly() ? " read-only" : "")
          << (edit->validator() ? " validated" : "");
    }
    if (const auto* memo = qobject_cast<QPlainTextEdit*>(w))
        s << " text[" << memo->toPlainText() << "]";
    // A currentRow of -1 means no row is selected; it must match too.
    if (const auto* list = qobject_cast<QListWidget*>(w)) {
        s << " row " << list->currentRow() << " items";
        for (int i = 0; i < list->count(); ++i) s << " [" << list->item(i)->text() << "]";
    }
    if (const auto* combo = qobject_cast<QComboBox*>(w)) {
        s << " index " << combo->currentIndex() << " items";
        for (int i = 0; i < combo->count(); ++i) s << " [" << combo->itemText(i) << "]";
    }
    // Buttons that cannot be checked read "unchecked".
    if (const auto* button = qobject_cast<QAbstractButton*>(w))
        s << (button->isChecked() ? " checked" : " unchecked");
    return out.toStdString();
}

// what names the case in test output through PrintTo. The language is passed to both fixtures, and
// steps run once on each window.
struct Scenario {
    const char* what;
    int language;
    std::function<void(Fixture&)> steps;
};

class PageBuild : public ::testing::TestWithParam<Scenario> {};

// Found by googletest through argument-dependent lookup, so a failing case is printed by its
// description.
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.what;
}

TEST_P(PageBuild, APageBuiltLaterEqualsOneBuiltWithTheWindow) {
    const Scenario& scenario = GetParam();
    Fixture first(true, scenario.language);
    Fixture later(false, scenario.language);
    // Confirms that the later window really has none of pages 2 to 5 yet; otherwise the comparison
    // would show nothing.
    for (int group = 2; group <= 5; ++group) EXPECT_FALSE(later.window->PageBuilt(group));
    scenario.steps(first);
    scenario.steps(later);
    // What the steps left for the event loop (the accessible names of a new language).
    QCoreApplication::processEvents();
    // The pages are built only after the steps, so they must pick up whatever state the steps
    // left: the language, the mouse's values and the current page.
    later.window->BuildAllPages();
    // Walks every control in the design, those of the main window as well as those of the pages.
    for (const ControlDesign& d : WindowDesign()) {
        const QString name = QString::fromStdString(d.name);
        EXPECT_EQ(Describe(*later.window, name), Describe(*first.window, name));
    }
    // Building the pages first must not change what start-up records either.
    EXPECT_EQ(later.window->StartupLog(), first.window->StartupLog());
}

INSTANTIATE_TEST_SUITE_P(Steps, PageBuild,
                         ::testing::Values(Scenario{"no mouse", 1, [](Fixture&) {}},
                                           Scenario{"started in English", 3, [](Fixture&) {}},
                                           Scenario{"mouse read", 1,
                                                    [](Fixture& f) { f.window->DevTimerTimer(); }},
                                           Scenario{"mouse read, then gone", 2,
                                                    [](Fixture& f) {
                                                        // The second read runs after the unplug, so it sees
                                                        // the mouse gone.
                                                        f.window->DevTimerTimer();
                                                        f.mouse.Unplug();
                                                        f.window->DevTimerTimer();
                                                    }},
                                           Scenario{"languages switched", 1,
                                                    [](Fixture& f) {
                                                        // Two switches away from the starting language 1.
                                                        f.window->LanguageSwitch(2);
                                                        f.window->LanguageSwitch(3);
                                                    }},
                                           Scenario{"some pages shown", 1,
                                                    [](Fixture& f) {
                                                        f.window->DevTimerTimer();
                                                        // A page is shown, the language changes while it is
                                                        // up, and then the Main page comes back.
                                                        f.window->PageSwitch(Page::Breathing);
                                                        f.window->LanguageSwitch(3);
                                                        f.window->PageSwitch(Page::Main);
                                                    }},
                                           Scenario{"defaults restored", 1, [](Fixture& f) {
                                                        f.window->DevTimerTimer();
                                                        // The reset runs after a read, so defaults replace
                                                        // values that came from the mouse.
                                                        f.window->Btn_Reset_0Click();
                                                    }}));

// What is written back from the pages (a profile file saved) needs no page to have been shown,
// nor builds one.
TEST(PageBuildValues, ThePagesValuesAreThoseOfTheMouseBeforeTheyAreShown) {
    Fixture first(true, 1);
    Fixture later(false, 1);
    // Both windows get the same read and then the same write-back from the page widgets.
    for (Fixture* f : {&first, &later}) {
        f->window->DevTimerTimer();
        f->window->UIToDataBuf();
    }
    EXPECT_EQ(first.window->Image().PageParameter(), later.window->Image().PageParameter());
    // The write-back must not have built any page in the later window.
    for (int group = 2; group <= 5; ++group) EXPECT_FALSE(later.window->PageBuilt(group));
}

}  // namespace
}  // namespace kelv::app::test
