#include "io/shared_library.h"

#include <dlfcn.h>

namespace kelv::io {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // Bound now: a missing function shows at the load, not as a crash at its first call.
        handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            name_ = name;
            return;
        }
        // dlerror names the file: "libXi.so.6: cannot open shared object file: ...".
        const char* why = dlerror();
        if (error_.empty()) error_ = why ? why : std::string("cannot load ") + name;
    }
}

void* SharedLibrary::Symbol(const char* name) {
    if (!handle_) return nullptr;
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) error_ = name_ + " has no " + name;
    return address;
}

}  // namespace kelv::io
