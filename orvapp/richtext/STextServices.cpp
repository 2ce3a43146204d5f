#include "orvapp/richtext/STextServices.h"

#include <climits>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Orv {

// FIXME: the font collection, the glyph cache and the application with its resource manager are not in
// the toolkit yet; until they are, text takes the font collection's start values (12 pixels, black, no
// family), the generation stays 0 and no image is loaded (as without a running application).
uint16_t STextServices::DefaultFontSize() {
    return 12;
}

SColor STextServices::DefaultFontColor() {
    return SColor::Black;
}

U8String STextServices::DefaultFontName() {
    return U8String();
}

uint32_t STextServices::GlyphGeneration() {
    return 0;
}

SImage* STextServices::LoadImage(const U8String& name) {
    (void)name;
    return nullptr;
}

U8String STextServices::ImageName(const SImage* image) {
    (void)image;
    return U8String();
}

bool STextServices::IsInsideResources(const U8String& name, const U8String& programFolder) {
    namespace fs = std::filesystem;
    if (name.empty() || programFolder.empty()) {
        return false;
    }
    const fs::path relative(name.data());
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
        return false;
    }
    for (const fs::path& part : relative) {
        if (part == "." || part == ".." || part.empty()) {
            return false;
        }
    }
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(programFolder.data()) / "resources", error);
    if (error) {
        return false;
    }
    const fs::path target = fs::weakly_canonical(fs::path(programFolder.data()) / relative, error);
    if (error) {
        return false;
    }
    // Compare whole path parts, so that "resources-other" is not taken for "resources".
    auto rootPart = root.begin();
    auto targetPart = target.begin();
    for (; rootPart != root.end(); ++rootPart, ++targetPart) {
        if (targetPart == target.end() || *rootPart != *targetPart) {
            return false;
        }
    }
    return targetPart != target.end(); // the folder itself is no file inside it
}

U8String STextServices::ProgramFolder() {
    std::string path(PATH_MAX + 1, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), PATH_MAX);
    if (length <= 0) {
        return U8String(".");
    }
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return U8String(".");
    }
    return U8String(slash == 0 ? "/" : path.substr(0, slash).c_str());
}

} // namespace Orv
