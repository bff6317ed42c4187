// Helpers for tests that run inside isolated_session.sh: a private session bus, a temporary HOME.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kelv::settings::testing {

inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The command's standard output, trailing line break removed.
inline std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0)
            out.append(buffer.data(), n);
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Tests must never reach the user's own session: they run only with the private bus and the
// temporary HOME that isolated_session.sh sets up.
#define KELV_REQUIRE_PRIVATE_SESSION()                                            \
    do {                                                                          \
        if (::kelv::settings::testing::Env("DBUS_SESSION_BUS_ADDRESS").empty() || \
            ::kelv::settings::testing::Env("KELV_ISOLATED_SESSION") != "1")       \
            GTEST_SKIP() << "needs the private session of isolated_session.sh "   \
                            "(dbus-run-session from the dbus package)";           \
    } while (0)

}  // namespace kelv::settings::testing
