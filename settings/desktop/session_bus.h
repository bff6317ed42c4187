// The session bus, only where one runs. Asked for a session bus when there is none, libdbus and
// GIO start one of their own (dbus-launch --autolaunch), which stays after the program ends and
// holds up its start by the time it takes to launch.
#pragma once

#include <string>

namespace kelv::settings {

// Where libdbus and GIO would find the session bus without starting one: a bus address that is
// set (and not empty), or the socket "bus" in the runtime folder, owned by `uid`.
bool SessionBusExists(const char* address, const char* runtimeDir, unsigned uid);
// The same for this process's environment.
bool SessionBusExists();

// The address the process is given when no session bus exists: every library that asks for the
// bus fails at once instead of starting one.
inline constexpr const char* kNoSessionBus = "disabled:";

// Whether this process was given kNoSessionBus: a bus call's error then says no more than that.
bool SessionBusDisabled();

// When no session bus exists, sets DBUS_SESSION_BUS_ADDRESS to kNoSessionBus; true when it did.
// Sets the environment, so call it before the process starts threads; later calls do nothing.
bool NeverStartSessionBus();

}  // namespace kelv::settings
