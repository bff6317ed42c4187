/*
 * Picks and builds the pointer-settings backend for the running session. DesktopSession captures
 * four environment variables. ChoosePointerBackend walks XDG_CURRENT_DESKTOP and lets a probe
 * confirm the desktop it finds. MakePointerBackend then builds that backend: KDE gets an X11
 * backend for live speed on X sessions, and Xfce gets the current X pointer names.
 * OpenDesktopPointer joins these steps and skips the choice and probe when a kind is forced.
 */
#include "settings/desktop/pointer_backends.h"

#include <cstdlib>

#include "resources/ascii.h"
#include "settings/desktop/gio.h"
#include "settings/desktop/gnome_pointer.h"
#include "settings/desktop/kde_pointer.h"
#include "settings/desktop/session_bus.h"
#include "settings/desktop/x11_pointer.h"
#include "settings/desktop/xfce_pointer.h"

namespace kelv::settings {
namespace {

// Unset and empty both give "".
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Checks SessionBusExists first, so GIO is never asked for a bus that does not exist, which would
// make it launch one. The connection is only tested and then released.
bool SessionBusAnswers() {
    const Gio* g = SessionBusExists() ? LoadGio() : nullptr;
    GDBusConnection* bus = g ? g->g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) : nullptr;
    if (!bus) return false;
    g->g_object_unref(bus);
    return true;
}

}  // namespace

DesktopSession DesktopSession::FromEnvironment() {
    return {Env("XDG_CURRENT_DESKTOP"), Env("XDG_SESSION_TYPE"), Env("DISPLAY"),
            Env("WAYLAND_DISPLAY")};
}

// An explicit session type wins, compared case-insensitively: "X11" means not Wayland even with
// WAYLAND_DISPLAY set. An empty or other type such as "tty" falls back to whether WAYLAND_DISPLAY
// is set.
bool DesktopSession::IsWayland() const {
    const std::string type = res::AsciiLower(sessionType);
    return type == "wayland" || (type != "x11" && !waylandDisplay.empty());
}

PointerBackendKind ChoosePointerBackend(const DesktopSession& session,
                                        const std::function<bool(PointerBackendKind)>& probe) {
    // Tokens are compared in lower case. For "ubuntu:GNOME", "ubuntu" is skipped and "gnome" is
    // probed. Empty tokens from "::" match nothing.
    std::string_view rest = session.currentDesktop;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string token = res::AsciiLower(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        std::optional<PointerBackendKind> kind;
        if (token == "gnome") kind = PointerBackendKind::Gnome;
        if (token == "kde") kind = PointerBackendKind::Kde;
        if (token == "xfce") kind = PointerBackendKind::Xfce;
        if (kind && probe(*kind)) return *kind;
        if (kind) break;  // the desktop named first is the one running
    }
    // X on Wayland (XWayland) takes pointer settings from nobody.
    if (!session.IsWayland() && !session.display.empty() && probe(PointerBackendKind::X11))
        return PointerBackendKind::X11;
    return PointerBackendKind::None;
}

// None needs no store and always passes.
bool ProbePointerBackend(PointerBackendKind kind, const DesktopSession& session) {
    switch (kind) {
        case PointerBackendKind::Gnome:
            return GnomePointerSettings::SchemaInstalled();
        case PointerBackendKind::Kde:
            return SessionBusAnswers();
        case PointerBackendKind::Xfce:
            return XfcePointerSettings::ServiceAnswers();
        case PointerBackendKind::X11:
            // Opens a temporary connection just to see whether the display answers; it is closed
            // when the object goes.
            return X11PointerSettings(session.display).Connected();
        case PointerBackendKind::None:
            break;
    }
    return true;
}

std::unique_ptr<DesktopPointerSettings> MakePointerBackend(PointerBackendKind kind,
                                                           const DesktopSession& session) {
    switch (kind) {
        case PointerBackendKind::Gnome:
            return std::make_unique<GnomePointerSettings>();
        case PointerBackendKind::Kde: {
            KdeOptions options = KdeOptions::FromEnvironment();
            options.wayland = session.IsWayland();
            // On Wayland, or without DISPLAY, there is no live backend. One that fails to connect
            // is dropped, so KDE then only stores.
            if (!options.wayland && !session.display.empty()) {
                auto live = std::make_unique<X11PointerSettings>(session.display);
                if (live->Connected()) options.live = std::move(live);
            }
            return std::make_unique<KdePointerSettings>(std::move(options));
        }
        case PointerBackendKind::Xfce: {
            std::vector<std::string> devices;
            // Names come from a temporary X connection; without DISPLAY the list is empty.
            if (!session.display.empty())
                devices = X11PointerSettings(session.display).PointerDeviceNames();
            return std::make_unique<XfcePointerSettings>(std::move(devices));
        }
        case PointerBackendKind::X11:
            return std::make_unique<X11PointerSettings>(session.display);
        case PointerBackendKind::None:
            break;
    }
    // Reached for None.
    return std::make_unique<NoDesktopPointer>();
}

std::unique_ptr<DesktopPointerSettings> OpenDesktopPointer(
    std::optional<PointerBackendKind> forced) {
    const DesktopSession session = DesktopSession::FromEnvironment();
    const PointerBackendKind kind =
        forced ? *forced : ChoosePointerBackend(session, [&](PointerBackendKind k) {
            return ProbePointerBackend(k, session);
        });
    return MakePointerBackend(kind, session);
}

}  // namespace kelv::settings
