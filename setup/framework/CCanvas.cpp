/*
 * Draws in software into a buffer of 32-bit ARGB pixels that starts opaque white. Every drawing
 * call shifts its coordinates by the canvas origin and ends in Blend, which clips against the clip
 * rectangle and mixes the colour over the pixel by its alpha scaled by a coverage of 0 to 255.
 * FillRect, lines, images and text differ only in how they pick pixels and their coverage.
 * CImageData::FromPng turns decoded PNG bytes into the same pixel format.
 */
#include "setup/framework/CCanvas.h"

#include "orvcore/image/PngReader.h"
#include "setup/framework/CFont.h"

#include <algorithm>
#include <cmath>

namespace Setup {

std::unique_ptr<CImageData> CImageData::FromPng(const unsigned char* data, std::size_t size) {
    // The program's own reader: PNG only, its chunks checked against the bytes, its size against its data.
    Orv::PngReader::Picture picture;
    // The reader gets MaxBytes as its limit; when it rejects the data, nullptr is returned.
    if (!Orv::PngReader::Decode(data, size, MaxBytes, picture)) {
        return nullptr;
    }
    auto image = std::make_unique<CImageData>();
    image->width = static_cast<int>(picture.width);
    image->height = static_cast<int>(picture.height);
    image->pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        const unsigned char* p = picture.rgba.get() + i * 4;
        // The reader's bytes are R, G, B, A and are packed with A on top: bytes 0x0A 0x14 0x1E
        // 0xFF give 0xFF0A141E.
        image->pixels[i] = (CColor(p[3]) << 24) | (CColor(p[0]) << 16) | (CColor(p[1]) << 8) | p[2];
    }
    return image;
}

