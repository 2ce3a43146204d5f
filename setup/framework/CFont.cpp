/*
 * Finds a CJK-capable sans-serif font through fontconfig, loads it at 13 pixels with FreeType, and
 * caches each rendered glyph by code point. The shared instance is built on first use; if any step
 * fails, the face stays null, Available() is false, and measuring returns 0. The file also holds
 * the UTF-8 conversions that the text widgets use to move between std::string and code points.
 */
#include "setup/framework/CFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace Setup {

namespace {

constexpr int kPixelSize = 13;

// fontconfig's best match for Chinese sans-serif text: the file and the face index within it.
bool FindFontFile(std::string& path, int& index) {
    if (FcInit() == FcFalse) {
        return false;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    if (pattern == nullptr) {
        return false;
    }
    // Applies the configuration and default substitutions to the pattern before matching, as
    // fontconfig requires for a usable best match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }
    FcChar8* file = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (found) {
        path = reinterpret_cast<const char*>(file);
        // A font file with no face index is read as face 0.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) {
            index = 0;
        }
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

CFont& CFont::Instance() {
    // A function-local static, so the font lookup and FreeType setup run once, on the first call.
    static CFont font;
    return font;
}

CFont::CFont() {
    std::string path;
    int index = 0;
    FT_Library library = nullptr;
    if (!FindFontFile(path, index) || FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "setup: no font found; text is not drawn\n");
        return;
    }
    // Stored before the face is loaded so the destructor releases the library even if loading the
    // face fails.
    m_library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) {
        std::fprintf(stderr, "setup: cannot load the font %s; text is not drawn\n", path.c_str());
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        return;
    }
    m_face = face;
    // FreeType metrics are 26.6 fixed point; adding 63 before the shift rounds up, e.g. 780 (12.19
    // px) becomes 13.
    m_ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    m_lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);
}

CFont::~CFont() {
    if (m_face != nullptr) {
        FT_Done_Face(static_cast<FT_Face>(m_face));
    }
    if (m_library != nullptr) {
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
    }
}

const CFont::Glyph& CFont::GetGlyph(char32_t codepoint) {
    if (const auto found = m_glyphs.find(codepoint); found != m_glyphs.end()) {
        return found->second;
    }
    // The entry is inserted before loading, so a character that fails to load is cached as an
    // empty zero-advance glyph and never retried. References stay valid when the map grows, since
    // unordered_map does not move its elements.
    Glyph& glyph = m_glyphs[codepoint];
    const auto face = static_cast<FT_Face>(m_face);
    if (face == nullptr || FT_Load_Char(face, codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
        return glyph;
    }
    const FT_GlyphSlot slot = face->glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // Rounds the 26.6 advance to the nearest pixel: 450 (7.03 px) becomes 7.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.height = static_cast<int>(slot->bitmap.rows);
    if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
        for (int y = 0; y < glyph.height; ++y) {
            // Copies row by row because the bitmap's pitch need not equal its width.
            const unsigned char* row = slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch;
            std::copy(row, row + glyph.width, glyph.coverage.begin() + static_cast<ptrdiff_t>(y) * glyph.width);
        }
    } else {
        // Bitmaps other than 8-bit grey keep their advance but draw nothing.
        glyph.width = glyph.height = 0;
    }
    return glyph;
}

int CFont::MeasureWidth(std::string_view utf8) {
    if (!Available()) {
        return 0;
    }
    int width = 0;
    for (const char32_t c : DecodeUtf8(utf8)) {
        width += GetGlyph(c).advance;
    }
    return width;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Length from the lead byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4, and
        // anything else 0, which is invalid.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // For C3 A9 the value becomes (0x03 << 6) | 0x29 = 0xE9.
            value = (value << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(U'\uFFFD');
            // Skips only the bad lead byte, so C3 41 decodes to U+FFFD followed by 'A'.
            ++i;
            continue;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two-byte form: 0xE9 encodes as C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace Setup
