/*
 * Locates font files: the folder of the running program, read through /proc/self/exe, and the file
 * fontconfig matches for a pattern.
 */
#include "orvapp/platform/PlatformFont.h"

#include <fontconfig/fontconfig.h>

#include <climits>
#include <unistd.h>

namespace Orv::Platform {

std::string DefaultFontFolder() {
    char path[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0) {
        return ".";
    }
    // readlink writes no terminating null, so the string is built from the length it returns.
    std::string folder(path, static_cast<size_t>(length));
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // Example: "/opt/orv/app" gives "/opt/orv"; a program at "/app" gives "/" rather than an empty
    // string.
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

std::string MatchSystemFont(const char* pattern) {
    FcPattern* const wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (wanted == nullptr) {
        return "";
    }
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* const match = FcFontMatch(nullptr, wanted, &result);
    std::string file;
    if (match != nullptr) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name != nullptr) {
            // The name points into match, so it is copied before match is destroyed.
            file = reinterpret_cast<const char*>(name);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(wanted);
    return file;
}

} // namespace Orv::Platform