CCanvas::CCanvas(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_clipRight(m_width), m_clipBottom(m_height),
      m_pixels(static_cast<size_t>(m_width) * m_height, 0xFFFFFFFF) {}

void CCanvas::SetClip(int x, int y, int width, int height) {
    // The clip is given in origin-relative coordinates and stored in buffer coordinates cut to the
    // buffer; each call replaces the previous clip rather than narrowing it.
    m_clipLeft = std::max(x + m_originX, 0);
    m_clipTop = std::max(y + m_originY, 0);
    m_clipRight = std::min(x + m_originX + width, m_width);
    m_clipBottom = std::min(y + m_originY + height, m_height);
}

void CCanvas::ClearClip() {
    m_clipLeft = 0;
    m_clipTop = 0;
    m_clipRight = m_width;
    m_clipBottom = m_height;
}

void CCanvas::Clear(CColor color) {
    std::fill(m_pixels.begin(), m_pixels.end(), color);
}

void CCanvas::Blend(int x, int y, CColor color, int coverage) {
    if (x < m_clipLeft || y < m_clipTop || x >= m_clipRight || y >= m_clipBottom) {
        return;
    }
    // Alpha is scaled by coverage: alpha 128 stays 128 at coverage 255 and becomes 64 at coverage
    // 128; zero leaves the pixel as it is.
    const int alpha = static_cast<int>(color >> 24) * coverage / 255;
    if (alpha <= 0) {
        return;
    }
    CColor& target = m_pixels[static_cast<size_t>(y) * m_width + x];
    auto mix = [&](int shift) {
        const int source = static_cast<int>((color >> shift) & 0xFF);
        const int dest = static_cast<int>((target >> shift) & 0xFF);
        // Each channel is rounded: source 255 over destination 0 at alpha 128 gives (32640 + 127)
        // / 255 = 128.
        return static_cast<CColor>((source * alpha + dest * (255 - alpha) + 127) / 255) << shift;
    };
    // The buffer is the window's opaque picture: the result is opaque.
    target = 0xFF000000 | mix(16) | mix(8) | mix(0);
}

void CCanvas::FillRect(int x, int y, int width, int height, CColor color) {
    // A fully transparent colour draws nothing.
    if ((color >> 24) == 0) {
        return;
    }
    // The bounds are cut to the buffer here, and Blend still applies the clip.
    const int left = std::max(x + m_originX, 0);
    const int top = std::max(y + m_originY, 0);
    const int right = std::min(x + m_originX + width, m_width);
    const int bottom = std::min(y + m_originY + height, m_height);
    for (int py = top; py < bottom; ++py) {
        for (int px = left; px < right; ++px) {
            Blend(px, py, color, 255);
        }
    }
}

void CCanvas::DrawRectOutline(int x, int y, int width, int height, CColor color) {
    // The top and bottom rows span the full width and the side columns skip the corners, so no
    // corner of a translucent outline is blended twice.
    FillRect(x, y, width, 1, color);
    FillRect(x, y + height - 1, width, 1, color);
    FillRect(x, y + 1, 1, height - 2, color);
    FillRect(x + width - 1, y + 1, 1, height - 2, color);
}

void CCanvas::DrawLine(float x0, float y0, float x1, float y1, float thickness, CColor color) {
    x0 += static_cast<float>(m_originX);
    x1 += static_cast<float>(m_originX);
    y0 += static_cast<float>(m_originY);
    y1 += static_cast<float>(m_originY);
    const float half = thickness * 0.5f;
    // The pixels tested are the segment's bounding box widened by half the thickness plus one
    // pixel for the soft edge.
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    // The floor keeps the division finite for a zero-length line, which then draws as a round dot.
    const float lengthSquared = std::max(dx * dx + dy * dy, 1e-6f);
    for (int py = top; py <= bottom; ++py) {
        for (int px = left; px <= right; ++px) {
            const float cx = static_cast<float>(px) + 0.5f;
            const float cy = static_cast<float>(py) + 0.5f;
            // t projects the pixel centre onto the segment and is clamped to its ends, which makes
            // the line's ends round.
            const float t = std::clamp(((cx - x0) * dx + (cy - y0) * dy) / lengthSquared, 0.0f, 1.0f);
            const float distance = std::hypot(cx - x0 - t * dx, cy - y0 - t * dy);
            // Coverage falls over one pixel: full up to half minus 0.5 from the segment and zero
            // past half plus 0.5; thickness 2 at distance 1.25 gives 0.25.
            const float coverage = std::clamp(half + 0.5f - distance, 0.0f, 1.0f);
            Blend(px, py, color, static_cast<int>(coverage * 255.0f + 0.5f));
        }
    }
}

void CCanvas::DrawImage(const CImageData& image, int x, int y) {
    for (int iy = 0; iy < image.height; ++iy) {
        for (int ix = 0; ix < image.width; ++ix) {
            // Each image pixel is blended at full coverage, so its own alpha decides the mix.
            Blend(x + m_originX + ix, y + m_originY + iy, image.pixels[static_cast<size_t>(iy) * image.width + ix],
                  255);
        }
    }
}

void CCanvas::DrawText(std::string_view utf8, int x, int y, CColor color) {
    CFont& font = CFont::Instance();
    if (!font.Available()) {
        return;
    }
    int penX = x + m_originX;
    // y is the top of the line of text; the baseline lies Ascent below it.
    const int baseline = y + m_originY + font.Ascent();
    for (const char32_t c : DecodeUtf8(utf8)) {
        const CFont::Glyph& glyph = font.GetGlyph(c);
        for (int gy = 0; gy < glyph.height; ++gy) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                // Glyph pixels with zero coverage are skipped.
                const int coverage = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx];
                if (coverage > 0) {
                    // glyph.left shifts the bitmap right of the pen, and glyph.top counts up from
                    // the baseline to the bitmap's first row.
                    Blend(penX + glyph.left + gx, baseline - glyph.top + gy, color, coverage);
                }
            }
        }
        // The pen moves by the glyph's advance, not by its bitmap width.
        penX += glyph.advance;
    }
}

} // namespace Setup
