#pragma once

#include "setup/framework/CObject.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace Setup {

// A decoded picture: straight-alpha ARGB pixels, top row first.
struct CImageData {
    int width = 0;
    int height = 0;
    std::vector<CColor> pixels;

    // Decodes PNG bytes as the program does (orvcore/image/PngReader.h); null for any other format, a damaged
    // PNG or a picture of more than MaxBytes as RGBA.
    static std::unique_ptr<CImageData> FromPng(const unsigned char* data, std::size_t size);
    static constexpr std::size_t MaxBytes = 64u * 1024 * 1024;
};

// Software painter over an ARGB buffer. Drawing is offset by the origin (a panel's position) and
// blended over what is there; nothing is drawn outside the buffer.
class CCanvas {
public:
    CCanvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<CColor>& Pixels() const { return m_pixels; }
    CColor PixelAt(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

    void SetOrigin(int x, int y) {
        m_originX = x;
        m_originY = y;
    }
    // Limits drawing to a rectangle given in origin coordinates; ClearClip lifts the limit.
    void SetClip(int x, int y, int width, int height);
    void ClearClip();
    void Clear(CColor color);
    void FillRect(int x, int y, int width, int height, CColor color);
    // A one-pixel outline inside the rectangle.
    void DrawRectOutline(int x, int y, int width, int height, CColor color);
    // An anti-aliased line `thickness` pixels wide between pixel positions.
    void DrawLine(float x0, float y0, float x1, float y1, float thickness, CColor color);
    void DrawImage(const CImageData& image, int x, int y);
    // Text on one line with its top at y.
    void DrawText(std::string_view utf8, int x, int y, CColor color);

private:
    void Blend(int x, int y, CColor color, int coverage); // absolute pixel; coverage 0..255

    int m_width;
    int m_height;
    int m_originX = 0;
    int m_originY = 0;
    int m_clipLeft = 0;
    int m_clipTop = 0;
    int m_clipRight = 0;
    int m_clipBottom = 0;
    std::vector<CColor> m_pixels;
};

} // namespace Setup
