/*
 * Sets up how the program presents itself to the desktop session: its application id, its icon
 * from the theme or from built-in resources, Qt's own translations for the chosen language, and a
 * scale factor at which the fixed-size window fits the primary screen. SetApplicationIdentity
 * belongs before any window exists. ScaleFactorToFit needs a running application, and its result
 * is meant for the next one.
 */
#include "app/session.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <cmath>

#include "app/design.h"
#include "app/launch.h"
#include "kelv/version.h"

// The icons' resource is in a static library: named here so that it is linked in.
static void InitIcons() {
    Q_INIT_RESOURCE(icons);
}

namespace kelv::app {

QString ApplicationId() {
    return QString::fromLatin1(kAppId.data(), static_cast<qsizetype>(kAppId.size()));
}

QIcon ApplicationIcon() {
    // The resource must be registered before the ":/icons/..." paths below can be read.
    InitIcons();
    // Files are read only when a size is asked for.
    QIcon packaged;
    for (const int size : {48, 64, 128, 256})
        packaged.addFile(QString(":/icons/%1x%1/kelv731x.png").arg(size), QSize(size, size));
    // The theme's icon for the application id wins; the packaged sizes are only the fallback.
    return QIcon::fromTheme(ApplicationId(), packaged);
}

void SetApplicationIdentity() {
    QApplication::setApplicationName("kelv731x");
    QGuiApplication::setDesktopFileName(ApplicationId());
}

void SetApplicationIcon() {
    QApplication::setWindowIcon(ApplicationIcon());
}

QtTranslations::~QtTranslations() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

bool QtTranslations::Use(int language) {
    // The previous translator is removed first, so a failed load or language 3 leaves Qt in
    // English rather than in the old language.
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
    if (language != 1 && language != 2) return true;
    auto translator = std::make_unique<QTranslator>();
    const QString name = language == 1 ? "qtbase_zh_CN" : "qtbase_zh_TW";
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator.get());
    // The member takes ownership only after installation; the destructor uninstalls it before the
    // unique_ptr deletes it.
    translator_ = std::move(translator);
    return true;
}

double ScaleFactorToFit() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    // The screen's factor is Qt's own factor times the platform's.
    const qreal total = screen->devicePixelRatio();
    const QRect area = screen->availableGeometry();
    const double fit = FittingScale(total, static_cast<int>(std::lround(area.width() * total)),
                                    static_cast<int>(std::lround(area.height() * total)),
                                    kWindowWidth, kWindowHeight);
    if (fit >= total) return 0;
    bool ok = false;
    double own = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || !std::isfinite(own) || own <= 0) own = 1;
    // The result is relative to any QT_SCALE_FACTOR already set, floored to thousandths and kept
    // above zero: with total 2, fit 1.5 and no variable, 1 × 1.5 / 2 gives 0.75.
    return std::max(std::floor(own * fit / total * 1000) / 1000, 0.001);
}

}  // namespace kelv::app
