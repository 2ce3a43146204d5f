#pragma once

// The parsed form of an SVG document that the rasteriser draws: a flat list of shapes whose outlines are
// cubic Bézier paths already in the document's pixel space, each with its paints and stroke parameters.
// Plain records linked by pointers; SSvgParser::ReadDocument makes them and SSvgParser::FreeDocument
// frees a whole document. Every float in a finished document is finite.

#include <cstdint>

namespace Orv {

enum class ESvgPaintType : uint8_t { None = 0, Color = 1, LinearGradient = 2, RadialGradient = 3 };
enum class ESvgLineJoin : uint8_t { Miter = 0, Round = 1, Bevel = 2 };
enum class ESvgLineCap : uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class ESvgFillRule : uint8_t { NonZero = 0, EvenOdd = 1 };
enum class ESvgSpread : uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };

// Colours are packed into 32 bits: red in the low byte, then green, blue, and alpha in the high byte.
struct SSvgGradientStop {
    uint32_t m_color = 0;
    float m_offset = 0.0f;
};

struct SSvgGradient {
    // Maps pixel coordinates into gradient space, [a, b, c, d, e, f] with x' = a·x + c·y + e and
    // y' = b·x + d·y + f. Linear: the second coordinate runs from 0 at the start point to 1 at the end
    // point. Radial: the distance from the origin is 1 on the radius.
    float m_transform[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    ESvgSpread m_spread = ESvgSpread::Pad;
    float m_focal_x = 0.0f; // focal point divided by the radius
    float m_focal_y = 0.0f;
    int m_stop_count = 0;
    SSvgGradientStop* m_stops = nullptr; // owned, m_stop_count entries sorted by offset
};

struct SSvgPaint {
    ESvgPaintType m_type = ESvgPaintType::None;
    uint32_t m_color = 0;               // for ESvgPaintType::Color
    SSvgGradient* m_gradient = nullptr; // owned, for the gradient types
};

struct SSvgPath {
    // x, y pairs: a start point, then three points per cubic segment (first control, second control,
    // end); straight lines are stored as cubics.
    float* m_points = nullptr; // owned, 2 × m_point_count floats
    int m_point_count = 0;     // 1 + 3 × segments, at least 4
    uint8_t m_closed = 0;
    float m_bounds[4] = {}; // minimum x, minimum y, maximum x, maximum y from the exact cubic extrema
    SSvgPath* m_next = nullptr;
};

struct SSvgShape {
    static constexpr uint8_t VisibleFlag = 1;

    char m_id[64] = {}; // the element's id, at most 63 characters
    SSvgPaint m_fill;
    SSvgPaint m_stroke;
    float m_opacity = 1.0f;      // 0..1, not folded into the paints
    float m_stroke_width = 0.0f; // pixels
    float m_dash_offset = 0.0f;  // pixels
    float m_dash_array[8] = {};  // pixels
    uint8_t m_dash_count = 0;    // 0..8
    ESvgLineJoin m_line_join = ESvgLineJoin::Miter;
    ESvgLineCap m_line_cap = ESvgLineCap::Butt;
    float m_miter_limit = 4.0f;
    ESvgFillRule m_fill_rule = ESvgFillRule::NonZero;
    uint8_t m_flags = 0;         // VisibleFlag
    float m_bounds[4] = {};      // over all its paths, as SSvgPath::m_bounds
    SSvgPath* m_paths = nullptr; // owned; the sub-paths from the last one read to the first
    SSvgShape* m_next = nullptr;
};

struct SSvgDocument {
    float m_width = 0.0f; // pixels
    float m_height = 0.0f;
    SSvgShape* m_shapes = nullptr; // owned, in document order
};

} // namespace Orv
