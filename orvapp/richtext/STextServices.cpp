/*
 * Static forwarders through which rich text reaches the font collection's defaults, the glyph
 * cache's generation and the application's resource manager. The one-argument LoadImage finds the
 * running application and the program folder and hands both to the three-argument form. That form
 * loads names the manager already holds, and otherwise only relative names that IsInsideResources
 * places under the program folder's resources directory. ImageName goes the other way, from an
 * image to its name in the manager.
 */
#include "orvapp/richtext/STextServices.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/image/SImage.h"
#include "orvapp/platform/PlatformFont.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/text/SFontCollection.h"
#include "orvapp/text/SGlyphCache.h"

#include <filesystem>
#include <system_error>

namespace Orv {

uint16_t STextServices::DefaultFontSize() {
    return SFontCollection::GetDefautFontSize();
}

SColor STextServices::DefaultFontColor() {
    return SFontCollection::GetDefautFontColor();
}

U8String STextServices::DefaultFontName() {
    return SFontCollection::GetDefaultFont();
}

const U8String& STextServices::DefaultFontNameRef() {
    return SFontCollection::GetDefaultFontRef();
}

uint32_t STextServices::GlyphGeneration() {
    const SGlyphCache* cache = SGlyphCache::Get();
    // Without a glyph cache the generation reads as 0.
    return cache != nullptr ? cache->getGeneration() : 0;
}

SImage* STextServices::LoadImage(const U8String& name) {
    const SApplication* application = SApplication::Get();
    if (application == nullptr) {
        return nullptr;
    }
    return LoadImage(name, application->getResourceManager(), ProgramFolder());
}

SImage* STextServices::LoadImage(const U8String& name, SResourceManager* manager, const U8String& programFolder) {
    if (manager == nullptr) {
        return nullptr;
    }
    // Held names skip the folder check, so images registered under any name keep loading.
    if (manager->holdsResource(name)) {
        return manager->loadImage(name);
    }
    if (!IsInsideResources(name, programFolder)) {
        return nullptr;
    }
    // Loaded by its place beside the program, whatever the working directory.
    return manager->loadImage(programFolder + "/" + name);
}

U8String STextServices::ImageName(const SImage* image) {
    const SApplication* application = SApplication::Get();
    if (application == nullptr || application->getResourceManager() == nullptr || image == nullptr) {
        return U8String();
    }
    return application->getResourceManager()->getResourceFilename(const_cast<SImage*>(image));
}

bool STextServices::IsInsideResources(const U8String& name, const U8String& programFolder) {
    namespace fs = std::filesystem;
    if (name.empty() || programFolder.empty()) {
        return false;
    }
    // Checked part by part below; a root name alone, such as a drive letter on Windows, is refused
    // as well as a leading slash.
    const fs::path relative(name.data());
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
        return false;
    }
    for (const fs::path& part : relative) {
        // Any "." or ".." part is refused even when it would stay inside, e.g.
        // "resources/../resources/a.png"; a trailing slash yields an empty last part, which is
        // refused too.
        if (part == "." || part == ".." || part.empty()) {
            return false;
        }
    }
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(programFolder.data()) / "resources", error);
    if (error) {
        return false;
    }
    // The name is joined to the program folder, not to resources, so it must itself begin with
    // "resources/": with folder /app, "resources/icons/a.png" gives /app/resources/icons/a.png,
    // whose first parts match /app/resources with two parts left over.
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
    // The platform layer's program folder, where the default fonts are looked for too.
    return U8String(Platform::DefaultFontFolder().c_str());
}

} // namespace Orv
