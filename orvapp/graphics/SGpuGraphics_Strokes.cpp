// Stroked shapes of the GPU graphics: lines, hairlines, polylines, rectangles, rounded rectangles and
// ellipses. Each call tessellates its outline into the frame's batch mesh; anti-aliased edges get a
// one-pixel band of vertices that fade to alpha 0.

#include "orvapp/graphics/SGpuGraphics.h"

#include "orvapp/graphics/SPen.h"
#include "orvapp/graphics/SPolygonPoint.h"
#include "orvapp/renderer/SVertexData.h"
#include "orvcore/math/SMath.h"

#include <algorithm>
#include <cmath>

namespace Orv {

namespace {

const SVec2 kNoUv(0.0f, 0.0f);
const STextureRenderParams kPlainParams;
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

// Turned by +90 degrees about z, exactly: (x, y, z) -> (-y, x, z).
SVec3 Perp(const SVec3& v) {
    return SVec3(-v.y, v.x, v.z);
}

// Wide anti-aliased line: core, the two side fringes, the fades beyond both ends and their corners.
constexpr unsigned kLineWideIndices[42] = {3, 1, 0, 0,  2, 3, 2, 0,  4,  4, 6, 2, 7, 5, 1, 1,  3, 7, 0, 1,  9,
                                           9, 8, 0, 11, 3, 2, 2, 10, 11, 1, 5, 9, 4, 0, 8, 11, 7, 3, 6, 10, 2};
// Thin anti-aliased line: a solid spine with transparent sides and ends.
constexpr unsigned kLineThinIndices[24] = {0, 2, 4, 4, 1, 0, 3, 0, 1, 1, 5, 3, 0, 6, 2, 0, 3, 6, 1, 4, 7, 7, 5, 1};
constexpr unsigned kLineSolidIndices[6] = {3, 1, 0, 0, 2, 3};

// Rectangle outline: four trapezoids between the inner ring (0-3) and the outer ring (4-7); with
// anti-aliasing also the outer fringe (8-11) and the inner fringe (12-15).
constexpr unsigned kRectIndicesAA[72] = {1,  0,  4, 4, 5,  1,  2, 1,  5,  5,  6,  2, 2, 6,  7,  7,  3,  2,
                                         3,  7,  4, 4, 0,  3,  4, 8,  9,  9,  5,  4, 5, 9,  10, 10, 6,  5,
                                         10, 11, 7, 7, 6,  10, 7, 11, 8,  8,  4,  7, 0, 1,  13, 13, 12, 0,
                                         13, 1,  2, 2, 14, 13, 2, 3,  15, 15, 14, 2, 0, 12, 15, 15, 3,  0};

// One polyline segment from point i (base 8i) to point i + 1: body, then the fringes on both sides.
constexpr unsigned kPolylineStripAA[18] = {2, 3, 9, 9, 8, 2, 6, 2, 8, 8, 12, 6, 3, 7, 13, 13, 9, 3};
constexpr unsigned kPolylineStrip[6] = {2, 3, 5, 5, 4, 2};

// One ellipse segment: band, outer fringe, inner fringe (base 4k); without anti-aliasing the band only.
constexpr unsigned kEllipseSegmentAA[18] = {0, 1, 5, 5, 4, 0, 1, 3, 7, 7, 5, 1, 2, 0, 4, 4, 6, 2};
constexpr unsigned kEllipseSegment[6] = {0, 1, 3, 3, 2, 0};

float AtLeastZero(float v) {
    return v > 0.0f ? v : 0.0f; // NaN too
}

// v limited to [low, high]; low wins when the range is empty.
float Limit(float v, float low, float high) {
    return std::max(low, std::min(v, high));
}

// Inner edges of two opposite sides of an outline along one axis. Where the strokes are wider than the shape
// the inner edges would cross and the two bands overlap (a translucent pen then shows the overlap darker):
// both edges meet at the far side's inner edge instead, kept inside the outer edges.
struct InnerPair {
    float low, high;
    bool met;
};
InnerPair MeetInner(float innerLow, float innerHigh, float outerLow, float outerHigh) {
    if (innerLow <= innerHigh) {
        return {innerLow, innerHigh, false};
    }
    const float meet = Limit(innerHigh, outerLow, outerHigh);
    return {meet, meet, true};
}

// Corner radii (top left, top right, bottom left, bottom right) changed by the alignment's radiusChange and
// fitted into an outline D pixels wide and E pixels high.
void FitRoundRectRadii(float (&K)[4], float radiusChange, float D, float E) {
    // Negative radii (or negative after the alignment) have no meaning: they are square corners.
    for (float& k : K) {
        k = AtLeastZero(k + radiusChange);
    }
    float& tl = K[0];
    float& tr = K[1];
    float& bl = K[2];
    float& br = K[3];
    // Radii that do not fit are shared out in proportion, each step using what the one before left.
    if (tl + tr > D) {
        tl = D * tl / (tl + tr);
        tr = D - tl;
    }
    if (bl + br > D) {
        bl = D * bl / (bl + br);
        br = D - bl;
    }
    if (bl + tl > E) {
        bl = E * bl / (bl + tl);
        tl = E - bl;
    }
    if (br + tr > E) {
        br = E * br / (br + tr);
        tr = E - br;
    }
    for (float& k : K) {
        if (!(k > 0.01f)) {
            k = 0.01f; // every corner keeps an arc
        }
    }
}

// Moves a line's placed ends a and b off the centre line by half its thickness h, as the alignment says.
void AlignLineEnds(EStrokeAlign align, float h, SVec3& a, SVec3& b) {
    switch (align) {
    case EStrokeAlign::Inside: {
        const SVec3 shift = Perp((a - b).normalize()) * h; // left of the way from A to B (y down)
        a += shift;
        b += shift;
        break;
    }
    case EStrokeAlign::Outside: {
        const SVec3 shift = Perp((b - a).normalize()) * h;
        a += shift;
        b += shift;
        break;
    }
    default:
        break;
    }
}

} // namespace

// ---- lines ----

// Texture coordinates of a dashed line's vertices: (start + distance along the line from `origin`) / period, and
// the gap's share of a period; pixels throughout.
struct SGpuGraphics::LinePattern {
    SVec3 origin;
    SVec3 direction; // unit, in the x-y plane
    float start;     // where in the pattern the origin lies, 0 to period
    float period;
    float gapShare;

