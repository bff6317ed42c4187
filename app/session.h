// The application's place in the desktop session: the id the desktop knows it by, its icon,
// Qt's own texts in the window's language, and a scale at which the window fits the screen.
#pragma once

#include <QIcon>
#include <QString>
#include <QTranslator>
#include <memory>

namespace kelv::app {

// The application id of the desktop entry, the AppStream metadata and the icons.
QString ApplicationId();
// The icon theme's icon of that id, else the packaged icons built into the program.
QIcon ApplicationIcon();
// Names the application to the session before its windows exist: "kelv731x" (X11's
// WM_CLASS, the desktop entry's StartupWMClass) and the desktop entry's id (Wayland's app_id).
void SetApplicationIdentity();
// The window icon of every window. Looking it up and decoding it takes milliseconds that the
// first frame need not wait for.
void SetApplicationIcon();

// Qt's own texts (the buttons of message boxes, the file and colour dialogs, the edit boxes'
// menus) in the window's language, from the system's Qt translations.
class QtTranslations {
  public:
    QtTranslations() = default;
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Language 1..3 in place of the one before; English needs none. False when the
    // translations are not installed: Qt's texts stay in English.
    bool Use(int language);

  private:
    std::unique_ptr<QTranslator> translator_;
};

// The factor for QT_SCALE_FACTOR at which the whole window fits the free area of the primary
// screen, when it is smaller than the one in force; 0 when the window fits (or there is no
// screen). Needs the application object; the factor applies to the next one.
double ScaleFactorToFit();

}  // namespace kelv::app
