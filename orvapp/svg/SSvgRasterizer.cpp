#include "orvapp/svg/SSvgRasterizer.h"

#include "orvapp/svg/SSvgDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace Orv {

namespace {

constexpr int Subsamples = 5;
constexpr int FixShift = 10;
constexpr int Fix = 1 << FixShift;
constexpr int FixMask = Fix - 1;
constexpr int CoverageWeight = 51; // 5 × 51 = 255 for a fully covered pixel
constexpr float RasterPi = 3.14159265358979323846f;

// Bounds that keep a hostile document finite and the work finite. Coordinates beyond ±1e9 pixels are
// nowhere near a target; no sane stroke needs more cap steps; the edge and dash budgets bound the memory
// and time one shape can take.
constexpr float MaxCoordinate = 1e9f;
constexpr int MaxCapDivisions = 1024;
constexpr size_t MaxEdges = size_t(1) << 20;
constexpr size_t MaxPoints = size_t(1) << 20;
constexpr int MaxDashSteps = 1 << 17;
// Active edges a shape may step through, per sample line of the target on average, and one render all
// shapes together: far above what any drawing needs (an icon's shapes keep a few dozen edges active), so
// only a hostile document meets them (a fine dash pattern on a stroke far wider than the target crosses
// it with hundreds of thousands of edges). What is left of the shape, or the render, is not drawn.
constexpr int64_t MaxShapeWorkPerLine = 2048;
constexpr int64_t MaxSweepWork = int64_t(1) << 26;

enum PointFlags : uint8_t { CornerFlag = 1, BevelFlag = 2, LeftTurnFlag = 4 };

struct Edge {
    float x0, y0, x1, y1;
    int direction;
};

struct Point {
    float x = 0.0f, y = 0.0f;
    float dx = 0.0f, dy = 0.0f;   // unit vector to the next point
    float length = 0.0f;          // distance to the next point
    float dmx = 0.0f, dmy = 0.0f; // extrusion
    uint8_t flags = 0;
};

struct ActiveEdge {
    int x;  // fixed point, FixShift fraction bits
    int dx; // per sample line, same
    float end_y;
    int direction;
};

struct PaintCache {
    ESvgPaintType type = ESvgPaintType::None;
    uint8_t spread = 0; // kept for reference; spread modes are not applied, the end colours continue
    float transform[6] = {};
    uint32_t colors[256] = {};
};

struct Vec {
    float x, y;
};

float Coordinate(float value) {
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::clamp(value, -MaxCoordinate, MaxCoordinate);
}

float ClampUnit(float value) {
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; // NaN gives 0
}

int Div255(int value) {
    return ((value + 1) * 257) >> 16;
}

uint32_t ApplyOpacity(uint32_t color, float opacity) {
    const int o = int(ClampUnit(opacity) * 256.0f);
    const uint32_t a = (((color >> 24) & 0xFF) * uint32_t(o)) >> 8;
    return (color & 0x00FFFFFFu) | (a << 24);
}

uint32_t Blend(uint32_t c0, uint32_t c1, float u) {
    const uint32_t w = uint32_t(ClampUnit(u) * 256.0f);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (c0 >> shift) & 0xFF;
        const uint32_t b = (c1 >> shift) & 0xFF;
        result |= (((a * (256 - w) + b * w) >> 8) & 0xFF) << shift;
    }
    return result;
}

// Float to a table index 0..255; NaN reads as 0.
int ColorIndex(float value) {
    const float v = value * 255.0f;
    return v > 0.0f ? (v < 255.0f ? int(v) : 255) : 0;
}

// Float to fixed point, saturated so that no conversion overflows.
int ToFixed(double value) {
    constexpr double Limit = double(1 << 30);
    if (std::isnan(value)) {
        return 0;
    }
    return int(std::floor(std::clamp(value * Fix, -Limit, Limit)));
}

// floor(n / a) == (n × Reciprocal[a]) >> 32 for every n below 2^24 and a in 1..255, so straightening
// divides by multiplying.
constexpr std::array<uint64_t, 256> MakeReciprocals() {
    std::array<uint64_t, 256> table{};
    for (uint64_t a = 1; a < 256; ++a) {
        table[a] = ((uint64_t(1) << 32) + a - 1) / a;
    }
    return table;
}
constexpr std::array<uint64_t, 256> Reciprocal = MakeReciprocals();

int Straight(int premultiplied, int alpha) {
    return std::min(255, int((uint64_t(premultiplied) * 255u * Reciprocal[size_t(alpha)]) >> 32));
}

float Normalize(float& x, float& y) {
    const float d = std::sqrt(x * x + y * y);
    if (d > 1e-6f) {
        const float inverse = 1.0f / d;
        x *= inverse;
        y *= inverse;
    }
    return d;
}

} // namespace

struct SSvgRasterizer::Impl {
    float m_tessellation_tolerance = 0.0f;
    float m_distance_tolerance = 0.0f;

    std::vector<Edge> m_edges;
    std::vector<Edge> m_sweep_edges; // the edges moved into sweep space and clipped to the target's columns
    std::vector<Point> m_points;
    std::vector<Point> m_dash_copy;
    // The edges crossing the current sample line, sorted by x; only grows, so a warm rasteriser does not
    // allocate.
    std::vector<ActiveEdge> m_active;
    std::vector<uint8_t> m_scanline; // coverage of the pixels that spans only partly cover
    // Coverage of whole pixels as differences: a span adds at its first whole pixel and takes away after its
    // last, and the row's running sum is each pixel's; width + 1 entries.
    std::vector<int32_t> m_runs;
    // Edges left of the target all sit on column -1: instead of crossing every sample line as active edges,
    // they add up into the winding (and the edge count, for even-odd) each sample line starts with. First
    // as differences, then as running sums; one entry per sample line and one more.
    std::vector<int32_t> m_left_winding;
    std::vector<int32_t> m_left_count;
    bool m_has_left = false;
    int64_t m_sweep_work = 0; // active edges stepped through in this render
    // The target in the flattened (scaled, not yet moved) coordinates, with a pixel to spare on every side.
    double m_view_left = 0.0, m_view_top = 0.0, m_view_right = 0.0, m_view_bottom = 0.0;
    // The painted rows and, per row, the painted columns of this render, so that straightening skips what
    // stayed clear.
    struct RowRange {
        int left = 0;
        int right = -1;
    };
    std::vector<RowRange> m_rows;
    int m_dirty_top = 0, m_dirty_bottom = -1;

    uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;

    // ----------------------------------------------------------------------------------------------------
    // Points and edges

    void addPoint(float x, float y, uint8_t flags) {
        if (!m_points.empty()) {
            Point& last = m_points.back();
            const float dx = x - last.x;
            const float dy = y - last.y;
            if (dx * dx + dy * dy < m_distance_tolerance * m_distance_tolerance) {
                last.flags = uint8_t(last.flags | flags);
                return;
            }
        }
        if (m_points.size() >= MaxPoints) {
            return;
        }
        Point point;
        point.x = x;
        point.y = y;
        point.flags = flags;
        m_points.push_back(point);
    }

    void appendPoint(const Point& point) {
        if (m_points.size() < MaxPoints) {
            m_points.push_back(point);
        }
    }

    void addEdge(float x0, float y0, float x1, float y1) {
        if (y0 == y1 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
            m_edges.size() >= MaxEdges) {
            return;
        }
        if (y0 < y1) {
            m_edges.push_back({x0, y0, x1, y1, 1});
        } else {
            m_edges.push_back({x1, y1, x0, y0, -1});
        }
    }

    void addEdge(Vec a, Vec b) { addEdge(a.x, a.y, b.x, b.y); }

    void flattenCubic(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int level,
                      uint8_t flags) {
        const float dx = x4 - x1;
        const float dy = y4 - y1;
        const float d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
        const float d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
        // At the depth limit the end point is still added: dropping it would cut the corner of a curve too
        // large to flatten within 2^10 pieces, or lose a segment end.
        if (level >= 10 || (d2 + d3) * (d2 + d3) < m_tessellation_tolerance * (dx * dx + dy * dy)) {
            addPoint(x4, y4, flags);
            return;
        }
        const float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
        const float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
        const float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
        const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
        const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
        const float x1234 = (x123 + x234) * 0.5f, y1234 = (y123 + y234) * 0.5f;
        flattenCubic(x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, 0);
        flattenCubic(x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, flags);
    }

    // Flattens one path scaled by (sx, sy) into the point list; every segment end gets `endFlags`.
    void flattenPath(const SSvgPath& path, float sx, float sy, uint8_t startFlags, uint8_t endFlags) {
        m_points.clear();
        const float* p = path.m_points;
        addPoint(Coordinate(p[0] * sx), Coordinate(p[1] * sy), startFlags);
        const int segments = (path.m_point_count - 1) / 3;
        for (int i = 0; i < segments; ++i, p += 6) {
            flattenCubic(Coordinate(p[0] * sx), Coordinate(p[1] * sy), Coordinate(p[2] * sx), Coordinate(p[3] * sy),
                         Coordinate(p[4] * sx), Coordinate(p[5] * sy), Coordinate(p[6] * sx), Coordinate(p[7] * sy), 0,
                         endFlags);
        }
    }

    static bool Usable(const SSvgPath& path) { return path.m_points != nullptr && path.m_point_count >= 1; }

    void buildFillEdges(const SSvgShape& shape, float sx, float sy) {
        for (const SSvgPath* path = shape.m_paths; path != nullptr && m_edges.size() < MaxEdges; path = path->m_next) {
            if (!Usable(*path)) {
                continue;
            }
            flattenPath(*path, sx, sy, 0, 0);
            addPoint(Coordinate(path->m_points[0] * sx), Coordinate(path->m_points[1] * sy), 0);
            for (size_t i = 0, j = m_points.size() - 1; i < m_points.size(); j = i++) {
                addEdge(m_points[j].x, m_points[j].y, m_points[i].x, m_points[i].y);
            }
        }
    }

    // ----------------------------------------------------------------------------------------------------
    // Strokes

    void prepareStroke(float miterLimit, ESvgLineJoin join) {
        const size_t count = m_points.size();
        for (size_t i = 0; i < count; ++i) {
            Point& p0 = m_points[i];
            const Point& p1 = m_points[(i + 1) % count];
            p0.dx = p1.x - p0.x;
            p0.dy = p1.y - p0.y;
            p0.length = Normalize(p0.dx, p0.dy);
        }
        for (size_t j = 0; j < count; ++j) {
            const Point& p0 = m_points[(j + count - 1) % count];
            Point& p1 = m_points[j];
            const float dlx0 = p0.dy, dly0 = -p0.dx;
            const float dlx1 = p1.dy, dly1 = -p1.dx;
            p1.dmx = (dlx0 + dlx1) * 0.5f;
            p1.dmy = (dly0 + dly1) * 0.5f;
            const float dmr2 = p1.dmx * p1.dmx + p1.dmy * p1.dmy;
            if (dmr2 > 0.000001f) {
                const float s2 = std::min(600.0f, 1.0f / dmr2);
                p1.dmx *= s2;
                p1.dmy *= s2;
            }
            p1.flags = (p1.flags & CornerFlag) != 0 ? CornerFlag : 0;
            if (p1.dx * p0.dy - p0.dx * p1.dy > 0.0f) {
                p1.flags |= LeftTurnFlag;
            }
            if ((p1.flags & CornerFlag) != 0 &&
                (dmr2 * miterLimit * miterLimit < 1.0f || join == ESvgLineJoin::Bevel || join == ESvgLineJoin::Round)) {
                p1.flags |= BevelFlag;
            }
        }
    }

    void straightJoin(Vec& left, Vec& right, const Point& p1, float h) {
        const Vec l1{p1.x - p1.dmx * h, p1.y - p1.dmy * h};
        const Vec r1{p1.x + p1.dmx * h, p1.y + p1.dmy * h};
        addEdge(l1, left);
        addEdge(right, r1);
        left = l1;
        right = r1;
    }

