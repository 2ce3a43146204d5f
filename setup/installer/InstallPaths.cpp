#include "setup/installer/InstallPaths.h"

#include <cstdlib>

namespace Setup {

std::string DefaultInstallPath() {
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/opt/Quavertonwick";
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
    std::string path(typed);
    if (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace Setup
