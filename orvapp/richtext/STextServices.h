#pragma once

#include "orvcore/math/SColor.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {

class SImage;
class SResourceManager;

// What rich text takes from the rest of the toolkit: the font collection's text defaults, the glyph
// cache's generation, and images by resource name. One place, so that the model, the layout and the XML
// form agree on it. User-interface thread only.
class STextServices {
public:
    STextServices() = delete;

    static uint16_t DefaultFontSize();
    static SColor DefaultFontColor();
    static U8String DefaultFontName();
    // The same without a copy, for the layout that runs every frame; valid until the default changes.
    static const U8String& DefaultFontNameRef();
    // Raised on every full reset of the glyph cache; text blocks lay out again when it changes.
    static uint32_t GlyphGeneration();

    // The image for an "img" name read from rich text XML, through the running application's resource
    // manager; null (the node then stays image-less) without a running application.
    static SImage* LoadImage(const U8String& name);
    // The same through a given manager (null: nothing is loaded). Only names the manager already holds and
    // relative names inside the program's resources folder are loaded; any other name (absolute, leaving
    // the folder) gives null and is not stored in the manager.
    static SImage* LoadImage(const U8String& name, SResourceManager* manager, const U8String& programFolder);
    // The name under which the running application's resource manager holds the image; "" when none.
    static U8String ImageName(const SImage* image);

    // Whether `name`, taken relative to `programFolder`, names a file below `programFolder`/resources:
    // a relative path without "." or ".." parts whose real location (symbolic links followed) stays in
    // that folder. Absolute names and names that leave the folder are refused.
    static bool IsInsideResources(const U8String& name, const U8String& programFolder);
    // The folder of the running program.
    static U8String ProgramFolder();
};

} // namespace Orv
