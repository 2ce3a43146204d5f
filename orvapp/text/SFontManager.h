#pragma once

#include "orvapp/text/SFont.h"
#include "orvcore/math/SColor.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;

namespace Orv {

// The process-wide registry of loaded fonts on top of the FreeType library, with the application's text
// defaults. A font id is the font's position in load order; id 255 names the default face, the first font
// loaded. Fonts are never removed, so ids stay valid. Only the creation of the instance is safe against
// concurrent first use; everything else runs on the user-interface thread.
class SFontManager {
public:
    static constexpr uint8_t DefaultFontId = 255;

    // The instance, created on first use (initialising FreeType) and destroyed at process exit.
    static SFontManager* Get();

    SFontManager(const SFontManager&) = delete;
    SFontManager& operator=(const SFontManager&) = delete;

    // Opens the file (face index 0) and appends it; logs and adds nothing when FreeType cannot open it.
    void addFontFile(const U8String& path);
    // The font of an id (255: the first font), or null when there is none.
    SFont* getFont(uint8_t id) const;
    size_t getFontCount() const { return m_fonts.size(); }
    FT_Library getLibrary() const { return m_library; }

    SColor m_default_font_color = SColor::Black;
    uint16_t m_default_font_size = 12;
    U8String m_default_font_name;

private:
    SFontManager();
    ~SFontManager();

    std::vector<std::unique_ptr<SFont>> m_fonts; // load order
    FT_Library m_library = nullptr;
};

} // namespace Orv