    void bevelJoin(Vec& left, Vec& right, const Point& p0, const Point& p1, float h) {
        const float dlx0 = p0.dy, dly0 = -p0.dx;
        const float dlx1 = p1.dy, dly1 = -p1.dx;
        const Vec l0{p1.x - dlx0 * h, p1.y - dly0 * h};
        const Vec r0{p1.x + dlx0 * h, p1.y + dly0 * h};
        const Vec l1{p1.x - dlx1 * h, p1.y - dly1 * h};
        const Vec r1{p1.x + dlx1 * h, p1.y + dly1 * h};
        addEdge(l0, left);
        addEdge(l1, l0);
        addEdge(right, r0);
        addEdge(r0, r1);
        left = l1;
        right = r1;
    }

    void miterJoin(Vec& left, Vec& right, const Point& p0, const Point& p1, float h) {
        const float dlx0 = p0.dy, dly0 = -p0.dx;
        const float dlx1 = p1.dy, dly1 = -p1.dx;
        Vec l1;
        Vec r1;
        if ((p1.flags & LeftTurnFlag) != 0) {
            l1 = {p1.x - p1.dmx * h, p1.y - p1.dmy * h};
            addEdge(l1, left);
            const Vec r0{p1.x + dlx0 * h, p1.y + dly0 * h};
            r1 = {p1.x + dlx1 * h, p1.y + dly1 * h};
            addEdge(right, r0);
            addEdge(r0, r1);
        } else {
            const Vec l0{p1.x - dlx0 * h, p1.y - dly0 * h};
            l1 = {p1.x - dlx1 * h, p1.y - dly1 * h};
            addEdge(l0, left);
            addEdge(l1, l0);
            r1 = {p1.x + p1.dmx * h, p1.y + p1.dmy * h};
            addEdge(right, r1);
        }
        left = l1;
        right = r1;
    }

    void roundJoin(Vec& left, Vec& right, const Point& p0, const Point& p1, float h, int capDivisions) {
        const float a0 = std::atan2(-p0.dx, p0.dy);
        const float a1 = std::atan2(-p1.dx, p1.dy);
        float turn = a1 - a0;
        if (turn < RasterPi) {
            turn += RasterPi * 2.0f;
        }
        if (turn > RasterPi) {
            turn -= RasterPi * 2.0f;
        }
        const int n = std::clamp(int(std::ceil(std::fabs(turn) / RasterPi * float(capDivisions))), 2, capDivisions);
        for (int i = 0; i < n; ++i) {
            const float a = a0 + float(i) / float(n - 1) * turn;
            const float ax = std::cos(a) * h;
            const float ay = std::sin(a) * h;
            const Vec l1{p1.x - ax, p1.y - ay};
            const Vec r1{p1.x + ax, p1.y + ay};
            addEdge(l1, left);
            addEdge(right, r1);
            left = l1;
            right = r1;
        }
    }

    // A cap at p facing (dx, dy). With connect (the end cap) it joins the current sides; either way the
    // sides continue from its first (left) and last (right) cap point.
    void cap(Vec& left, Vec& right, const Point& p, float dx, float dy, float h, ESvgLineCap kind, int capDivisions,
             bool connect) {
        const float dlx = dy, dly = -dx;
        Vec first;
        Vec last;
        if (kind == ESvgLineCap::Round) {
            Vec previous{};
            for (int i = 0; i < capDivisions; ++i) {
                const float a = float(i) / float(capDivisions - 1) * RasterPi;
                const float ax = std::cos(a) * h;
                const float ay = std::sin(a) * h;
                const Vec point{p.x - dlx * ax - dx * ay, p.y - dly * ax - dy * ay};
                if (i > 0) {
                    addEdge(previous, point);
                } else {
                    first = point;
                }
                previous = point;
            }
            last = previous;
        } else {
            const float px = kind == ESvgLineCap::Square ? p.x - dx * h : p.x;
            const float py = kind == ESvgLineCap::Square ? p.y - dy * h : p.y;
            first = {px - dlx * h, py - dly * h};
            last = {px + dlx * h, py + dly * h};
            addEdge(first, last);
        }
        if (connect) {
            // The end cap is made facing backwards, so its first point lies on the right side.
            addEdge(right, first);
            addEdge(last, left);
        }
        left = first;
        right = last;
    }

    static int CapDivisions(float h, float tolerance) {
        const double da = std::acos(double(h) / (double(h) + double(tolerance))) * 2.0;
        const double divisions = std::ceil(double(RasterPi) / da); // inf when h swamps the tolerance
        return divisions >= MaxCapDivisions ? MaxCapDivisions : std::max(2, int(divisions));
    }

    void outline(bool closed, ESvgLineJoin join, ESvgLineCap capKind, float w) {
        const size_t count = m_points.size();
        if (count < 2 && !closed) {
            return;
        }
        const float h = w * 0.5f;
        const int capDivisions = CapDivisions(h, m_tessellation_tolerance);
        Vec left{};
        Vec right{};
        Vec firstLeft{};
        Vec firstRight{};
        size_t p0 = 0;
        size_t p1 = 0;
        size_t start = 0;
        size_t end = 0;
        if (closed) {
            p0 = count - 1;
            p1 = 0;
            start = 0;
            end = count;
            const Point& a = m_points[p0];
            const Point& b = m_points[p1];
            float dx = b.x - a.x;
            float dy = b.y - a.y;
            const float length = Normalize(dx, dy);
            const float mx = a.x + dx * length * 0.5f;
            const float my = a.y + dy * length * 0.5f;
            const float dlx = dy, dly = -dx;
            left = {mx - dlx * h, my - dly * h};
            right = {mx + dlx * h, my + dly * h};
            firstLeft = left;
            firstRight = right;
        } else {
            p0 = 0;
            p1 = 1;
            start = 1;
            end = count - 1;
            float dx = m_points[1].x - m_points[0].x;
            float dy = m_points[1].y - m_points[0].y;
            Normalize(dx, dy);
            cap(left, right, m_points[0], dx, dy, h, capKind, capDivisions, false);
        }
        for (size_t j = start; j < end; ++j) {
            const Point& a = m_points[p0];
            const Point& b = m_points[p1];
            if ((b.flags & CornerFlag) == 0) {
                straightJoin(left, right, b, h);
            } else if (join == ESvgLineJoin::Round) {
                roundJoin(left, right, a, b, h, capDivisions);
            } else if (join == ESvgLineJoin::Bevel || (b.flags & BevelFlag) != 0) {
                bevelJoin(left, right, a, b, h);
            } else {
                miterJoin(left, right, a, b, h);
            }
            p0 = p1;
            p1 = p1 + 1 < count ? p1 + 1 : 0;
        }
        if (closed) {
            addEdge(firstLeft, left);
            addEdge(right, firstRight);
        } else {
            float dx = m_points[p1].x - m_points[p0].x;
            float dy = m_points[p1].y - m_points[p0].y;
            Normalize(dx, dy);
            cap(left, right, m_points[p1], -dx, -dy, h, capKind, capDivisions, true);
        }
    }

