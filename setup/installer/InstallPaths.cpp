#include "setup/installer/InstallPaths.h"

#include "orvcore/platform/UserFolders.h"

#include <algorithm>
#include <vector>

namespace Setup {

std::string DefaultInstallPath() {
    // Without a home folder there is no default: the folder must be chosen.
    const std::string home = Orv::Platform::UserHomeFolder();
    return home.empty() ? std::string() : home + "/.local/opt/Quavertonwick";
}

std::string TargetForChosenFolder(std::string_view chosen) {
    if (chosen.empty()) {
        return "";
    }
    std::string path(chosen);
    if (path.back() == '/') {
        return path + "Quavertonwick";
    }
    const size_t slash = path.rfind('/');
    const std::string_view last =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (last == "Quavertonwick" || last == "quavertonwick") {
        return path;
    }
    return path + "/Quavertonwick";
}

std::string NormalizeTypedPath(std::string_view typed) {
    // A relative path is left for the install's check to refuse.
    if (typed.empty() || typed.front() != '/') {
        std::string path(typed);
        if (!path.empty() && path.back() == '/') {
            path.pop_back();
        }
        return path;
    }
    // The folders the install makes are recorded by this name, and the uninstaller removes only clean
    // absolute ones: "." and ".." are resolved here, as a shell's cd does, before anything is written.
    std::vector<std::string_view> parts;
    for (size_t start = 1; start <= typed.size();) {
        const size_t end = std::min(typed.find('/', start), typed.size());
        const std::string_view part = typed.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string_view part : parts) {
        path += '/';
        path += part;
    }
    // The root itself, as before, is no target.
    return path;
}

} // namespace Setup
