// Parses arbitrary bytes as an SVG image and rasterises the document at a small size, stretched the way the
// icon cache stretches it and once more at a fixed scale with an offset. The render must end and must write
// only the first width × 4 bytes of each row; a refused target must stay untouched.
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvapp/svg/SSvgRasterizer.h"

#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int Width = 24;
constexpr int Height = 20;
constexpr int Stride = Width * 4 + 8; // 8 guard bytes after every row
constexpr uint8_t Guard = 0xA5;

void RenderChecked(Orv::SSvgRasterizer& rasterizer, const Orv::SSvgDocument& document, float tx, float ty, float sx,
                   float sy) {
    std::vector<uint8_t> buffer(size_t(Stride) * Height + 32, Guard);
    const bool drawn = rasterizer.render(document, tx, ty, sx, sy, buffer.data(), Width, Height, Stride);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Stride; ++x) {
            const uint8_t value = buffer[size_t(y) * Stride + size_t(x)];
            if (x >= Width * 4 || !drawn) {
                FuzzSupport::Check(value == Guard);
            }
        }
    }
    for (size_t i = size_t(Stride) * Height; i < buffer.size(); ++i) {
        FuzzSupport::Check(buffer[i] == Guard);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Orv::SSvgImage image(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    const auto* document = static_cast<const Orv::SSvgDocument*>(image.getData());
    if (document == nullptr) {
        return 0;
    }
    Orv::SSvgRasterizer rasterizer(Orv::SSvgRasterizer::DefaultTessellationTolerance,
                                   Orv::SSvgRasterizer::DefaultDistanceTolerance);
    // As the icon cache scales: the size of the document may be 0, tiny or huge, so the scales may be
    // anything, infinite included.
    RenderChecked(rasterizer, *document, 0.0f, 0.0f, float(Width) / image.getWidth(),
                  float(Height) / image.getHeight());
    RenderChecked(rasterizer, *document, -3.5f, 2.25f, 0.75f, 1.5f);
    return 0;
}
