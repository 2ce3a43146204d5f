#pragma once

// Header-only, so that the setup programs, which link none of the toolkit's libraries, look programs up as
// the program does.

#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace Orv::Platform {

// The full path of the program `name` in the first folder on PATH that holds it as a regular, executable
// file (a folder or a file without the execute bit is passed over); without PATH, the usual
// "/usr/local/bin:/usr/bin:/bin". Empty when there is none.
inline std::string FindOnPath(std::string_view name) {
    const char* variable = std::getenv("PATH");
    std::string_view folders(variable != nullptr ? variable : "/usr/local/bin:/usr/bin:/bin");
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        if (!folder.empty()) {
            std::string candidate(folder);
            candidate += '/';
            candidate += name;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) {
            break;
        }
        folders.remove_prefix(colon + 1);
    }
    return "";
}

} // namespace Orv::Platform
