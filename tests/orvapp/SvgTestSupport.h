/*
 * Helpers for the SVG parser tests. Parse hands a by-value copy of the text to
 * SSvgParser::ReadDocument and wraps the result in a unique_ptr whose deleter calls FreeDocument,
 * so each Document is released through the parser when it leaves scope. Shapes and Paths turn the
 * parser's singly linked lists into vectors in stored order. PointAt and LastPoint read the flat
 * point array. RectFill builds a one-rect document for colour checks, and IsWellFormed walks every
 * shape, path and paint, checking invariants.
 */
#pragma once

// Helpers shared by the SVG parser tests.
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace SvgTest {

// The document is released through the parser's FreeDocument, not with delete.
struct DocumentDeleter {
    void operator()(Orv::SSvgDocument* document) const { Orv::SSvgParser::FreeDocument(document); }
};
using Document = std::unique_ptr<Orv::SSvgDocument, DocumentDeleter>;

// Parses a copy of the text in pixels at 96 dpi.
inline Document Parse(std::string text) {
    // text.data() gives a writable char pointer, and the copy lives until ReadDocument returns.
    return Document(Orv::SSvgParser::ReadDocument(text.data(), "px", 96.0f));
}

inline std::vector<const Orv::SSvgShape*> Shapes(const Orv::SSvgDocument& document) {
    std::vector<const Orv::SSvgShape*> shapes;
    // The loop follows m_next until null, so a document with no shapes gives an empty vector.
    for (const Orv::SSvgShape* shape = document.m_shapes; shape != nullptr; shape = shape->m_next) {
        shapes.push_back(shape);
    }
    return shapes;
}

// The sub-paths of a shape as stored: the last one read first.
inline std::vector<const Orv::SSvgPath*> Paths(const Orv::SSvgShape& shape) {
    std::vector<const Orv::SSvgPath*> paths;
    for (const Orv::SSvgPath* path = shape.m_paths; path != nullptr; path = path->m_next) {
        paths.push_back(path);
    }
    return paths;
}

struct Point {
    float x;
    float y;
};

inline Point PointAt(const Orv::SSvgPath& path, int index) {
    // Points are stored as interleaved x,y floats, so index 2 reads elements 4 and 5. There is no
    // bounds check, so the index must be below m_point_count.
    return {path.m_points[index * 2], path.m_points[index * 2 + 1]};
}

inline Point LastPoint(const Orv::SSvgPath& path) {
    return PointAt(path, path.m_point_count - 1);
}

inline uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    // Red sits in the lowest byte and alpha in the highest, so Rgba(255, 0, 0) packs to
    // 0xFF0000FF.
    return r | (g << 8) | (b << 16) | (a << 24);
}

// The fill colour of the only shape of a document with one rect styled by `attributes`.
inline uint32_t RectFill(const std::string& attributes, const std::string& before = "") {
    const Document document =
        Parse("<svg viewBox=\"0 0 10 10\">" + before + "<rect width=\"10\" height=\"10\" " + attributes + "/></svg>");
    if (document == nullptr || document->m_shapes == nullptr) {
        // A sentinel for a failed parse or a document without shapes, kept apart from the colour
        // answers.
        return 0xDEADBEEF;
    }
    return document->m_shapes->m_fill.m_type == Orv::ESvgPaintType::Color ? document->m_shapes->m_fill.m_color
                                                                          : 0xFFFFFFFF;
}

// Applies the matrix [a, b, c, d, e, f] to a point.
inline Point Apply(const float m[6], float x, float y) {
    // The six values are a, b, c, d, e, f, so [2,0,0,2,5,0] maps (1,1) to (7,2).
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// What the rasteriser relies on: every path holds 1 + 3 × segments (at least 4) finite points, gradient
// paints carry sorted stops, every number is finite. Bounds are ordered unless a negative document size
// flipped the drawing.
inline ::testing::AssertionResult IsWellFormed(const Orv::SSvgDocument& document) {
    // A negative document size lets bounds have their minimum above their maximum, so ordering is
    // not checked then.
    const bool flipped = document.m_width < 0.0f || document.m_height < 0.0f;
    auto finite = [](const float* values, int count) {
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(values[i])) {
                return false;
            }
        }
        return true;
    };
    // Bounds are read as [min x, min y, max x, max y], and all four values must be finite.
    auto ordered = [&](const float* b) { return finite(b, 4) && (flipped || (b[0] <= b[2] && b[1] <= b[3])); };
    if (!std::isfinite(document.m_width) || !std::isfinite(document.m_height)) {
        return ::testing::AssertionFailure() << "document size";
    }
    int index = 0;
    for (const Orv::SSvgShape* shape = document.m_shapes; shape != nullptr; shape = shape->m_next, ++index) {
        // The id buffer must end in a terminator at byte 63, and at most 8 dash entries may be
        // used.
        if (shape->m_paths == nullptr || !ordered(shape->m_bounds) || shape->m_dash_count > 8 ||
            !finite(shape->m_dash_array, 8) || !std::isfinite(shape->m_stroke_width) ||
            !std::isfinite(shape->m_dash_offset) || !std::isfinite(shape->m_opacity) ||
            !std::isfinite(shape->m_miter_limit) || shape->m_id[63] != '\0') {
            return ::testing::AssertionFailure() << "shape " << index;
        }
        for (const Orv::SSvgPath* path = shape->m_paths; path != nullptr; path = path->m_next) {
            // The count must be 1 + 3k with k at least 1. For example, 7 points give two cubic
            // segments, while 6 fails because 5 % 3 is not 0.
            if (path->m_point_count < 4 || (path->m_point_count - 1) % 3 != 0 || path->m_points == nullptr ||
                !finite(path->m_points, path->m_point_count * 2) || !ordered(path->m_bounds)) {
                return ::testing::AssertionFailure() << "path of shape " << index;
            }
        }
        for (const Orv::SSvgPaint* paint : {&shape->m_fill, &shape->m_stroke}) {
            const bool gradient = paint->m_type == Orv::ESvgPaintType::LinearGradient ||
                                  paint->m_type == Orv::ESvgPaintType::RadialGradient;
            // A gradient type and a non-null gradient pointer must go together in both directions.
            if (gradient != (paint->m_gradient != nullptr)) {
                return ::testing::AssertionFailure() << "paint of shape " << index;
            }
            if (!gradient) {
                continue;
            }
            const Orv::SSvgGradient& g = *paint->m_gradient;
            if (g.m_stop_count < 1 || g.m_stops == nullptr || !finite(g.m_transform, 6)) {
                return ::testing::AssertionFailure() << "gradient of shape " << index;
            }
            for (int i = 1; i < g.m_stop_count; ++i) {
                // Stop offsets may repeat but must never decrease.
                if (g.m_stops[i].m_offset < g.m_stops[i - 1].m_offset) {
                    return ::testing::AssertionFailure() << "stop order in shape " << index;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace SvgTest
