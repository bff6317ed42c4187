// Which desktop's pointer settings the program talks to: chosen from the session's
// XDG_CURRENT_DESKTOP, confirmed by a probe, or forced by the user.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "settings/desktop_pointer.h"
#include "settings/pointer_backend_name.h"

namespace kelv::settings {

// What the session's environment says about the desktop.
struct DesktopSession {
    std::string currentDesktop;  // XDG_CURRENT_DESKTOP, tokens separated by ':'
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY

    static DesktopSession FromEnvironment();
    bool IsWayland() const;
};

// The desktop named in XDG_CURRENT_DESKTOP when its probe confirms it; otherwise bare X11 on an X
// session whose display answers; otherwise none.
PointerBackendKind ChoosePointerBackend(const DesktopSession& session,
                                        const std::function<bool(PointerBackendKind)>& probe);
// Whether the backend's store answers here: the GNOME schema is installed, the session bus or
// the Xfce settings service answers, the X display opens.
bool ProbePointerBackend(PointerBackendKind kind, const DesktopSession& session);

// The backend of that kind for this session (a forced one is made even when its probe fails:
// it then supports nothing).
std::unique_ptr<DesktopPointerSettings> MakePointerBackend(PointerBackendKind kind,
                                                           const DesktopSession& session);
// The backend chosen for this process's environment, or the forced one.
std::unique_ptr<DesktopPointerSettings> OpenDesktopPointer(
    std::optional<PointerBackendKind> forced = std::nullopt);

}  // namespace kelv::settings
