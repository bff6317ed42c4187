/*
 * Tells whether a session bus already exists and, when none does, points DBUS_SESSION_BUS_ADDRESS
 * at an address that fails at once, so later bus requests do not launch a bus of their own.
 */
#include "settings/desktop/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kelv::settings {

bool SessionBusExists(const char* address, const char* runtimeDir, unsigned uid) {
    if (address && *address) return true;
    // libdbus and GIO look there, and take it only when it is this user's socket.
    if (!runtimeDir || *runtimeDir != '/') return false;
    const std::string path = std::string(runtimeDir) + "/bus";
    struct stat st {};
    // stat follows symlinks; the target must be a socket owned by uid.
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == uid;
}

bool SessionBusExists() {
    return SessionBusExists(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"),
                            static_cast<unsigned>(geteuid()));
}

bool SessionBusDisabled() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && std::strcmp(address, kNoSessionBus) == 0;
}

bool NeverStartSessionBus() {
    static std::once_flag once;
    bool set = false;
    // Only the first call can run this; every later call returns false.
    std::call_once(once, [&set] {
        if (SessionBusExists()) return;
        set = setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1) == 0;
    });
    return set;
}

}  // namespace kelv::settings
