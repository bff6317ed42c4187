// The names of the desktops whose pointer settings the programs can use, as the user gives them
// with --pointer-backend. Which one is actually opened is decided in settings/desktop/.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelv::settings {

enum class PointerBackendKind { Gnome, Kde, Xfce, X11, None };

// What --pointer-backend takes, as its help and the completion show it.
inline constexpr std::string_view kPointerBackendChoices = "gnome|kde|xfce|x11|none";

// "gnome", "kde", "xfce", "x11" or "none" (any case); absent for anything else.
std::optional<PointerBackendKind> ParsePointerBackend(std::string_view name);
std::string PointerBackendName(PointerBackendKind kind);

}  // namespace kelv::settings
