/*
 * Fits the parsed shapes to the document's view box and rescales them into the requested units, so
 * it must run once every shape and its bounds exist. Where a view box size is missing, the union
 * of the shape bounds takes its place. Where the document size is missing, it takes the view box
 * size. One translate-then-scale then moves every shape and path box, every path point and every
 * gradient transform, and scales stroke and dash lengths by the mean scale.
 */
#include "orvapp/svg/SSvgParser.h"

#include "orvapp/svg/SSvgParser_Support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

// Fit to the view box of the SVG parser.

namespace Orv {

using namespace SvgParsing;

void SSvgParser::fitToViewBox(const char* units) {
    SSvgDocument& document = *m_document;
    float bounds[4] = {};
    // The first shape's box seeds the union. With no shapes the bounds stay all zero.
    bool first = true;
    for (const SSvgShape* shape = document.m_shapes; shape != nullptr; shape = shape->m_next) {
        if (first) {
            std::copy(shape->m_bounds, shape->m_bounds + 4, bounds);
            first = false;
        } else {
            ExpandBounds(bounds, shape->m_bounds);
        }
    }
    // A zero view width counts as unset, and the document width is used first. Without it the
    // content is measured instead, for example shapes spanning x 10..60 give a minimum x of 10 and
    // a width of 50.
    if (m_view_width == 0.0f) {
        if (document.m_width > 0.0f) {
            m_view_width = document.m_width;
        } else {
            m_view_min_x = bounds[0];
            m_view_width = Finite(bounds[2] - bounds[0]);
        }
    }
    if (m_view_height == 0.0f) {
        if (document.m_height > 0.0f) {
            m_view_height = document.m_height;
        } else {
            m_view_min_y = bounds[1];
            m_view_height = Finite(bounds[3] - bounds[1]);
        }
    }
    if (document.m_width == 0.0f) {
        document.m_width = m_view_width;
    }
    if (document.m_height == 0.0f) {
        document.m_height = m_view_height;
    }

    float tx = -m_view_min_x;
    float ty = -m_view_min_y;
    // A view size that is still zero gives a zero scale, which collapses the mapped coordinates
    // instead of dividing by zero.
    float sx = m_view_width > 0.0f ? Finite(document.m_width / m_view_width) : 0.0f;
    float sy = m_view_height > 0.0f ? Finite(document.m_height / m_view_height) : 0.0f;

    SSvgCoordinate one{1.0f, ReadUnits(units)};
    // toPixels gives the pixel size of one unit, and its reciprocal expresses the output in that
    // unit, for example 0.25 when a unit is 4 pixels.
    const float unit = toPixels(one, 0.0f, 1.0f);
    const float unitScale = unit > 0.0f ? Finite(1.0f / unit) : 1.0f;

    if (m_align_type != 0) {
        // Type 1 takes the smaller scale so the whole view box fits, and any other non-zero type
        // takes the larger so it covers. Alignment 0 keeps the start, 2 moves to the end, and any
        // other value centres. For a 200x100 document and a 100x100 view, type 1 gives s = 1, and
        // centring adds (200 - 100) / 2 = 50 to tx.
        const float s = m_align_type == 1 ? std::min(sx, sy) : std::max(sx, sy);
        sx = s;
        sy = s;
        auto align = [](float content, float container, uint8_t alignment) {
            return alignment == 0 ? 0.0f : alignment == 2 ? container - content : (container - content) * 0.5f;
        };
        if (sx > 0.0f) {
            // The offset is divided by the scale because mapX adds tx before it scales.
            tx += align(m_view_width * sx, document.m_width, m_align_x) / sx;
            ty += align(m_view_height * sy, document.m_height, m_align_y) / sy;
        }
    }
    // The unit scale is folded in after alignment, so alignment is worked out in document units.
    sx = Finite(sx * unitScale);
    sy = Finite(sy * unitScale);
    const float strokeScale = Finite((sx + sy) / 2.0f);

    auto mapX = [&](float x) { return Finite((x + tx) * sx); };
    auto mapY = [&](float y) { return Finite((y + ty) * sy); };
    const float translation[6] = {1.0f, 0.0f, 0.0f, 1.0f, tx, ty};
    const float scaling[6] = {sx, 0.0f, 0.0f, sy, 0.0f, 0.0f};
    for (SSvgShape* shape = document.m_shapes; shape != nullptr; shape = shape->m_next) {
        shape->m_bounds[0] = mapX(shape->m_bounds[0]);
        shape->m_bounds[1] = mapY(shape->m_bounds[1]);
        shape->m_bounds[2] = mapX(shape->m_bounds[2]);
        shape->m_bounds[3] = mapY(shape->m_bounds[3]);
        for (SSvgPath* path = shape->m_paths; path != nullptr; path = path->m_next) {
            path->m_bounds[0] = mapX(path->m_bounds[0]);
            path->m_bounds[1] = mapY(path->m_bounds[1]);
            path->m_bounds[2] = mapX(path->m_bounds[2]);
            path->m_bounds[3] = mapY(path->m_bounds[3]);
            for (int i = 0; i < path->m_point_count; ++i) {
                path->m_points[i * 2] = mapX(path->m_points[i * 2]);
                path->m_points[i * 2 + 1] = mapY(path->m_points[i * 2 + 1]);
            }
        }
        for (SSvgPaint* paint : {&shape->m_fill, &shape->m_stroke}) {
            if (paint->m_gradient == nullptr) {
                continue;
            }
            float* t = paint->m_gradient->m_transform;
            // The gradient transform is composed with the same move and scale and then inverted,
            // so it maps output points back into gradient space.
            Multiply(t, translation, t);
            Multiply(t, scaling, t);
            Invert(t, t); // a singular transform stays as it is
            for (int i = 0; i < 6; ++i) {
                t[i] = Finite(t[i]);
            }
        }
        shape->m_stroke_width = Finite(shape->m_stroke_width * strokeScale);
        shape->m_dash_offset = Finite(shape->m_dash_offset * strokeScale);
        for (float& dash : shape->m_dash_array) {
            dash = Finite(dash * strokeScale);
        }
    }
    document.m_width = Finite(document.m_width);
    document.m_height = Finite(document.m_height);
}

} // namespace Orv