    void strokePoints(const SSvgShape& shape, bool closed, float w) {
        prepareStroke(shape.m_miter_limit, shape.m_line_join);
        outline(closed, shape.m_line_join, shape.m_line_cap, w);
    }

    // The dash pattern as it repeats: an odd list is walked twice so that on and off alternate.
    static int DashPattern(const SSvgShape& shape, double pattern[16], double& total) {
        const int count = std::min<int>(shape.m_dash_count, 8);
        const int length = count % 2 == 0 ? count : count * 2;
        total = 0.0;
        for (int i = 0; i < length; ++i) {
            const double dash = shape.m_dash_array[i % count];
            if (!std::isfinite(dash) || dash < 0.0) {
                return 0; // an invalid list strokes solid
            }
            pattern[i] = dash;
            total += dash;
        }
        return std::isfinite(total) && total > 0.0 ? length : 0;
    }

    // Splits the flattened path into dashes and outlines each. The walk measures along each flattened
    // segment from its start in double precision, so every split moves forward; a dash too short to move
    // the position (or a run of zero-length dashes longer than the pattern) ends the walk, and so does the
    // step budget, which bounds the work on a long path with tiny dashes.
    void strokeDashed(const SSvgShape& shape, bool closed, float w, float scale, const double pattern[16],
                      int patternLength, double total, int& steps) {
        if (closed) {
            const Point first = m_points.front();
            appendPoint(first);
        }
        m_dash_copy.assign(m_points.begin(), m_points.end());
        m_points.clear();
        appendPoint(m_dash_copy.front());

        double offset = std::fmod(double(shape.m_dash_offset), total);
        if (offset < 0.0) {
            offset += total;
        }
        int index = 0;
        for (int guard = 0; guard < patternLength && offset > pattern[index]; ++guard) {
            offset -= pattern[index];
            index = (index + 1) % patternLength;
        }
        // Even entries are dashes, odd ones gaps: an offset may start the walk inside a gap.
        bool on = index % 2 == 0;
        double dashLength = std::max(0.0, (pattern[index] - offset) * scale);
        double travelled = 0.0;
        int idle = 0;

        for (size_t j = 1; j < m_dash_copy.size(); ++j) {
            const Point a = m_dash_copy[j - 1];
            const Point b = m_dash_copy[j];
            const double ddx = double(b.x) - a.x;
            const double ddy = double(b.y) - a.y;
            const double segment = std::sqrt(ddx * ddx + ddy * ddy);
            double position = 0.0;
            while (travelled + (segment - position) > dashLength) {
                const double next = position + (dashLength - travelled);
                idle = next > position ? 0 : idle + 1;
                if (idle > patternLength || ++steps > MaxDashSteps || m_edges.size() >= MaxEdges) {
                    return; // cannot move on: what is pending is not drawn
                }
                position = next;
                const double u = position / segment;
                const float x = float(a.x + ddx * u);
                const float y = float(a.y + ddy * u);
                addPoint(x, y, CornerFlag);
                if (on && m_points.size() > 1 && dashReachesView(shape, w)) {
                    strokePoints(shape, false, w);
                }
                on = !on;
                index = (index + 1) % patternLength;
                dashLength = pattern[index] * scale;
                travelled = 0.0;
                m_points.clear();
                Point split;
                split.x = x;
                split.y = y;
                split.flags = CornerFlag;
                appendPoint(split);
            }
            travelled += segment - position;
            appendPoint(b);
        }
        if (on && m_points.size() > 1 && dashReachesView(shape, w)) {
            strokePoints(shape, false, w);
        }
    }

    // Whether the outline of the dash in the point list can touch the target: the points' box grown by the
    // farthest an outline point lies from its centre line (a miter spike reaches at most about 24.5 half
    // widths, since the extrusion's scale is capped at 600; caps and round or bevel joins √2). Dashes
    // beyond it are walked but not outlined.
    bool dashReachesView(const SSvgShape& shape, float w) const {
        const double reach = double(w) * 0.5 * (shape.m_line_join == ESvgLineJoin::Miter ? 25.0 : 1.5);
        double left = m_points.front().x, right = left, top = m_points.front().y, bottom = top;
        for (const Point& point : m_points) {
            left = std::min(left, double(point.x));
            right = std::max(right, double(point.x));
            top = std::min(top, double(point.y));
            bottom = std::max(bottom, double(point.y));
        }
        return right + reach >= m_view_left && left - reach <= m_view_right && bottom + reach >= m_view_top &&
               top - reach <= m_view_bottom;
    }

    void buildStrokeEdges(const SSvgShape& shape, float sx, float sy, float w) {
        double pattern[16] = {};
        double total = 0.0;
        const int patternLength = shape.m_dash_count > 0 ? DashPattern(shape, pattern, total) : 0;
        const float scale = (sx + sy) * 0.5f;
        int steps = 0;
        for (const SSvgPath* path = shape.m_paths; path != nullptr && m_edges.size() < MaxEdges; path = path->m_next) {
            if (!Usable(*path)) {
                continue;
            }
            flattenPath(*path, sx, sy, CornerFlag, CornerFlag);
            if (m_points.size() < 2) {
                continue;
            }
            bool closed = path->m_closed != 0;
            const Point& first = m_points.front();
            const Point& last = m_points.back();
            const float dx = last.x - first.x;
            const float dy = last.y - first.y;
            if (dx * dx + dy * dy < m_distance_tolerance * m_distance_tolerance) {
                m_points.pop_back();
                closed = true;
            }
            if (patternLength == 0) {
                strokePoints(shape, closed, w);
            } else {
                strokeDashed(shape, closed, w, scale, pattern, patternLength, total, steps);
            }
        }
    }