    SVec2 at(const SVec3& p) const {
        const float along = (p.x - origin.x) * direction.x + (p.y - origin.y) * direction.y;
        return SVec2((start + along) / period, gapShare);
    }

    // This pattern counted from the placed start a along the way to b. An end fades over the pixel beyond it,
    // unless the pattern lies in a gap for that whole pixel: then the pattern's own box-filtered dash edge is
    // the end, and a fade on top would dim it twice.
    LinePattern placedOn(const SVec3& a, const SVec3& b, bool& fadeStart, bool& fadeEnd) const {
        LinePattern placed = *this;
        placed.origin = a;
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float pixels = std::sqrt(dx * dx + dy * dy);
        placed.direction = pixels > 0.0f ? SVec3(dx / pixels, dy / pixels, 0.0f) : SVec3(0.0f, 0.0f, 0.0f);
        const float dash = period * (1.0f - gapShare);
        const float before = start, after = std::fmod(start + pixels, period);
        fadeStart = !((before == 0.0f && period - dash >= 1.0f) || before - 1.0f >= dash);
        fadeEnd = !(after >= dash && after + 1.0f <= period);
        return placed;
    }
};

bool SGpuGraphics::strokePixelLine(const SColorF& color, const SVec3& a, const SVec3& b, float h, bool fadeStart,
                                   bool fadeEnd, const LinePattern* pattern) {
    // A thin stroke along a pixel row or column lights at most two pixel columns across it, where its coverage
    // at the pixel centres is linear: thickness * (1 - |distance from the spine|). So the rows between the ends
    // are one strip over those columns with that alpha at every pixel centre, and the one row past each end is
    // drawn pixel by pixel as the end's fade (or, where the end does not fade, the end triangles) would light
    // it. That is two long triangles where the outline takes four; a software rasteriser pays for each long
    // thin triangle along its whole length.
    const bool vertical = a.x == b.x;
    if (!(vertical || a.y == b.y) || (a.x == b.x && a.y == b.y) || !(h > 0.0f && h <= 0.5f) ||
        !(std::fabs(a.x) < 1e7f && std::fabs(a.y) < 1e7f && std::fabs(b.x) < 1e7f && std::fabs(b.y) < 1e7f)) {
        return false;
    }
    // u across the line, v along it; the start is where v is lowest.
    const float spine = vertical ? a.x : a.y;
    const bool forward = vertical ? a.y < b.y : a.x < b.x;
    const float low = forward ? (vertical ? a.y : a.x) : (vertical ? b.y : b.x);
    const float high = forward ? (vertical ? b.y : b.x) : (vertical ? a.y : a.x);
    const bool fadeLow = forward ? fadeStart : fadeEnd;
    const bool fadeHigh = forward ? fadeEnd : fadeStart;
    const float thickness = 2.0f * h;
    // The pixel centres on either side of the spine (or on it) and the coverage there.
    const float before = std::floor(spine - 0.5f) + 0.5f;
    const float columns[2] = {before, before + 1.0f};
    const float cover[2] = {thickness * (1.0f - (spine - before)), thickness * (spine - before)};
    const bool lit[2] = {cover[0] > 0.0f, cover[1] > 0.0f};
    if (!lit[0] && !lit[1]) {
        return true; // a thickness too small for a float: nothing shows
    }
    const float alpha = color.a;
    setColor(color, false);
    // A rectangle of pixels [u0, u1] x [v0, v1] whose alpha at (u, v) is `coverage(u)`, linear in u.
    const auto quad = [&](float u0, float u1, float v0, float v1, const auto& coverage) {
        const float us[4] = {u0, u1, u1, u0};
        const float vs[4] = {v0, v0, v1, v1};
        unsigned placed[4] = {};
        for (int i = 0; i < 4; ++i) {
            m_current_color.a = alpha * coverage(us[i]);
            const SVec3 p = vertical ? SVec3(us[i], vs[i], a.z) : SVec3(vs[i], us[i], a.z);
            placed[i] = push_vertex(p, pattern != nullptr ? pattern->at(p) : kNoUv);
        }
        const unsigned indices[6] = {placed[0], placed[1], placed[2], placed[2], placed[3], placed[0]};
        push_indices(indices, 6, 0);
    };
    // Rows by their centres: the first at or after the start, the last at or before the end.
    const float first = std::ceil(low - 0.5f);
    const float last = std::floor(high - 0.5f);
    if (first <= last) {
        const float u0 = lit[0] ? before - 0.5f : before + 0.5f;
        const float u1 = lit[1] ? before + 1.5f : before + 0.5f;
        quad(u0, u1, first, last + 1.0f, [&](float u) {
            return lit[0] && lit[1] ? cover[0] + (cover[1] - cover[0]) * (u - before) : (lit[0] ? cover[0] : cover[1]);
        });
    }
    // The row past an end, `beyond` pixels from it: a fading end takes the distance (times the thickness) off
    // the coverage; an end that does not fade lights the pixels its end triangles reach in full.
    const auto endRow = [&](float row, float beyond, bool fade) {
        for (int k = 0; k < 2; ++k) {
            if (!lit[k] || !(beyond < 1.0f)) {
                continue;
            }
            const float fall = thickness * beyond;
            const float value = fade ? cover[k] - fall : (cover[k] >= fall ? cover[k] : 0.0f);
            if (value > 0.0f) {
                quad(columns[k] - 0.5f, columns[k] + 0.5f, row, row + 1.0f, [value](float) { return value; });
            }
        }
    };
    endRow(first - 1.0f, low - (first - 0.5f), fadeLow);
    endRow(last + 1.0f, (last + 1.5f) - high, fadeHigh);
    return true;
}

void SGpuGraphics::drawHairline(const SVec3& from, const SVec3& to, const SColorF& color) {
    // Through pixel centres: scaled first, then snapped, then shifted half a pixel.
    auto place = [this](const SVec3& p) {
        SVec3 q = p + m_position_offset;
        if (m_dpi != 1.0f) {
            q = q * m_dpi;
        }
        if (m_auto_pixel_alignment) {
            q = q.round();
        }
        return q + SVec3(0.5f, 0.5f, 0.0f);
    };
    beginMesh(false, nullptr, kPlainParams);
    const SVertexData vertices[2] = {SVertexData(place(from), kNoUv, color), SVertexData(place(to), kNoUv, color)};
    push_vertex_data(vertices, 2);
    constexpr unsigned kIndices[2] = {0, 1};
    push_indices(kIndices, 2, 0);
}

void SGpuGraphics::drawLine(const SPen& pen, const SVec3& from, const SVec3& to) {
    strokeLine(pen, from, to, nullptr);
}

void SGpuGraphics::drawDashedLine(const SPen& pen, const SVec3& from, const SVec3& to, float dashLength,
                                  float gapLength, float phase) {
    if (!(dashLength > 0.0f)) {
        return;
    }
    if (!(gapLength > 0.0f)) {
        drawLine(pen, from, to);
        return;
    }
    const float period = dashLength + gapLength;
    const SVec3 along = to - from;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    // The pattern place is interpolated in single precision: past some tens of thousands of periods it would
    // no longer hold a dash edge to a pixel.
    const bool fits = std::isfinite(period) && std::isfinite(phase) && length / period <= MaxDashesPerCall;
    if (!m_anti_aliasing || pen.getCapStyle() != ECapStyle::Flat || !fits) {
        SGraphics::drawDashedLine(pen, from, to, dashLength, gapLength, phase);
        return;
    }
    if (!(length > 0.0f)) {
        return;
    }
    float into = std::fmod(phase, period);
    if (into < 0.0f) {
        into += period;
    }
    const float s = m_dpi;
    // In pixels; strokeLine sets where and which way the line runs once it has placed the ends.
    const LinePattern pattern{SVec3(0.0f, 0.0f, 0.0f), SVec3(0.0f, 0.0f, 0.0f), into * s, period * s,
                              gapLength / period};
    strokeLine(pen, from, to, &pattern);
}

void SGpuGraphics::strokeLine(const SPen& pen, const SVec3& from, const SVec3& to, const LinePattern* pattern) {
    float h = pen.getThickness() * 0.5f;
    if (m_dpi != 1.0f) {
        h *= m_dpi;
    }
    if (!(h > 0.0f)) {
        return; // no thickness: nothing to stroke
    }
    SVec3 a = placeLineEnd(from), b = placeLineEnd(to);
    AlignLineEnds(pen.getStrokeAlign(), h, a, b);
    beginMesh(true, nullptr, kPlainParams, pattern != nullptr);
    const SColorF color = pen.getColor();
    // The pattern counts from the placed start; without one every vertex gets (0, 0).
    LinePattern placed{};
    bool fadeStart = true, fadeEnd = true;
    if (pattern != nullptr) {
        placed = pattern->placedOn(a, b, fadeStart, fadeEnd);
    }
    const LinePattern* along = pattern != nullptr ? &placed : nullptr;
    if (pen.getCapStyle() == ECapStyle::Flat) {
        if (!m_anti_aliasing) {
            strokeSolidLine(color, a, b, h);
        } else if (h > 0.5f) {
            strokeWideLine(color, a, b, h, fadeStart, fadeEnd, along);
        } else {
            strokeThinLine(color, a, b, h, fadeStart, fadeEnd, along);
        }
        return;
    }
    if (pen.getCapStyle() == ECapStyle::Round) {
        strokeRoundCapLine(color, a, b, h);
    }
}

SVec3 SGpuGraphics::placeLineEnd(const SVec3& p) const {
    // Snapped and shifted to the pixel centre in logical units, then scaled.
    SVec3 q = p + m_position_offset;
    if (m_auto_pixel_alignment) {
        q = q.round();
    }
    q = q + SVec3(0.5f, 0.5f, 0.0f);
    return m_dpi != 1.0f ? q * m_dpi : q;
}

void SGpuGraphics::putLinePoints(const SVec3* points, unsigned count, const LinePattern* placed) {
    for (unsigned i = 0; i < count; ++i) {
        push_vertex(points[i], placed != nullptr ? placed->at(points[i]) : kNoUv);
    }
}

// Without anti-aliasing: one solid quad.
void SGpuGraphics::strokeSolidLine(const SColorF& color, SVec3 a, SVec3 b, float h) {
    // Half a pixel longer at each end, so the ends cover their end pixels as the sides do.
    b = b + (b - a).normalize() * 0.5f;
    a = a + (a - b).normalize() * 0.5f;
    const SVec3 n = Perp((a - b).normalize()), m = Perp((b - a).normalize());
    setColor(color, false);
    const SVec3 solid[4] = {a + n * h, a + m * h, b + n * h, b + m * h};
    push_vertices(solid, 4);
    push_indices(kLineSolidIndices, 6, 0);
}

// A solid core with one-pixel fringes on both sides and fades beyond both ends.
void SGpuGraphics::strokeWideLine(const SColorF& color, const SVec3& a, const SVec3& b, float h, bool fadeStart,
                                  bool fadeEnd, const LinePattern* placed) {
    const SVec3 d = (a - b).normalize();
    const SVec3 n = Perp(d), m = Perp((b - a).normalize()); // m is -n, computed from the other end
    const float core = h - 0.5f, fringe = h + 0.5f;
    setColor(color, false);
    const SVec3 solid[4] = {a + n * core, a + m * core, b + n * core, b + m * core};
    putLinePoints(solid, 4, placed);
    setColor(color, true);
    const SVec3 sides[4] = {a + n * fringe, a + m * fringe, b + n * fringe, b + m * fringe};
    putLinePoints(sides, 4, placed);
    setColor(color, fadeStart);
    const SVec3 beforeStart[2] = {solid[0] + d, solid[1] + d};
    putLinePoints(beforeStart, 2, placed);
    setColor(color, fadeEnd);
    const SVec3 afterEnd[2] = {solid[2] - d, solid[3] - d};
    putLinePoints(afterEnd, 2, placed);
    push_indices(kLineWideIndices, 42, 0);
}

// A stroke thinner than a pixel is its thickness spread over one pixel either side of the spine: the alpha is
// the thickness on the spine and falls linearly to nothing a pixel out. Summed across the line that is the
// thickness wherever the spine lies between the pixel centres, so no position makes the line fainter or darker
// than the share of the pixels it covers. At thickness 1 it is the wide line's fringe with no core.
void SGpuGraphics::strokeThinLine(const SColorF& color, const SVec3& a, const SVec3& b, float h, bool fadeStart,
                                  bool fadeEnd, const LinePattern* placed) {
    // In pixels only where no model transform moves the line off them.
    if (m_model_matrix == SMatrix4x4::Identity() && strokePixelLine(color, a, b, h, fadeStart, fadeEnd, placed)) {
        return;
    }
    const SVec3 d = (a - b).normalize();
    const SVec3 n = Perp(d), m = Perp((b - a).normalize()); // m is -n, computed from the other end
    const SColorF spineColor(color.r, color.g, color.b, color.a * 2.0f * h);
    setColor(spineColor, false);
    const SVec3 spine[2] = {a, b};
    putLinePoints(spine, 2, placed);
    setColor(color, true);
    const SVec3 sides[4] = {a + n, a + m, b + n, b + m};
    putLinePoints(sides, 4, placed);
    setColor(spineColor, fadeStart);
    const SVec3 beforeStart = a + d;
    putLinePoints(&beforeStart, 1, placed);
    setColor(spineColor, fadeEnd);
    const SVec3 afterEnd = b - d;
    putLinePoints(&afterEnd, 1, placed);
    push_indices(kLineThinIndices, 24, 0);
}

// A solid stadium (half discs around A and B joined by a quadrilateral), with a transparent one-pixel ring
// around it when anti-aliasing is on.
void SGpuGraphics::strokeRoundCapLine(const SColorF& color, const SVec3& a, const SVec3& b, float h) {
    const bool aa = m_anti_aliasing;
    setColor(color, false);
    push_vertex(a, kNoUv);
    push_vertex(b, kNoUv);
    // Below half a pixel the solid part has no width left: a negative radius would turn the caps inwards.
    const float r = aa ? AtLeastZero(h - 0.5f) : h;
    const float a0 = std::atan2(a.y - b.y, a.x - b.x);
    const unsigned m = h < 3.0f ? 3u : static_cast<unsigned>(std::min(h, 256.0f));
    pushHalfCircle(a, r, -90.0f, a0, m); // faces away from B
    pushHalfCircle(b, r, 90.0f, a0, m);
    if (aa) {
        setColor(color, true);
        pushHalfCircle(a, h + 0.5f, -90.0f, a0, m);
        pushHalfCircle(b, h + 0.5f, 90.0f, a0, m);
    }
    pushRoundCapIndices(m, aa);
}

void SGpuGraphics::pushHalfCircle(const SVec3& centre, float radius, float startDegrees, float a0, unsigned m) {
    for (unsigned i = 0; i < m; ++i) {
        const float degrees = static_cast<float>(i) / static_cast<float>(m - 1) * 180.0f + startDegrees;
        const float angle = degrees * kRadiansPerDegree + a0;
        push_vertex(SVec3(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z), kNoUv);
    }
}

void SGpuGraphics::pushRoundCapIndices(unsigned m, bool aa) {
    // Vertices: A, B, the solid half circles around A and B (m each), then with anti-aliasing their rings.
    for (unsigned k = 3; k <= m + 1; ++k) {
        const unsigned triangle[3] = {0, k - 1, k};
        push_indices(triangle, 3, 0);
    }
    for (unsigned k = m + 3; k <= 2 * m + 1; ++k) {
        const unsigned triangle[3] = {1, k - 1, k};
        push_indices(triangle, 3, 0);
    }
    const unsigned body[6] = {m + 1, m + 2, 2 * m + 1, 2 * m + 1, 2, m + 1};
    push_indices(body, 6, 0);
    if (!aa) {
        return;
    }
    for (unsigned j = 0; j + 1 < m; ++j) {
        const unsigned in = 2 + j, out = 2 * m + 2 + j;
        const unsigned ring[6] = {in, out, out + 1, out + 1, in + 1, in};
        push_indices(ring, 6, 0);
    }
    for (unsigned j = 0; j + 1 < m; ++j) {
        const unsigned in = m + 2 + j, out = 3 * m + 2 + j;
        const unsigned ring[6] = {out, out + 1, in, out + 1, in + 1, in};
        push_indices(ring, 6, 0);
    }
    const unsigned sides[12] = {3 * m + 1, 3 * m + 2, m + 1, m + 1,     3 * m + 2, m + 2,
                                4 * m + 1, 2 * m + 2, 2,     4 * m + 1, 2,         2 * m + 1};
    push_indices(sides, 12, 0);
}

// ---- polylines ----

void SGpuGraphics::drawPolyline(const SPen& pen, const SPolygonPoint* points, unsigned count, const bool& closed) {
    if (points == nullptr || count < 2) {
        return; // a line needs two points
    }
    const float s = m_dpi;
    const bool aa = m_anti_aliasing;
    float t = pen.getThickness();
    if (s != 1.0f) {
        t *= s;
    }
    if (!(t > 0.0f)) {
        return;
    }
    if (aa) {
        // The fringes add a pixel; a pen thinner than that keeps a body of no width rather than a reversed one.
        t = AtLeastZero(t - 1.0f);
    }
    beginMesh(true, nullptr, kPlainParams);
    const SColorF penColor = pen.getColor();
    setColor(penColor, false);
    auto place = [this, s](const SVec3& p) {
        SVec3 q = p + m_position_offset;
        if (s != 1.0f) {
            q = q * s;
        }
        if (m_auto_pixel_alignment) {
            q = q.round();
        }
        return q + SVec3(0.5f, 0.5f, 0.0f);
    };

    const unsigned last = count - 1;
    const float du = 1.0f / static_cast<float>(last);
    float u = 0.0f;
    SVec3 start0, start1, end0, end1;
    unsigned endK0 = 0, endK1 = 0, endF0 = 0, endF1 = 0;
    for (unsigned i = 0; i < count; ++i) {
        const SVec3 P = place(points[i == 0 ? last : i - 1].position);
        const SVec3 C = place(points[i].position);
        const SVec3 N = place(points[i == last ? 0 : i + 1].position);
        const float w0 = points[i].width0 * t, w1 = points[i].width1 * t;

        const SVec3 a = (P - C).normalize(), b = (N - C).normalize();
        SVec3 bisector = (a + b).normalize();
        if (a.cross(b).z < 0.0f) {
            bisector = -bisector;
        }
        const SVec3 nIn = Perp(a), nOut = Perp((C - N).normalize());
        const float turn = nIn.cross(nOut).z, facing = nIn.dot(nOut);
        // Nearly straight, or nearly turning back on itself: a miter would be far too long.
        const bool straight = std::fabs(turn) <= (facing < 0.0f ? 0.05f : 0.001f);
        const bool openEnd = !closed && (i == 0 || i == last);

        SVec3 L = bisector, R = bisector;
        float in0 = w0, in1 = w1, out0 = w0 + 1.0f, out1 = w1 + 1.0f;
        if (straight) {
            L = nIn;
            R = nOut;
        } else if (!openEnd) {
            const float sinHalf = std::sqrt((1.0f - a.dot(b)) * 0.5f);
            in0 /= sinHalf;
            in1 /= sinHalf;
            out0 /= sinHalf;
            out1 /= sinHalf;
        }
        if (!closed && i == 0) {
            R = nOut;
        }
        if (!closed && i == last) {
            L = nIn;
        }
        out0 = Limit(out0, 0.0f, 100.0f);
        out1 = Limit(out1, 0.0f, 100.0f);

        const SColorF color = points[i].color * penColor;
        setColor(color, false);
        const SVec3 k0 = C - L * in0, k1 = C + L * in1, k2 = C - R * in0, k3 = C + R * in1;
        const unsigned localK0 = push_vertex(k0, SVec2(u, 1.0f));
        const unsigned localK1 = push_vertex(k1, SVec2(u, 0.0f));
        push_vertex(k2, SVec2(u, 1.0f));
        push_vertex(k3, SVec2(u, 0.0f));
        if (i == 0) {
            start0 = k2;
            start1 = k3;
        }
        if (i == last) {
            end0 = k0;
            end1 = k1;
            endK0 = localK0;
            endK1 = localK1;
        }
        if (aa) {
            setColor(color, true);
            const unsigned localF0 = push_vertex(C - L * out0, kNoUv);
            const unsigned localF1 = push_vertex(C + L * out1, kNoUv);
            push_vertex(C - R * out0, kNoUv);
            push_vertex(C + R * out1, kNoUv);
            endF0 = localF0;
            endF1 = localF1;
        }
        u += du;
    }

    if (aa && !closed) {
        // Fade over one pixel before the first point.
        const SVec3 d = (points[0].position - points[1].position).normalize();
        setColor(points[0].color * penColor, true);
        const unsigned s0 = push_vertex(start0 + d, kNoUv);
        const unsigned s1 = push_vertex(start1 + d, kNoUv);
        const unsigned fade[12] = {2, s0, s1, s1, 3, 2, 7, 3, s1, 2, 6, s0};
        push_indices(fade, 12, 0);
    }
    const unsigned stride = aa ? 8 : 4;
    for (unsigned i = 0; i < last; ++i) {
        if (aa) {
            push_indices(kPolylineStripAA, 18, stride * i);
        } else {
            push_indices(kPolylineStrip, 6, stride * i);
        }
    }
    if (closed) {
        const unsigned e = stride * last;
        if (aa) {
            const unsigned strip[18] = {e + 2, e + 3, 1,     1,     0,     e + 2, e + 6, e + 2, 0,
                                        0,     4,     e + 6, e + 3, e + 7, 5,     5,     1,     e + 3};
            push_indices(strip, 18, 0);
        } else {
            const unsigned strip[6] = {e + 2, e + 3, 1, 1, 0, e + 2};
            push_indices(strip, 6, 0);
        }
    }
    if (aa && !closed) {
        // Fade over one pixel beyond the last point.
        const SVec3 d = (points[last].position - points[last - 1].position).normalize();
        setColor(points[last].color * penColor, true);
        const unsigned e0 = push_vertex(end0 + d, kNoUv);
        const unsigned e1 = push_vertex(end1 + d, kNoUv);
        const unsigned fade[12] = {e0, endK0, endK1, endK1, e1, e0, endK0, e0, endF0, endK1, endF1, e1};
        push_indices(fade, 12, 0);
    }
}

// ---- rectangles ----

// A rounded outline in pixels as drawRoundRect works it out: the solid band's width per side, the corner radii
// (top left, top right, bottom left, bottom right) and the box the outer edge runs along.
struct SGpuGraphics::RoundOutline {
    float wl, wt, wr, wb;
    float K[4];
    float X0, Y0, X1, Y1;
};

void SGpuGraphics::drawRect(const SPen& pen, const SRectF& rect, const SRectF& sides) {
    const SRectF R = toPixels(rect);
    if (!(R.right > R.left && R.bottom > R.top)) {
        return; // empty rectangle
    }
    const float s = m_dpi;
    const float t = pen.getThickness();
    float widths[4] = {t * sides.left, t * sides.top, t * sides.right, t * sides.bottom};
    if (!(widths[0] > 0.0f || widths[1] > 0.0f || widths[2] > 0.0f || widths[3] > 0.0f)) {
        return; // no side has a width
    }
    for (float& w : widths) {
        if (s != 1.0f) {
            w *= s;
        }
        w = AtLeastZero(autoAlignPixel(w)); // a negative factor gives that side no width
    }
    const SRectF H(widths[0] * 0.5f, widths[1] * 0.5f, widths[2] * 0.5f, widths[3] * 0.5f);

    // The stroke's centre line. The rectangle covers the pixels from left to right - 1: with thickness 1
    // every alignment puts the centre line through the centres of its edge pixels.
    float X0, Y0, X1, Y1;
    const float left = autoAlignPixel(R.left), top = autoAlignPixel(R.top);
    const float right = autoAlignPixel(R.right - 1.0f), bottom = autoAlignPixel(R.bottom - 1.0f);
    switch (pen.getStrokeAlign()) {
    case EStrokeAlign::Outside:
        X0 = left - (H.left - 1.0f);
        Y0 = top - (H.top - 1.0f);
        X1 = right + H.right;
        Y1 = bottom + H.bottom;
        break;
    case EStrokeAlign::Center:
        X0 = left + 0.5f;
        Y0 = top + 0.5f;
        X1 = right + 0.5f;
        Y1 = bottom + 0.5f;
        break;
    case EStrokeAlign::Inside:
        X0 = left + H.left;
        Y0 = top + H.top;
        X1 = right - (H.right - 1.0f);
        Y1 = bottom - (H.bottom - 1.0f);
        break;
    default:
        return; // no such alignment
    }
    beginMesh(true, nullptr, kPlainParams);
    const SColorF color = pen.getColor();
    const bool aa = m_anti_aliasing;

    // Solid band between the inner and the outer ring, with half widths h.
    const SRectF h = aa ? SRectF(Limit(H.left - 0.5f, 0.0f, 65536.0f), Limit(H.top - 0.5f, 0.0f, 65536.0f),
                                 Limit(H.right - 0.5f, 0.0f, 65536.0f), Limit(H.bottom - 0.5f, 0.0f, 65536.0f))
                        : H;
    const SRectF outer(X0 - h.left, Y0 - h.top, X1 + h.right, Y1 + h.bottom);
    const InnerPair innerX = MeetInner(X0 + h.left, X1 - h.right, outer.left, outer.right);
    const InnerPair innerY = MeetInner(Y0 + h.top, Y1 - h.bottom, outer.top, outer.bottom);
    setColor(color, false);
    const SVec3 band[8] = {{innerX.low, innerY.low, 0.0f},    {innerX.high, innerY.low, 0.0f},
                           {innerX.high, innerY.high, 0.0f},  {innerX.low, innerY.high, 0.0f},
                           {outer.left, outer.top, 0.0f},     {outer.right, outer.top, 0.0f},
                           {outer.right, outer.bottom, 0.0f}, {outer.left, outer.bottom, 0.0f}};
    push_vertices(band, 8);
    if (!aa) {
        push_indices(kRectIndicesAA, 24, 0);
        return;
    }
    const SRectF o(H.left + 0.5f, H.top + 0.5f, H.right + 0.5f, H.bottom + 0.5f);
    // The inner fringe fades towards the middle; where no hole is left it has nowhere to go.
    auto innerFringe = [](const InnerPair& inner, float low, float high) {
        if (inner.met) {
            return InnerPair{inner.low, inner.high, true};
        }
        if (low > high) {
            const float middle = (inner.low + inner.high) * 0.5f;
            return InnerPair{middle, middle, true};
        }
        return InnerPair{low, high, false};
    };
    const InnerPair fringeX = innerFringe(innerX, X0 + o.left, X1 - o.right);
    const InnerPair fringeY = innerFringe(innerY, Y0 + o.top, Y1 - o.bottom);
    setColor(color, true);
    const SVec3 fringe[8] = {{X0 - o.left, Y0 - o.top, 0.0f},     {X1 + o.right, Y0 - o.top, 0.0f},
                             {X1 + o.right, Y1 + o.bottom, 0.0f}, {X0 - o.left, Y1 + o.bottom, 0.0f},
                             {fringeX.low, fringeY.low, 0.0f},    {fringeX.high, fringeY.low, 0.0f},
                             {fringeX.high, fringeY.high, 0.0f},  {fringeX.low, fringeY.high, 0.0f}};
    push_vertices(fringe, 8);
    push_indices(kRectIndicesAA, 72, 0);
}

void SGpuGraphics::drawRoundRect(const SPen& pen, const SRectF& rect, const SRectCornerF& radii, const SRectF& sides) {
    const SRectF R = toPixels(rect);
    if (!(R.right > R.left && R.bottom > R.top)) {
        return; // empty rectangle
    }
    RoundOutline outline;
    if (!roundOutlineWidths(pen.getThickness(), sides, radii, outline)) {
        return; // no side has a width
    }
    float radiusChange = 0.0f;
    if (!alignRoundOutline(pen, R, outline, radiusChange)) {
        return; // no such alignment, or nothing left to outline
    }
    FitRoundRectRadii(outline.K, radiusChange, outline.X1 - outline.X0, outline.Y1 - outline.Y0);
    beginMesh(true, nullptr, kPlainParams);
    const float* K = outline.K;
    unsigned g = static_cast<unsigned>(std::fabs(std::max(std::max(K[0], K[1]), std::max(K[2], K[3])))) / 6;
    g = std::clamp(g, 6u, 64u);
    pushRoundOutlineRing(pen.getColor(), outline, g);
    pushRoundOutlineIndices(g);
}

bool SGpuGraphics::roundOutlineWidths(float thickness, const SRectF& sides, const SRectCornerF& radii,
                                      RoundOutline& outline) const {
    const float s = m_dpi;
    const float t = thickness;
    float wl = t * sides.left, wt = t * sides.top, wr = t * sides.right, wb = t * sides.bottom;
    if (!(wl > 0.0f || wt > 0.0f || wr > 0.0f || wb > 0.0f)) {
        return false;
    }
    float K[4] = {radii.top_left, radii.top_right, radii.bottom_left, radii.bottom_right};
    for (float* w : {&wl, &wt, &wr, &wb}) {
        if (s != 1.0f) {
            *w *= s;
        }
        *w = AtLeastZero(autoAlignPixel(*w));
    }
    if (s != 1.0f) {
        for (float& k : K) {
            k *= s;
        }
    }
    if (m_anti_aliasing) {
        // The fringes take a pixel of the width; what is left is the solid band, never less than nothing.
        for (float* w : {&wl, &wt, &wr, &wb}) {
            *w = AtLeastZero(*w - 1.0f);
        }
    }
    outline.wl = wl;
    outline.wt = wt;
    outline.wr = wr;
    outline.wb = wb;
    std::copy(K, K + 4, outline.K);
    return true;
}

bool SGpuGraphics::alignRoundOutline(const SPen& pen, const SRectF& R, RoundOutline& outline,
                                     float& radiusChange) const {
    const bool aa = m_anti_aliasing;
    const float wl = outline.wl, wt = outline.wt, wr = outline.wr, wb = outline.wb;
    const float left = autoAlignPixel(R.left), top = autoAlignPixel(R.top);
    const float right = autoAlignPixel(R.right), bottom = autoAlignPixel(R.bottom);
    float X0, Y0, X1, Y1;
    switch (pen.getStrokeAlign()) {
    case EStrokeAlign::Center:
        X0 = left - wl * 0.5f + 0.5f;
        Y0 = top - wt * 0.5f + 0.5f;
        X1 = right + wr * 0.5f - 0.5f;
        Y1 = bottom + wb * 0.5f - 0.5f;
        radiusChange = 0.0f;
        break;
    case EStrokeAlign::Inside:
        X0 = aa ? left + 0.5f : left;
        Y0 = aa ? top + 0.5f : top;
        X1 = aa ? right - 0.5f : right;
        Y1 = aa ? bottom - 0.5f : bottom;
        radiusChange = aa ? -0.5f : 0.0f;
        break;
    case EStrokeAlign::Outside: {
        const float edge = aa ? 0.5f : 1.0f;
        X0 = left - wl + edge;
        Y0 = top - wt + edge;
        X1 = right + wr - edge;
        Y1 = bottom + wb - edge;
        radiusChange = (wl + wt + wr + wb) * 0.25f - (aa ? 1.5f : 1.0f);
        break;
    }
    default:
        return false;
    }
    outline.X0 = X0;
    outline.Y0 = Y0;
    outline.X1 = X1;
    outline.Y1 = Y1;
    return X1 - X0 > 0.0f && Y1 - Y0 > 0.0f;
}

void SGpuGraphics::pushRoundOutlineRing(const SColorF& color, const RoundOutline& outline, unsigned g) {
    const float X0 = outline.X0, Y0 = outline.Y0, X1 = outline.X1, Y1 = outline.Y1;
    const float wl = outline.wl, wt = outline.wt, wr = outline.wr, wb = outline.wb;
    const float tl = outline.K[0], tr = outline.K[1], bl = outline.K[2], br = outline.K[3];
    const float D = X1 - X0, E = Y1 - Y0;
    const bool aa = m_anti_aliasing;
    // Where the strokes are wider than the shape, the inner edges of opposite sides meet at the far side's
    // inner edge: the stroke then fills the shape without a hole or an overlap.
    const bool metX = wl + wr > D, metY = wt + wb > E;
    const float offL = metX ? D - wr : wl, offR = wr;
    const float offT = metY ? E - wb : wt, offB = wb;
    struct Corner {
        float degrees;
        SVec3 outerCentre, innerCentre;
        float radius, innerRx, innerRy;
    };
    const Corner corners[4] = {
        {180.0f,
         {X0 + tl, Y0 + tl, 0.0f},
         {X0 + std::max(tl, offL), Y0 + std::max(tl, offT), 0.0f},
         tl,
         AtLeastZero(tl - wl),
         AtLeastZero(tl - wt)},
        {-90.0f,
         {X1 - tr, Y0 + tr, 0.0f},
         {X1 - std::max(tr, offR), Y0 + std::max(tr, offT), 0.0f},
         tr,
         AtLeastZero(tr - wr),
         AtLeastZero(tr - wt)},
        {0.0f,
         {X1 - br, Y1 - br, 0.0f},
         {X1 - std::max(br, offR), Y1 - std::max(br, offB), 0.0f},
         br,
         AtLeastZero(br - wr),
         AtLeastZero(br - wb)},
        {90.0f,
         {X0 + bl, Y1 - bl, 0.0f},
         {X0 + std::max(bl, offL), Y1 - std::max(bl, offB), 0.0f},
         bl,
         AtLeastZero(bl - wl),
         AtLeastZero(bl - wb)},
    };
    // Point by point along the corners' arcs, the four corners interleaved.
    for (unsigned j = 0; j <= g; ++j) {
        for (const Corner& corner : corners) {
            const float angle =
                (corner.degrees + 90.0f * static_cast<float>(j) / static_cast<float>(g)) * kRadiansPerDegree;
            const float c = std::cos(angle), n = std::sin(angle);
            const SVec3 inner(corner.innerCentre.x + c * corner.innerRx, corner.innerCentre.y + n * corner.innerRy,
                              0.0f);
            setColor(color, false);
            push_vertex(corner.outerCentre + SVec3(c, n, 0.0f) * corner.radius, kNoUv);
            push_vertex(inner, kNoUv);
            if (aa) {
                setColor(color, true);
                push_vertex(corner.outerCentre + SVec3(c, n, 0.0f) * (corner.radius + 1.0f), kNoUv);
                // One pixel further in; not across an axis where the inner edges met (no hole to fade into).
                push_vertex(inner - SVec3(metX ? 0.0f : c, metY ? 0.0f : n, 0.0f), kNoUv);
            }
        }
    }
}

void SGpuGraphics::pushRoundOutlineIndices(unsigned g) {
    const bool aa = m_anti_aliasing;
    const unsigned perCorner = g + 1;
    const unsigned points = 4 * perCorner;
    const unsigned stride = aa ? 4 : 2;
    auto first = [&](unsigned p) { return stride * ((p % perCorner) * 4 + p / perCorner); };
    for (unsigned p = 0; p < points; ++p) {
        const unsigned e = first(p), f = p + 1 < points ? first(p + 1) : 0;
        if (!aa) {
            const unsigned quad[6] = {f + 1, e + 1, e, e, f, f + 1};
            push_indices(quad, 6, 0);
            continue;
        }
        const unsigned quads[18] = {f + 1, e + 1, e, e,     f,     f + 1, e,     e + 2, f + 2,
                                    f + 2, f,     e, e + 1, f + 1, f + 3, f + 3, e + 3, e + 1};
        push_indices(quads, 18, 0);
    }
}

// ---- ellipses ----

void SGpuGraphics::drawEllipse(const SPen& pen, const SRectF& rect, unsigned char segments) {
    const SRectF R = toPixels(rect);
    if (!(R.right > R.left && R.bottom > R.top)) {
        return; // empty rectangle
    }
    float t = pen.getThickness();
    if (m_dpi != 1.0f) {
        t *= m_dpi;
    }
    if (!(t > 0.0f)) {
        return;
    }
    const EStrokeAlign align = pen.getStrokeAlign();
    if (align != EStrokeAlign::Inside && align != EStrokeAlign::Center && align != EStrokeAlign::Outside) {
        return; // no such alignment
    }
    // The centre line through the centres of the edge pixels.
    const float X0 = autoAlignPixel(R.left) + 0.5f, Y0 = autoAlignPixel(R.top) + 0.5f;
    const float X1 = autoAlignPixel(R.right - 1.0f) + 0.5f, Y1 = autoAlignPixel(R.bottom - 1.0f) + 0.5f;
    const float rx = AtLeastZero((X1 - X0 - 1.0f) * 0.5f), ry = AtLeastZero((Y1 - Y0 - 1.0f) * 0.5f);
    const float cx = X0 + rx + 0.5f, cy = Y0 + ry + 0.5f;
    unsigned n = segments;
    if (n == 0) {
        // The width counts fully, the height by half.
        n = static_cast<unsigned>(std::fabs(R.right - R.left) + 0.5f * std::fabs(R.bottom - R.top)) / 3;
        n = std::clamp(n, 12u, 128u);
    }
    if (n < 3) {
        return; // one or two segments enclose nothing and have no corner to mitre
    }
    beginMesh(true, nullptr, kPlainParams);
    auto point = [&](int k) {
        const float angle = static_cast<float>(static_cast<double>(k) * 6.283185307179586) / static_cast<float>(n);
        return SVec3(cx + std::cos(angle) * rx, cy + std::sin(angle) * ry, 0.0f);
    };
    const SColorF color = pen.getColor();
    const bool aa = m_anti_aliasing;
    for (unsigned k = 0; k <= n; ++k) {
        const SVec3 C = point(static_cast<int>(k));
        const SVec3 previous = point(static_cast<int>(k) - 1), next = point(static_cast<int>(k) + 1);
        float L = 0.0f, L1 = 0.0f;
        const SVec3 d = SMath::AngleBisector(C, previous, next, t, &L); // away from the centre
        SMath::AngleBisector(C, previous, next, 1.0f, &L1);
        float inner = 0.0f, outer = 0.0f, innerFringe = 0.0f, outerFringe = 0.0f; // distances along d
        switch (align) {
        case EStrokeAlign::Inside:
            inner = aa ? -std::max(L - 1.0f, 0.0f) : -(L - 0.5f);
            outer = aa ? 0.0f : 0.5f;
            innerFringe = -(L - 1.0f + L1);
            outerFringe = L1;
            break;
        case EStrokeAlign::Center:
            inner = aa ? -std::max(L * 0.5f - 0.5f, 0.0f) : -L * 0.5f;
            outer = aa ? std::max(L * 0.5f - 0.5f, 0.0f) : L * 0.5f;
            innerFringe = -(L1 * 0.5f + L * 0.5f);
            outerFringe = L1 * 0.5f + L * 0.5f;
            break;
        default: // Outside
            inner = aa ? 0.0f : -0.5f;
            outer = aa ? L - 1.0f : L - 0.5f;
            innerFringe = -L1;
            outerFringe = L - 1.0f + L1;
            break;
        }
        setColor(color, false);
        push_vertex(C + d * inner, kNoUv);
        push_vertex(C + d * outer, kNoUv);
        if (aa) {
            setColor(color, true);
            push_vertex(C + d * innerFringe, kNoUv);
            push_vertex(C + d * outerFringe, kNoUv);
        }
    }
    for (unsigned k = 0; k < n; ++k) {
        if (aa) {
            push_indices(kEllipseSegmentAA, 18, 4 * k);
        } else {
            push_indices(kEllipseSegment, 6, 2 * k);
        }
    }
}

} // namespace Orv
