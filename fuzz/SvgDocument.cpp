// Feeds arbitrary bytes to the SVG image as text. Whatever it reads must give a document the rasteriser can
// walk: every path 1 + 3 × segments (at least 4) finite points, at most 8 dashes, gradient paints with
// sorted stops, every number finite.
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"

#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool Finite(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

void CheckDocument(const Orv::SSvgDocument& document) {
    using FuzzSupport::Check;
    Check(std::isfinite(document.m_width) && std::isfinite(document.m_height));
    for (const Orv::SSvgShape* shape = document.m_shapes; shape != nullptr; shape = shape->m_next) {
        Check(shape->m_paths != nullptr && shape->m_dash_count <= 8 && shape->m_id[63] == '\0');
        Check(Finite(shape->m_bounds, 4) && Finite(shape->m_dash_array, 8) && std::isfinite(shape->m_stroke_width) &&
              std::isfinite(shape->m_dash_offset) && shape->m_opacity >= 0.0f && shape->m_opacity <= 1.0f &&
              std::isfinite(shape->m_miter_limit));
        for (const Orv::SSvgPath* path = shape->m_paths; path != nullptr; path = path->m_next) {
            Check(path->m_point_count >= 4 && (path->m_point_count - 1) % 3 == 0 && path->m_points != nullptr);
            Check(Finite(path->m_points, path->m_point_count * 2) && Finite(path->m_bounds, 4));
        }
        for (const Orv::SSvgPaint* paint : {&shape->m_fill, &shape->m_stroke}) {
            const bool gradient = paint->m_type == Orv::ESvgPaintType::LinearGradient ||
                                  paint->m_type == Orv::ESvgPaintType::RadialGradient;
            Check(gradient == (paint->m_gradient != nullptr));
            if (gradient) {
                const Orv::SSvgGradient& g = *paint->m_gradient;
                Check(g.m_stop_count >= 1 && g.m_stops != nullptr && Finite(g.m_transform, 6));
                for (int i = 1; i < g.m_stop_count; ++i) {
                    Check(g.m_stops[i - 1].m_offset <= g.m_stops[i].m_offset);
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text needs no terminating NUL: the image reads exactly `size` bytes.
    const Orv::SSvgImage image(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    const auto* document = static_cast<const Orv::SSvgDocument*>(image.getData());
    FuzzSupport::Check(document != nullptr);
    CheckDocument(*document);
    return 0;
}
