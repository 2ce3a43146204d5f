#include "orvapp/svg/SSvgRasterizer.h"

#include "orvapp/svg/SSvgDocument.h"

#include <cmath>
#include <cstring>

namespace Orv {

struct SSvgRasterizer::Impl {
    float m_tessellation_tolerance = 0.0f;
    float m_distance_tolerance = 0.0f;
};

SSvgRasterizer::SSvgRasterizer(float tessellation_tolerance, float distance_tolerance) : m_impl(new Impl) {
    m_impl->m_tessellation_tolerance = tessellation_tolerance;
    m_impl->m_distance_tolerance = distance_tolerance;
}

SSvgRasterizer::~SSvgRasterizer() = default;

bool SSvgRasterizer::render(const SSvgDocument& document, float tx, float ty, float sx, float sy, uint8_t* pixels,
                            int width, int height, int stride) {
    (void)document;
    if (pixels == nullptr || width <= 0 || height <= 0 || stride / 4 < width || !std::isfinite(tx) ||
        !std::isfinite(ty) || !std::isfinite(sx) || !std::isfinite(sy))
        return false;
    for (int y = 0; y < height; ++y)
        std::memset(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), 0, static_cast<size_t>(width) * 4);
    return true;
}

} // namespace Orv
