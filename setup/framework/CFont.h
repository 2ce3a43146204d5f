#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Setup {

// The setup programs' one text face: the CJK-capable sans-serif that fontconfig finds, at 13 pixels,
// rendered with FreeType. Without a font, text is neither measured nor drawn.
class CFont {
public:
    struct Glyph {
        int left = 0;    // pen to bitmap, pixels
        int top = 0;     // baseline to bitmap top, pixels (up is positive)
        int advance = 0; // pixels
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage; // width x height, 0..255
    };

    static CFont& Instance();

    bool Available() const { return m_face != nullptr; }
    int Ascent() const { return m_ascent; }
    // Height of a line of text, pixels.
    int LineHeight() const { return m_lineHeight; }
    const Glyph& GetGlyph(char32_t codepoint);
    // Width and height of the text drawn on one line.
    int MeasureWidth(std::string_view utf8);

    ~CFont();

private:
    CFont();
    void* m_library = nullptr; // FT_Library
    void* m_face = nullptr;    // FT_Face
    int m_ascent = 0;
    int m_lineHeight = 0;
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

// The code points of UTF-8 text; a malformed sequence gives U+FFFD for its first byte.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

} // namespace Setup
