// GLib, GObject and GIO, opened at their first use instead of linked: only the GNOME, KDE and
// Xfce pointer settings use them, and the window's start and the other commands need not load
// them. Never asked for a session bus where none runs (see session_bus.h).
#pragma once

#include <gio/gio.h>

#include <string>

namespace kelv::settings {

// Every GLib function the desktop stores call; libgio-2.0 finds those of the libraries it
// depends on.
// clang-format off
#define KELV_GIO_FUNCTIONS(F)               \
    F(g_free)                               \
    F(g_error_free)                         \
    F(g_object_unref)                       \
    F(g_utf8_validate_len)                  \
    F(g_variant_type_checked_)              \
    F(g_variant_new)                        \
    F(g_variant_new_int32)                  \
    F(g_variant_new_double)                 \
    F(g_variant_ref_sink)                   \
    F(g_variant_unref)                      \
    F(g_variant_is_of_type)                 \
    F(g_variant_get)                        \
    F(g_variant_get_double)                 \
    F(g_variant_get_int32)                  \
    F(g_variant_get_uint32)                 \
    F(g_variant_get_int64)                  \
    F(g_variant_get_uint64)                 \
    F(g_variant_iter_loop)                  \
    F(g_variant_iter_free)                  \
    F(g_bus_get_sync)                       \
    F(g_dbus_connection_call_sync)          \
    F(g_dbus_connection_emit_signal)        \
    F(g_dbus_connection_flush_sync)         \
    F(g_dbus_error_get_remote_error)        \
    F(g_settings_schema_source_get_default) \
    F(g_settings_schema_source_lookup)      \
    F(g_settings_schema_has_key)            \
    F(g_settings_schema_unref)              \
    F(g_settings_new_full)                  \
    F(g_settings_get_double)                \
    F(g_settings_get_int)                   \
    F(g_settings_get_string)                \
    F(g_settings_set_double)                \
    F(g_settings_set_int)                   \
    F(g_settings_set_string)                \
    F(g_settings_sync)
// clang-format on

struct Gio {
#define KELV_GIO_MEMBER(name) decltype(&::name) name = nullptr;
    KELV_GIO_FUNCTIONS(KELV_GIO_MEMBER)
#undef KELV_GIO_MEMBER
};

// The functions above, loaded once per process; nullptr, with the reason in `error`, when
// libgio-2.0 cannot be loaded or lacks one of them.
const Gio* LoadGio(std::string& error);
// The same where the reason is not shown.
const Gio* LoadGio();

inline constexpr const char* kNoSessionBusReason = "no session bus runs";

// The error's message, which GLib wrote for people, and the error freed; null gives a stand-in.
std::string TakeErrorMessage(const Gio& g, GError* error);

}  // namespace kelv::settings
