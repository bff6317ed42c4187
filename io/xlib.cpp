/*
 * Loads libX11 and libXi once and binds every function named in the two macro lists into one Xlib
 * table. Load opens both libraries and stops at the first that fails, then binds each function
 * from its own library. LoadXlib keeps that first result, either the table or the reason it
 * failed, for the rest of the process, so a failed load is never retried.
 */
#include "io/xlib.h"

#include "io/shared_library.h"

namespace kelv::io {
namespace {

struct Loaded {
    Xlib functions;
    std::string error;
};

Loaded Load() {
    Loaded out;
    static SharedLibrary x11Library({"libX11.so.6", "libX11.so"});
    static SharedLibrary xiLibrary({"libXi.so.6", "libXi.so"});
    SharedLibrary* x11 = &x11Library;
    SharedLibrary* xi = &xiLibrary;
    for (SharedLibrary* library : {x11, xi}) {
        if (!library->Loaded()) {
            out.error = library->Error();
            return out;
        }
    }
    Xlib& f = out.functions;
    bool all = true;
// `all` short-circuits, so after the first missing function the remaining Bind calls are skipped.
#define KELV_XLIB_BIND(library, name) all = all && library->Bind(#name, f.name);
#define KELV_X11_BIND(name) KELV_XLIB_BIND(x11, name)
#define KELV_XI_BIND(name) KELV_XLIB_BIND(xi, name)
    KELV_X11_FUNCTIONS(KELV_X11_BIND)
    KELV_XI_FUNCTIONS(KELV_XI_BIND)
#undef KELV_XI_BIND
#undef KELV_X11_BIND
#undef KELV_XLIB_BIND
    if (!all) out.error = !x11->Error().empty() ? x11->Error() : xi->Error();
    return out;
}

}  // namespace

const Xlib* LoadXlib(std::string& error) {
    // Initialised once, on the first call; every later call returns this same result.
    static const Loaded loaded = Load();
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace kelv::io
