// The window in the desktop session: the id and icon it is known by, Qt's own texts in its
// language, the busy pop-up as the main window's own, and the Update page kept from a mouse it
// cannot program.
#include <QApplication>
#include <QIcon>
#include <QWindow>

#include "app/session.h"
#include "window_fixture.h"

namespace kelv::app {
namespace {

using test::T;

class WindowSessionTest : public test::WindowTest {};

TEST_F(WindowSessionTest, KnownByTheDesktopEntrysIdWithThePackagedIcon) {
    SetApplicationIdentity();
    SetApplicationIcon();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "com.example.kelv731x");
    EXPECT_EQ(QApplication::applicationName(), "kelv731x");
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {48, 64, 128}) EXPECT_FALSE(icon.pixmap(size, size).isNull()) << size;
    EXPECT_FALSE(Window().windowIcon().isNull());
}

TEST_F(WindowSessionTest, TheBusyPopupBelongsToTheMainWindow) {
    Window().show();
    TFormLoadingUI* busy = Window().Busy();
    EXPECT_EQ(busy->parentWidget(), &Window());
    EXPECT_TRUE(busy->isWindow());
    busy->show();
    ASSERT_NE(busy->windowHandle(), nullptr);
    EXPECT_EQ(busy->windowHandle()->transientParent(), Window().windowHandle());
    busy->hide();
}

// Qt's message box buttons and dialogs speak the window's language, also after a switch.
TEST_F(WindowSessionTest, QtsOwnTextsFollowTheLanguage) {
    QtTranslations qtTexts;
    ASSERT_TRUE(qtTexts.Use(1)) << "Qt's translations are missing: install qt6-translations-l10n";
    qtTexts.Use(3);
    services.qtTexts = &qtTexts;
    services.language = 3;
    const auto open = [] { return QCoreApplication::translate("QPlatformTheme", "Open"); };
    Window();
    EXPECT_EQ(open(), "Open");
    Window().LanguageSwitch(1);
    const QString simplified = open();
    EXPECT_NE(simplified, "Open");
    Window().LanguageSwitch(2);
    EXPECT_NE(open(), "Open");
    EXPECT_NE(open(), simplified);
    Window().LanguageSwitch(3);
    EXPECT_EQ(open(), "Open");
}

// An I2C mouse in this I2C build: no Update page in any language, even where the layout puts
// its button, and none by a page switch.
TEST_F(WindowSessionTest, NoUpdatePageForAMouseItCannotProgram) {
    services.language = 2;
    const auto shown = [this] {
        int n = 0;
        for (int c = 1; c <= 5; ++c) n += Shown(("Btn_Update_" + std::to_string(c)).c_str());
        return n;
    };
    EXPECT_EQ(shown(), 0) << "at start-up";
    Connect();
    for (const int language : {3, 2, 1, 3}) {
        Window().LanguageSwitch(language);
        EXPECT_EQ(shown(), 0) << "language " << language;
    }
    Window().PageSwitch(Page::Update);
    EXPECT_EQ(Window().State().currentPage, Page::Main);
    EXPECT_EQ(VisibleGroup(), 1);
    EXPECT_EQ(prompt.messages, std::vector<QString>{T(3, "Str444")});
    EXPECT_TRUE(mouse.Log().empty());
}

}  // namespace
}  // namespace kelv::app
