/*
 * Builds the parser's output shapes from path geometry. Path commands store points in a scratch
 * buffer as a start point followed by three points per cubic segment, with lines stored as cubics.
 * commitSubpath maps the buffer through the current transform into an SSvgPath and pushes it onto
 * a pending list. commitShape moves that list into a new SSvgShape, fills in stroke settings and
 * paints from current(), and appends it to the document's shape list. A start point must be set
 * before segments are added, and sub-paths must be committed before their shape.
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

// Point buffer, sub-paths and shapes of the SVG parser.

namespace Orv {

using namespace SvgParsing;

namespace {

// Frees the shape's path nodes with their point arrays, any gradients with their stops, and then
// the shape itself; it does not follow the shape's m_next.
void FreeShape(SSvgShape* shape) {
    SSvgPath* path = shape->m_paths;
    while (path != nullptr) {
        SSvgPath* next = path->m_next;
        delete[] path->m_points;
        delete path;
        path = next;
    }
    for (SSvgPaint* paint : {&shape->m_fill, &shape->m_stroke}) {
        if (paint->m_gradient != nullptr) {
            delete[] paint->m_gradient->m_stops;
            delete paint->m_gradient;
        }
    }
    delete shape;
}

struct ShapeDeleter {
    void operator()(SSvgShape* shape) const { FreeShape(shape); }
};

// Bounds of the cubic segments of a point list (1 + 3 × segments points), each point first mapped
// through `matrix` when one is given.
void SegmentBounds(const float* points, int count, const float* matrix, float bounds[4]) {
    bool first = true;
    // Adjacent segments share an endpoint, so the index moves by three; the test ensures that four
    // points remain.
    for (int i = 0; i + 3 < count; i += 3) {
        float segment[8];
        for (int k = 0; k < 4; ++k) {
            const float x = points[(i + k) * 2];
            const float y = points[(i + k) * 2 + 1];
            if (matrix != nullptr) {
                TransformPoint(matrix, x, y, segment[k * 2], segment[k * 2 + 1]);
            } else {
                segment[k * 2] = x;
                segment[k * 2 + 1] = y;
            }
        }
        float b[4];
        SSvgParser::CubicBounds(segment, b);
        if (first) {
            std::copy(b, b + 4, bounds);
            first = false;
        } else {
            ExpandBounds(bounds, b);
        }
    }
    // A list with no complete segment gets all-zero bounds.
    if (first) {
        std::fill(bounds, bounds + 4, 0.0f);
    }
}

} // namespace

// The buffer stores x and y interleaved, two floats per point.
void SSvgParser::appendPoint(float x, float y) {
    if (m_points.capacity() == 0) {
        m_points.reserve(16); // 8 points, then doubling
    }
    m_points.push_back(x);
    m_points.push_back(y);
}

void SSvgParser::setStart(float x, float y) {
    if (m_points.empty()) {
        appendPoint(x, y);
        return;
    }
    // A non-empty buffer has its last point overwritten rather than extended.
    m_points[m_points.size() - 2] = x;
    m_points[m_points.size() - 1] = y;
}

void SSvgParser::appendLine(float x, float y) {
    if (m_points.empty()) {
        return;
    }
    const float px = m_points[m_points.size() - 2];
    const float py = m_points[m_points.size() - 1];
    const float dx = x - px;
    const float dy = y - py;
    // Control points sit at one third and two thirds of the line, so (0,0)→(3,6) adds (1,2), (2,4)
    // and (3,6).
    appendPoint(px + dx / 3.0f, py + dy / 3.0f);
    appendPoint(x - dx / 3.0f, y - dy / 3.0f);
    appendPoint(x, y);
}

void SSvgParser::appendCubic(float x1, float y1, float x2, float y2, float x, float y) {
    // Like a line, a curve needs a start point: without one, a path would hold a point count other than
    // 1 + 3 × segments.
    if (m_points.empty()) {
        return;
    }
    appendPoint(x1, y1);
    appendPoint(x2, y2);
    appendPoint(x, y);
}

void SSvgParser::commitSubpath(bool closed) {
    // A buffer with fewer than four points holds no segment and is dropped.
    if (m_points.size() / 2 < 4) {
        return;
    }
    if (closed) {
        // Closing adds a line back to the first point, even when the last point already lies on
        // it.
        appendLine(m_points[0], m_points[1]);
    }
    const int count = static_cast<int>(m_points.size() / 2);
    std::unique_ptr<SSvgPath> path(new SSvgPath());
    path->m_points = new float[static_cast<size_t>(count) * 2];
    const float* matrix = current().m_transform;
    for (int i = 0; i < count; ++i) {
        float x;
        float y;
        TransformPoint(matrix, m_points[i * 2], m_points[i * 2 + 1], x, y);
        path->m_points[i * 2] = Finite(x);
        path->m_points[i * 2 + 1] = Finite(y);
    }
    path->m_point_count = count;
    path->m_closed = closed ? 1 : 0;
    // Bounds are taken from the already transformed points, so no matrix is passed.
    SegmentBounds(path->m_points, count, nullptr, path->m_bounds);
    // New paths go to the head of the list, so the pending list runs from the last sub-path to the
    // first.
    path->m_next = m_pending_paths;
    m_pending_paths = path.release();
}

void SSvgParser::commitShape() {
    if (m_pending_paths == nullptr) {
        return;
    }
    SSvgAttributes& a = current();
    std::unique_ptr<SSvgShape, ShapeDeleter> shape(new SSvgShape());
    CopyBounded(shape->m_id, sizeof shape->m_id, a.m_id);
    const float* t = a.m_transform;
    // Averages the lengths of the two transformed axes to get one stroke scale; scale(2,3) gives
    // (2 + 3) / 2 = 2.5, so a width of 4 becomes 10.
    const float scale = Finite((std::sqrt(t[0] * t[0] + t[2] * t[2]) + std::sqrt(t[1] * t[1] + t[3] * t[3])) / 2.0f);
    shape->m_opacity = a.m_opacity;
    shape->m_line_join = static_cast<ESvgLineJoin>(a.m_line_join);
    shape->m_line_cap = static_cast<ESvgLineCap>(a.m_line_cap);
    shape->m_miter_limit = a.m_miter_limit;
    shape->m_fill_rule = static_cast<ESvgFillRule>(a.m_fill_rule);
    // No more than eight dash entries are copied into the shape.
    shape->m_dash_count = static_cast<uint8_t>(std::clamp(a.m_dash_count, 0, 8));
    shape->m_stroke_width = Finite(a.m_stroke_width * scale);
    shape->m_dash_offset = Finite(a.m_dash_offset * scale);
    for (int i = 0; i < shape->m_dash_count; ++i) {
        shape->m_dash_array[i] = Finite(a.m_dash_array[i] * scale);
    }
    shape->m_paths = m_pending_paths;
    m_pending_paths = nullptr;
    std::copy(shape->m_paths->m_bounds, shape->m_paths->m_bounds + 4, shape->m_bounds);
    for (const SSvgPath* path = shape->m_paths->m_next; path != nullptr; path = path->m_next) {
        ExpandBounds(shape->m_bounds, path->m_bounds);
    }
    makePaint(shape->m_fill, a.m_fill_kind, a.m_fill_color, a.m_fill_opacity, a.m_fill_gradient, *shape);
    makePaint(shape->m_stroke, a.m_stroke_kind, a.m_stroke_color, a.m_stroke_opacity, a.m_stroke_gradient, *shape);
    shape->m_flags = a.m_visible != 0 ? SSvgShape::VisibleFlag : 0;

    // Ownership passes to the document list only once every field is set, and appending at the
    // tail keeps the document order.
    SSvgShape* appended = shape.release();
    if (m_last_shape == nullptr) {
        m_document->m_shapes = appended;
    } else {
        m_last_shape->m_next = appended;
    }
    m_last_shape = appended;
}

void SSvgParser::makePaint(SSvgPaint& paint, uint8_t kind, uint32_t color, float opacity, const char* gradientId,
                           const SSvgShape& shape) {
    paint.m_type = ESvgPaintType::None;
    if (kind == SSvgAttributes::Color) {
        paint.m_type = ESvgPaintType::Color;
        const uint32_t alpha = static_cast<uint32_t>(Clamp01(opacity) * 255.0f);
        // Opacity replaces the top byte of the colour; 0.5 gives 127 because the product is
        // truncated.
        paint.m_color = (color & 0x00FFFFFFu) | (alpha << 24);
        return;
    }
    if (kind != SSvgAttributes::Gradient) {
        return;
    }
    // The gradient's box is measured in the element's own coordinates.
    SSvgAttributes& a = current();
    float inverse[6];
    // When the transform cannot be inverted, the current transform is reset to identity, and the
    // bounds are then measured on the stored points as they are.
    if (!Invert(a.m_transform, inverse)) {
        SetIdentity(a.m_transform);
        SetIdentity(inverse);
    }
    float local[4] = {};
    bool first = true;
    for (const SSvgPath* path = shape.m_paths; path != nullptr; path = path->m_next) {
        float b[4];
        SegmentBounds(path->m_points, path->m_point_count, inverse, b);
        if (first) {
            std::copy(b, b + 4, local);
            first = false;
        } else {
            ExpandBounds(local, b);
        }
    }
    ESvgPaintType type = ESvgPaintType::None;
    paint.m_gradient = resolveGradient(gradientId, local, type);
    // An unresolved gradient id leaves the paint at None.
    paint.m_type = paint.m_gradient != nullptr ? type : ESvgPaintType::None;
}

} // namespace Orv
