/*
 * Translates between the --pointer-backend names and PointerBackendKind. Parsing lowercases the
 * text and matches it against each kind's own name, so the two directions cannot drift apart.
 */
#include "settings/pointer_backend_name.h"

#include "resources/ascii.h"

namespace kelv::settings {

std::optional<PointerBackendKind> ParsePointerBackend(std::string_view name) {
    const std::string n = res::AsciiLower(name);
    for (PointerBackendKind kind :
         {PointerBackendKind::Gnome, PointerBackendKind::Kde, PointerBackendKind::Xfce,
          PointerBackendKind::X11, PointerBackendKind::None}) {
        if (n == PointerBackendName(kind)) return kind;
    }
    return std::nullopt;
}

std::string PointerBackendName(PointerBackendKind kind) {
    switch (kind) {
        case PointerBackendKind::Gnome:
            return "gnome";
        case PointerBackendKind::Kde:
            return "kde";
        case PointerBackendKind::Xfce:
            return "xfce";
        case PointerBackendKind::X11:
            return "x11";
        case PointerBackendKind::None:
            // None falls through to the shared return, which also covers any value outside the
            // enum.
            break;
    }
    return "none";
}

}  // namespace kelv::settings
