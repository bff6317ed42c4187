// What a page view needs from the main window that owns it: its controls by name, the end of a
// caption's hover, the window itself (dialogs are placed over it), the picture cache, and
// the skin pictures of picture controls.
#pragma once

#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace kelv::app {

class PictureCache;

class PageHost {
  public:
    virtual ~PageHost() = default;
    virtual QWidget* Control(const QString& name) const = 0;
    // Ends a label's hover as leaving it does: normal picture, marquee stopped, caption back.
    virtual void EndHover(QWidget* label) = 0;
    virtual QWidget* MainWindow() = 0;
    virtual PictureCache& Pictures() = 0;
    // Puts the skin picture `resource` into the picture control `control` (the window keeps
    // which picture each control shows).
    virtual void SetPicture(const QString& control, std::string_view resource) = 0;
    // Native Wayland: window masks do not shape what is drawn.
    virtual bool OnWayland() const = 0;
    // A modal notice captioned with the application title.
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace kelv::app
