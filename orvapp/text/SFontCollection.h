#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/math/SColor.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {

// The exported face of the font registry (SFontManager): static functions only. The first call of any of
// them creates the registry. User-interface thread only.
class SFontCollection {
public:
    SFontCollection() = delete;

    // Loads the file as a new font; the same file added twice gets two ids. A failure is logged.
    static void AddFontFile(const U8String& path);
    // The family name of every loaded font, in load order.
    static SArray<U8String> GetFonts();
    static U8String GetDefaultFont();
    // The same name without a copy, for code that runs every frame; valid until the default changes.
    static const U8String& GetDefaultFontRef();
    static void SetDefaultFont(const U8String& name);
    // The spelling "Defaut" is the exported name.
    static SColor GetDefautFontColor();
    static void SetDefautFontColor(SColor color);
    static uint16_t GetDefautFontSize();
    static void SetDefautFontSize(uint16_t size);

    // The start-up fonts: the first of "def_font.ttc", "def_font.ttf", "def_font.otf" in `folder` (the
    // program's folder unless given); without one, the system's best match for Chinese sans-serif text
    // through fontconfig. Logs an error when no font is loaded after that; the program runs on without.
    static void AddDefaultFonts();
    static void AddDefaultFonts(const U8String& folder);
};

} // namespace Orv