    // ----------------------------------------------------------------------------------------------------
    // Scan conversion

    // Moves the edges into sweep space (y times the sub-samples), clipped to the target's sample lines and
    // to the columns -1 and width + 1. Parts above or below the target and parts right of it change no
    // pixel and go. Parts left of it would be vertical edges on column -1 crossing every sample line they
    // span: they become the winding each sample line starts with. So an edge set far larger than the target
    // costs about what filling the target costs, every fixed-point x stays small, and every row fits an int.
    void moveEdgesToSweep(float tx, float ty) {
        m_sweep_edges.clear();
        const int lines = m_height * Subsamples;
        m_left_winding.assign(size_t(lines) + 1, 0);
        m_left_count.assign(size_t(lines) + 1, 0);
        m_has_left = false;
        const double left = -1.0;
        const double right = double(m_width) + 1.0;
        const double top = -1.0;
        const double bottom = double(lines) + 1.0;
        for (const Edge& edge : m_edges) {
            double x0 = double(edge.x0) + tx;
            double x1 = double(edge.x1) + tx;
            double y0 = (double(edge.y0) + ty) * Subsamples;
            double y1 = (double(edge.y1) + ty) * Subsamples;
            if (!(y1 > y0) || !(y1 > top) || !(y0 < bottom)) {
                continue;
            }
            if (y0 < top || y1 > bottom) {
                const double slope = (x1 - x0) / (y1 - y0);
                const double ya = std::max(y0, top);
                const double yb = std::min(y1, bottom);
                x1 = x0 + slope * (yb - y0);
                x0 = x0 + slope * (ya - y0);
                y0 = ya;
                y1 = yb;
            }
            double cuts[4] = {0.0, 0.0, 0.0, 1.0};
            int cutCount = 1;
            for (const double bound : {left, right}) {
                if ((x0 - bound) * (x1 - bound) < 0.0) {
                    cuts[cutCount++] = (bound - x0) / (x1 - x0);
                }
            }
            cuts[cutCount++] = 1.0;
            if (cutCount == 4 && cuts[1] > cuts[2]) {
                std::swap(cuts[1], cuts[2]);
            }
            for (int i = 0; i + 1 < cutCount; ++i) {
                const double ya = y0 + (y1 - y0) * cuts[i];
                const double yb = i + 2 == cutCount ? y1 : y0 + (y1 - y0) * cuts[i + 1];
                const float fa = float(ya);
                const float fb = float(yb);
                if (!(fb > fa)) {
                    continue;
                }
                const double xa = std::clamp(x0 + (x1 - x0) * cuts[i], left, right);
                const double xb = std::clamp(i + 2 == cutCount ? x1 : x0 + (x1 - x0) * cuts[i + 1], left, right);
                if (xa >= right && xb >= right) {
                    continue;
                }
                if (xa <= left && xb <= left) {
                    addLeftEdge(fa, fb, edge.direction);
                    continue;
                }
                m_sweep_edges.push_back({float(xa), fa, float(xb), fb, edge.direction});
            }
        }
        if (m_has_left) {
            for (int k = 1; k <= lines; ++k) {
                m_left_winding[size_t(k)] += m_left_winding[size_t(k) - 1];
                m_left_count[size_t(k)] += m_left_count[size_t(k) - 1];
            }
        }
        std::sort(m_sweep_edges.begin(), m_sweep_edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    }

    // A vertical edge on column -1 from sweep row y0 to y1: active on the sample lines k with
    // y0 <= k + 0.5 < y1, as the sweep would hold it.
    void addLeftEdge(float y0, float y1, int direction) {
        const int lines = m_height * Subsamples;
        const int first = int(std::clamp(std::ceil(double(y0) - 0.5), 0.0, double(lines)));
        const int end = int(std::clamp(std::ceil(double(y1) - 0.5), 0.0, double(lines)));
        if (first >= end) {
            return;
        }
        m_left_winding[size_t(first)] += direction;
        m_left_winding[size_t(end)] -= direction;
        m_left_count[size_t(first)] += 1;
        m_left_count[size_t(end)] -= 1;
        m_has_left = true;
    }

    bool rowHasLeftCover(int y, ESvgFillRule rule) const {
        if (!m_has_left) {
            return false;
        }
        for (int s = 0; s < Subsamples; ++s) {
            const size_t k = size_t(y * Subsamples + s);
            if (rule == ESvgFillRule::EvenOdd ? (m_left_count[k] & 1) != 0 : m_left_winding[k] != 0) {
                return true;
            }
        }
        return false;
    }

    static ActiveEdge MakeActive(const Edge& edge, float v) {
        const double slope = (double(edge.x1) - edge.x0) / (double(edge.y1) - edge.y0);
        ActiveEdge active;
        active.dx = slope < 0.0 ? -ToFixed(-slope) : ToFixed(slope);
        active.x = ToFixed(edge.x0 + slope * (double(v) - edge.y0));
        active.end_y = edge.y1;
        active.direction = edge.direction;
        return active;
    }

    void fillSpan(int x0, int x1, int& xmin, int& xmax) {
        const int len = m_width;
        uint8_t* scanline = m_scanline.data();
        int i = x0 >> FixShift;
        int j = x1 >> FixShift;
        xmin = std::min(xmin, i);
        xmax = std::max(xmax, j);
        if (i >= len || j < 0) {
            return;
        }
        if (i == j) {
            scanline[i] = uint8_t(scanline[i] + (((x1 - x0) * CoverageWeight) >> FixShift));
            return;
        }
        if (i >= 0) {
            scanline[i] = uint8_t(scanline[i] + (((Fix - (x0 & FixMask)) * CoverageWeight) >> FixShift));
        } else {
            i = -1;
        }
        if (j < len) {
            scanline[j] = uint8_t(scanline[j] + (((x1 & FixMask) * CoverageWeight) >> FixShift));
        } else {
            j = len;
        }
        // The whole pixels between go in as a run, added up once per row when the row is composited.
        if (i + 1 < j) {
            m_runs[size_t(i + 1)] += CoverageWeight;
            m_runs[size_t(j)] -= CoverageWeight;
        }
    }

    // One sample line's spans. The line starts with the winding (or edge count) of the edges left of the
    // target; a span still open after the last edge reaches past the right edge of the target.
    void fillActiveEdges(ESvgFillRule rule, int line, int& xmin, int& xmax) {
        constexpr int LeftColumn = -Fix;
        const int rightColumn = (m_width + 1) * Fix;
        int x0 = LeftColumn;
        if (rule == ESvgFillRule::EvenOdd) {
            int inside = m_has_left ? (m_left_count[size_t(line)] & 1) : 0;
            for (const ActiveEdge& edge : m_active) {
                if (inside == 0) {
                    x0 = edge.x;
                    inside = 1;
                } else {
                    inside = 0;
                    fillSpan(x0, edge.x, xmin, xmax);
                }
            }
            if (inside != 0) {
                fillSpan(x0, rightColumn, xmin, xmax);
            }
            return;
        }
        int winding = m_has_left ? m_left_winding[size_t(line)] : 0;
        for (const ActiveEdge& edge : m_active) {
            if (winding == 0) {
                x0 = edge.x;
                winding += edge.direction;
            } else {
                winding += edge.direction;
                if (winding == 0) {
                    fillSpan(x0, edge.x, xmin, xmax);
                }
            }
        }
        if (winding != 0) {
            fillSpan(x0, rightColumn, xmin, xmax);
        }
    }

    // Composites the row's coverage between xmin and xmin + count - 1 over the target (premultiplied).
    // Uncovered pixels stay as they are and fully covered opaque ones take the colour as it is: both what
    // the blend gives, without its arithmetic.
    void compositeRow(int y, int xmin, int count, const PaintCache& paint, float tx, float ty, float sx, float sy) {
        uint8_t* dst = m_pixels + size_t(y) * size_t(m_stride) + size_t(xmin) * 4;
        const uint8_t* partial = m_scanline.data() + xmin;
        const int32_t* runs = m_runs.data() + xmin;
        RowRange& range = m_rows[size_t(y)];
        range.left = std::min(range.left, xmin);
        range.right = std::max(range.right, xmin + count - 1);
        // Every run starts at or after the row's first painted pixel, so the sum starts there at 0; the
        // coverage wraps at 256 as the per-sample additions always did.
        int32_t run = 0;
        if (paint.type != ESvgPaintType::LinearGradient && paint.type != ESvgPaintType::RadialGradient) {
            const uint32_t color = paint.colors[0];
            for (int i = 0; i < count; ++i, dst += 4) {
                run += runs[i];
                blendPixel(dst, color, (int(partial[i]) + run) & 0xFF);
            }
            return;
        }
        float fx = (float(xmin) - tx) / sx;
        const float fy = (float(y) - ty) / sy;
        const float step = 1.0f / sx;
        const float* t = paint.transform;
        const bool linear = paint.type == ESvgPaintType::LinearGradient;
        for (int i = 0; i < count; ++i, dst += 4, fx += step) {
            run += runs[i];
            const int cover = (int(partial[i]) + run) & 0xFF;
            if (cover == 0) {
                continue;
            }
            uint32_t color = 0;
            if (linear) {
                color = paint.colors[ColorIndex(fx * t[1] + fy * t[3] + t[5])];
            } else {
                const float gx = fx * t[0] + fy * t[2] + t[4];
                const float gy = fx * t[1] + fy * t[3] + t[5];
                color = paint.colors[ColorIndex(std::sqrt(gx * gx + gy * gy))];
            }
            blendPixel(dst, color, cover);
        }
    }

    static void blendPixel(uint8_t* dst, uint32_t color, int cover) {
        if (cover == 0) {
            return;
        }
        const int colorAlpha = int((color >> 24) & 0xFF);
        if (cover == 255 && colorAlpha == 255) {
            dst[0] = uint8_t(color & 0xFF);
            dst[1] = uint8_t((color >> 8) & 0xFF);
            dst[2] = uint8_t((color >> 16) & 0xFF);
            dst[3] = 255;
            return;
        }
        const int alpha = Div255(cover * colorAlpha);
        const int k = 255 - alpha;
        dst[0] = uint8_t(Div255(int(color & 0xFF) * alpha) + Div255(k * dst[0]));
        dst[1] = uint8_t(Div255(int((color >> 8) & 0xFF) * alpha) + Div255(k * dst[1]));
        dst[2] = uint8_t(Div255(int((color >> 16) & 0xFF) * alpha) + Div255(k * dst[2]));
        dst[3] = uint8_t(alpha + Div255(k * dst[3]));
    }

    // Each sample line drops the edges that ended, advances the others, adds the edges that start and keeps
    // the list sorted by x. Edges at equal x may come in any order: a span between them is empty.
    void sweep(ESvgFillRule rule, const PaintCache& paint, float tx, float ty, float sx, float sy) {
        m_active.clear();
        size_t next = 0;
        const size_t edgeCount = m_sweep_edges.size();
        auto byX = [](const ActiveEdge& a, const ActiveEdge& b) { return a.x < b.x; };
        int64_t shapeWork = 0;
        const int64_t shapeBudget = int64_t(m_height) * Subsamples * MaxShapeWorkPerLine;
        for (int y = 0; y < m_height; ++y) {
            // Rows without an active edge or cover from the left above the next edge draw nothing: skip to
            // that edge's row. Sweep rows lie within [-1, height * sub-samples + 1], so the row fits.
            if (m_active.empty() && !rowHasLeftCover(y, rule)) {
                const int nextRow =
                    next < edgeCount ? int(std::floor(m_sweep_edges[next].y0 / float(Subsamples))) : m_height;
                while (y < nextRow && y < m_height && !rowHasLeftCover(y, rule)) {
                    ++y;
                }
                if (y >= m_height) {
                    break;
                }
            }
            std::memset(m_scanline.data(), 0, size_t(m_width));
            std::fill(m_runs.begin(), m_runs.begin() + m_width + 1, 0);
            int xmin = m_width;
            int xmax = 0;
            for (int s = 0; s < Subsamples; ++s) {
                shapeWork += int64_t(m_active.size()) + 1;
                m_sweep_work += int64_t(m_active.size()) + 1;
                if (shapeWork > shapeBudget || m_sweep_work > MaxSweepWork) {
                    return;
                }
                const float v = float(y * Subsamples + s) + 0.5f;
                size_t kept = 0;
                for (const ActiveEdge& edge : m_active) {
                    if (edge.end_y > v) {
                        ActiveEdge moved = edge;
                        moved.x = int(std::clamp<int64_t>(int64_t(edge.x) + edge.dx, INT32_MIN, INT32_MAX));
                        m_active[kept++] = moved;
                    }
                }
                m_active.resize(kept);
                try {
                    for (; next < edgeCount && m_sweep_edges[next].y0 <= v; ++next) {
                        if (m_sweep_edges[next].y1 > v) {
                            m_active.push_back(MakeActive(m_sweep_edges[next], v));
                        }
                    }
                } catch (const std::bad_alloc&) {
                    // The edges that did not fit are left out of this sample line.
                }
                if (!std::is_sorted(m_active.begin(), m_active.end(), byX)) {
                    std::sort(m_active.begin(), m_active.end(), byX);
                }
                fillActiveEdges(rule, y * Subsamples + s, xmin, xmax);
            }
            xmin = std::max(xmin, 0);
            xmax = std::min(xmax, m_width - 1);
            if (xmin <= xmax) {
                compositeRow(y, xmin, xmax - xmin + 1, paint, tx, ty, sx, sy);
                m_dirty_top = std::min(m_dirty_top, y);
                m_dirty_bottom = std::max(m_dirty_bottom, y);
            }
        }
    }

    static void PreparePaint(PaintCache& cache, const SSvgPaint& paint, float opacity) {
        cache.type = paint.m_type;
        if (paint.m_type == ESvgPaintType::Color) {
            cache.colors[0] = ApplyOpacity(paint.m_color, opacity);
            return;
        }
        std::fill(std::begin(cache.colors), std::end(cache.colors), 0u);
        const SSvgGradient* gradient = paint.m_gradient;
        if (gradient == nullptr) {
            return;
        }
        cache.spread = uint8_t(gradient->m_spread);
        std::copy(gradient->m_transform, gradient->m_transform + 6, cache.transform);
        const int stopCount = gradient->m_stops != nullptr ? gradient->m_stop_count : 0;
        if (stopCount <= 0) {
            return;
        }
        if (stopCount == 1) {
            std::fill(std::begin(cache.colors), std::end(cache.colors),
                      ApplyOpacity(gradient->m_stops[0].m_color, opacity));
            return;
        }
        const SSvgGradientStop* stops = gradient->m_stops;
        uint32_t ca = ApplyOpacity(stops[0].m_color, opacity);
        int ia = int(ClampUnit(stops[0].m_offset) * 255.0f);
        for (int i = 0; i < ia; ++i) {
            cache.colors[i] = ca;
        }
        int ib = ia;
        uint32_t cb = ca;
        for (int i = 0; i + 1 < stopCount; ++i) {
            ca = ApplyOpacity(stops[i].m_color, opacity);
            cb = ApplyOpacity(stops[i + 1].m_color, opacity);
            ia = int(ClampUnit(stops[i].m_offset) * 255.0f);
            ib = int(ClampUnit(stops[i + 1].m_offset) * 255.0f);
            const int count = ib - ia;
            for (int k = 0; k < count; ++k) {
                cache.colors[ia + k] = Blend(ca, cb, float(k) / float(count));
            }
        }
        for (int i = ib; i < 256; ++i) {
            cache.colors[i] = cb;
        }
    }

    void drawEdges(ESvgFillRule rule, const SSvgPaint& paint, float opacity, float tx, float ty, float sx, float sy) {
        moveEdgesToSweep(tx, ty);
        PaintCache cache;
        PreparePaint(cache, paint, opacity);
        sweep(rule, cache, tx, ty, sx, sy);
    }

    void drawShape(const SSvgShape& shape, float tx, float ty, float sx, float sy) {
        m_view_left = -double(tx) - 1.0;
        m_view_top = -double(ty) - 1.0;
        m_view_right = double(m_width) - double(tx) + 1.0;
        m_view_bottom = double(m_height) - double(ty) + 1.0;
        if (shape.m_fill.m_type != ESvgPaintType::None) {
            m_edges.clear();
            buildFillEdges(shape, sx, sy);
            drawEdges(shape.m_fill_rule, shape.m_fill, shape.m_opacity, tx, ty, sx, sy);
        }
        const float w = std::min(shape.m_stroke_width * (sx + sy) * 0.5f, MaxCoordinate);
        if (shape.m_stroke.m_type != ESvgPaintType::None && w > 0.01f) {
            m_edges.clear();
            buildStrokeEdges(shape, sx, sy, w);
            drawEdges(ESvgFillRule::NonZero, shape.m_stroke, shape.m_opacity, tx, ty, sx, sy);
        }
    }

    // Premultiplied to straight alpha; a transparent pixel takes the mean colour of its painted
    // neighbours, so that filtering the picture does not pull dark fringes into its edges.
    // Whether both of the two pixels at p have the alpha value (one 8-byte load).
    static bool BothAlphas(const uint8_t* p, uint8_t alpha) {
        uint64_t pair = 0;
        std::memcpy(&pair, p, sizeof(pair));
        const uint64_t mask = 0xFF000000FF000000ull;
        const uint64_t wanted = uint64_t(alpha) << 24 | uint64_t(alpha) << 56;
        return (pair & mask) == wanted;
    }
    // Whether neither of the two pixels at p is transparent.
    static bool BothPainted(const uint8_t* p) {
        uint64_t pair = 0;
        std::memcpy(&pair, p, sizeof(pair));
        return (pair & 0xFF000000ull) != 0 && (pair & 0xFF00000000000000ull) != 0;
    }

    // Only the painted pixels and their neighbours can change: the rest of the target stays clear.
    void straighten() {
        if (m_dirty_top > m_dirty_bottom) {
            return;
        }
        for (int y = m_dirty_top; y <= m_dirty_bottom; ++y) {
            const RowRange range = m_rows[size_t(y)];
            uint8_t* row = m_pixels + size_t(y) * size_t(m_stride) + size_t(std::max(range.left, 0)) * 4;
            for (int x = std::max(range.left, 0); x <= range.right; ++x, row += 4) {
                // Two opaque pixels at a time: they stay as they are (most of a filled shape).
                if (x < range.right && BothAlphas(row, 0xFF)) {
                    ++x;
                    row += 4;
                    continue;
                }
                const int a = row[3];
                if (a != 0 && a != 255) {
                    row[0] = uint8_t(Straight(row[0], a));
                    row[1] = uint8_t(Straight(row[1], a));
                    row[2] = uint8_t(Straight(row[2], a));
                }
            }
        }
        const ptrdiff_t stride = m_stride;
        const int top = std::max(m_dirty_top - 1, 0);
        const int bottom = std::min(m_dirty_bottom + 1, m_height - 1);
        for (int y = top; y <= bottom; ++y) {
            // A transparent pixel takes colour only from a painted neighbour in this row or the next to it.
            int left = m_width;
            int right = -1;
            for (int n = std::max(y - 1, 0); n <= std::min(y + 1, m_height - 1); ++n) {
                left = std::min(left, m_rows[size_t(n)].left);
                right = std::max(right, m_rows[size_t(n)].right);
            }
            left = std::max(left - 1, 0);
            right = std::min(right + 1, m_width - 1);
            uint8_t* row = m_pixels + size_t(y) * size_t(m_stride) + size_t(left) * 4;
            for (int x = left; x <= right; ++x, row += 4) {
                if (x < right && BothPainted(row)) {
                    ++x;
                    row += 4;
                    continue;
                }
                if (row[3] != 0) {
                    continue;
                }
                const int leftAlpha = x > 0 ? row[-1] : 0;
                const int rightAlpha = x + 1 < m_width ? row[7] : 0;
                const int upAlpha = y > 0 ? row[3 - stride] : 0;
                const int downAlpha = y + 1 < m_height ? row[3 + stride] : 0;
                if ((leftAlpha | rightAlpha | upAlpha | downAlpha) == 0) {
                    continue; // no painted neighbour: stays as cleared
                }
                int r = 0, g = 0, b = 0, n = 0;
                auto take = [&](const uint8_t* q) {
                    if (q[3] != 0) {
                        r += q[0];
                        g += q[1];
                        b += q[2];
                        ++n;
                    }
                };
                if (x > 0) {
                    take(row - 4);
                }
                if (x + 1 < m_width) {
                    take(row + 4);
                }
                if (y > 0) {
                    take(row - stride);
                }
                if (y + 1 < m_height) {
                    take(row + stride);
                }
                if (n > 0) {
                    row[0] = uint8_t(r / n);
                    row[1] = uint8_t(g / n);
                    row[2] = uint8_t(b / n);
                }
            }
        }
    }
};

SSvgRasterizer::SSvgRasterizer(float tessellation_tolerance, float distance_tolerance) : m_impl(new Impl) {
    // A negative or NaN tolerance would only make every curve run to the subdivision limit.
    m_impl->m_tessellation_tolerance = tessellation_tolerance > 0.0f ? tessellation_tolerance : 0.0f;
    m_impl->m_distance_tolerance = distance_tolerance > 0.0f ? distance_tolerance : 0.0f;
    m_impl->m_edges.reserve(64);
    m_impl->m_points.reserve(64);
}

SSvgRasterizer::~SSvgRasterizer() = default;

bool SSvgRasterizer::render(const SSvgDocument& document, float tx, float ty, float sx, float sy, uint8_t* pixels,
                            int width, int height, int stride) {
    if (pixels == nullptr || width <= 0 || height <= 0 || width > MaxSize || height > MaxSize || stride / 4 < width ||
        !std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(sx) || !std::isfinite(sy)) {
        return false;
    }
    Impl& r = *m_impl;
    try {
        if (r.m_scanline.size() < size_t(width)) {
            r.m_scanline.resize(size_t(width));
        }
        if (r.m_runs.size() < size_t(width) + 1) {
            r.m_runs.resize(size_t(width) + 1);
        }
        r.m_rows.assign(size_t(height), Impl::RowRange{width, -1});
    } catch (const std::bad_alloc&) {
        return false;
    }
    r.m_pixels = pixels;
    r.m_width = width;
    r.m_height = height;
    r.m_stride = stride;
    r.m_dirty_top = height;
    r.m_dirty_bottom = -1;
    r.m_sweep_work = 0;
    for (int y = 0; y < height; ++y) {
        std::memset(pixels + size_t(y) * size_t(stride), 0, size_t(width) * 4);
    }
    // A zero scale collapses every shape; the gradient lookup would divide by it.
    if (sx != 0.0f && sy != 0.0f) {
        for (const SSvgShape* shape = document.m_shapes; shape != nullptr; shape = shape->m_next) {
            if ((shape->m_flags & SSvgShape::VisibleFlag) == 0) {
                continue;
            }
            if (r.m_sweep_work > MaxSweepWork) {
                break;
            }
            try {
                r.drawShape(*shape, tx, ty, sx, sy);
            } catch (const std::bad_alloc&) {
                // A shape whose edges cannot be stored is dropped; the others still draw.
            }
        }
    }
    r.straighten();
    r.m_pixels = nullptr;
    r.m_width = 0;
    r.m_height = 0;
    r.m_stride = 0;
    return true;
}

} // namespace Orv
