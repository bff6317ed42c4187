/*
 * Opens libgio once per process and binds each function named in KELV_GIO_FUNCTIONS into a Gio
 * table, keeping the library's error text on failure. LoadGio returns that same table, or the same
 * cached error, on every call.
 */
#include "settings/desktop/gio.h"

#include "io/shared_library.h"
#include "settings/desktop/session_bus.h"

namespace kelv::settings {
namespace {

struct Loaded {
    Gio functions;
    std::string error;
};

Loaded Load() {
    // Before GIO can be asked for the session bus.
    NeverStartSessionBus();
    Loaded out;
    // Static, so the library stays open for the whole process and the bound pointers stay valid;
    // the versioned name is tried before the unversioned one.
    static io::SharedLibrary library({"libgio-2.0.so.0", "libgio-2.0.so"});
    if (!library.Loaded()) {
        out.error = library.Error();
        return out;
    }
    Gio& f = out.functions;
    bool all = true;
// The && stops binding after the first function that fails, so the error kept is that failure's.
#define KELV_GIO_BIND(name) all = all && library.Bind(#name, f.name);
    KELV_GIO_FUNCTIONS(KELV_GIO_BIND)
#undef KELV_GIO_BIND
    if (!all) out.error = library.Error();
    return out;
}

}  // namespace

const Gio* LoadGio(std::string& error) {
    // Load runs only once; a failure is cached too, so later calls never retry the load.
    static const Loaded loaded = Load();
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

const Gio* LoadGio() {
    std::string ignored;
    return LoadGio(ignored);
}

std::string TakeErrorMessage(const Gio& g, GError* error) {
    // GLib would name the stand-in address, which means nothing to the user.
    if (SessionBusDisabled()) {
        if (error) g.g_error_free(error);
        return kNoSessionBusReason;
    }
    if (!error) return "no reason given";
    // A null or empty message also gives "no reason given".
    std::string message = error->message && *error->message ? error->message : "no reason given";
    g.g_error_free(error);
    return message;
}

}  // namespace kelv::settings
