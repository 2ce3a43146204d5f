#pragma once

// Header-only, so that programs that link none of the toolkit's libraries (the setup programs) follow the
// same rule as the program: both must find the same per-user files.

#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace Orv::Platform {

// The user's home folder: $HOME when it is an absolute path; the home folder of the password database when
// HOME is not set at all. No trailing "/". Empty when there is none, when HOME is set to an empty or relative
// value (which names no folder), or when it is the root folder (files put there would land in system
// folders).
inline std::string UserHomeFolder() {
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr) {
        if (variable[0] == '/') {
            home = variable;
        }
    } else {
        long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        if (bufferSize <= 0) {
            bufferSize = 16384;
        }
        std::vector<char> buffer(static_cast<size_t>(bufferSize));
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr && found->pw_dir[0] == '/') {
            home = found->pw_dir;
        }
    }
    while (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    return home == "/" ? std::string() : home;
}

// The user's data-files folder of the XDG base directories: $XDG_DATA_HOME when it is an absolute path (a
// relative one is invalid and ignored), else UserHomeFolder()/.local/share. No trailing "/"; empty without
// a home folder.
inline std::string UserDataHome() {
    if (const char* variable = std::getenv("XDG_DATA_HOME"); variable != nullptr && variable[0] == '/') {
        std::string folder(variable);
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        return folder;
    }
    const std::string home = UserHomeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

} // namespace Orv::Platform
