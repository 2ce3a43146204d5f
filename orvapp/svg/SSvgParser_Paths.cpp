/*
 * Turns path data, basic shapes, points lists and dash lists into geometry and stroke settings.
 * Each shape reader applies its presentation attributes, then builds the outline in m_points
 * through setStart, appendLine and appendCubic. It ends sub-paths with commitSubpath and the
 * element with commitShape. Quadratics, arcs, rounded corners, circles and ellipses are all
 * converted into cubic curves. Coordinates of basic shapes go through coordinate() with the view
 * box origin and size as their reference.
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

// Path data and basic shapes of the SVG parser.

namespace Orv {

using namespace SvgParsing;

namespace {

// Numbers a path command takes; 0 for Z and for letters that are no command.
int ArgumentCount(char command) {
    // The count for one repetition of the command; readPathElement runs the command each time this
    // many numbers have been collected.
    switch (command) {
    case 'A':
    case 'a':
        return 7;
    case 'C':
    case 'c':
        return 6;
    case 'Q':
    case 'q':
    case 'S':
    case 's':
        return 4;
    case 'L':
    case 'l':
    case 'M':
    case 'm':
    case 'T':
    case 't':
        return 2;
    case 'H':
    case 'h':
    case 'V':
    case 'v':
        return 1;
    default:
        return 0;
    }
}

// The signed angle from vector (ux, uy) to (vx, vy).
float VectorAngle(float ux, float uy, float vx, float vy) {
    // The cosine is clamped to [-1, 1] so rounding cannot push acos out of range. The sign is
    // negative when the cross product ux·vy − uy·vx is negative. A zero-length vector gives a
    // non-finite result, which arcToCubics checks for.
    const float r = (ux * vx + uy * vy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy));
    const float angle = std::acos(std::clamp(r, -1.0f, 1.0f));
    return ux * vy < uy * vx ? -angle : angle;
}

// Splits the next item off path data or a points list: a number text, or one other character. Returns
// the position after it. Where an arc flag is due, a 0 or 1 is an item of its own: SVG 1.1's path grammar
// lets flags stand without separators ("a7 7 0 100 14" is 7, 7, 0, 1, 0, 0, 14), as minified icons write them.
const char* NextItem(const char* s, std::string_view& item, bool flagDue = false) {
    while (IsSpace(*s) || *s == ',') {
        ++s;
    }
    if (*s == '\0') {
        item = {};
        return s;
    }
    // A lone 0 or 1 is taken as a flag only when the caller says one is due; anywhere else, "100"
    // is the single number 100.
    if (flagDue && (*s == '0' || *s == '1')) {
        item = std::string_view(s, 1);
        return s + 1;
    }
    if (IsNumberStart(*s)) {
        return SSvgParser::scanNumber(s, item);
    }
    item = std::string_view(s, 1);
    return s + 1;
}

} // namespace

// The current point moves to the end point before anything else, so even the fallbacks leave it
// there. A zero-length chord or a zero radius draws a straight line instead of an arc.
void SSvgParser::arcToCubics(float& cpx, float& cpy, const float* args, bool relative) {
    // SVG 1.1 implementation notes F.6.5: endpoint to centre parameterisation.
    float rx = std::fabs(args[0]);
    float ry = std::fabs(args[1]);
    const float rotation = args[2] / 180.0f * Pi;
    const bool largeArc = std::fabs(args[3]) > 1e-6f;
    const bool sweep = std::fabs(args[4]) > 1e-6f;
    const float x1 = cpx;
    const float y1 = cpy;
    const float x2 = relative ? cpx + args[5] : args[5];
    const float y2 = relative ? cpy + args[6] : args[6];
    cpx = x2;
    cpy = y2;

    const float dx = x1 - x2;
    const float dy = y1 - y2;
    if (std::sqrt(dx * dx + dy * dy) < 1e-6f || rx < 1e-6f || ry < 1e-6f) {
        appendLine(x2, y2);
        return;
    }
    const float sinR = std::sin(rotation);
    const float cosR = std::cos(rotation);
    // The half chord, rotated into the ellipse's own axes.
    const float x1p = cosR * dx / 2.0f + sinR * dy / 2.0f;
    const float y1p = -sinR * dx / 2.0f + cosR * dy / 2.0f;
    // lambda above 1 means the radii cannot reach both points, so they are scaled up by its square
    // root. For rx = ry = 1 and points 4 apart horizontally, x1p = 2 and lambda = 4, giving radii
    // of 2.
    const float lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (lambda > 1.0f) {
        const float grow = std::sqrt(lambda);
        rx *= grow;
        ry *= grow;
    }
    // Clamped at 0 because after the scale-up, rounding can leave this slightly negative instead
    // of exactly 0.
    float sa = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    if (sa < 0.0f) {
        sa = 0.0f;
    }
    const float sb = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    float s = sb > 0.0f ? std::sqrt(sa / sb) : 0.0f;
    // Of the two possible centres, the flags pick one by the sign of the offset from the chord's
    // midpoint.
    if (largeArc == sweep) {
        s = -s;
    }
    const float cxp = s * rx * y1p / ry;
    const float cyp = -s * ry * x1p / rx;
    const float cx = (x1 + x2) / 2.0f + cosR * cxp - sinR * cyp;
    const float cy = (y1 + y2) / 2.0f + sinR * cxp + cosR * cyp;
    const float ux = (x1p - cxp) / rx;
    const float uy = (y1p - cyp) / ry;
    const float vx = (-x1p - cxp) / rx;
    const float vy = (-y1p - cyp) / ry;
    const float start = VectorAngle(1.0f, 0.0f, ux, uy);
    float delta = VectorAngle(ux, uy, vx, vy);
    // A sweep flag of 1 needs a positive delta and 0 a negative one; a full turn (2π) is added or
    // removed to match.
    if (sweep && delta < 0.0f) {
        delta += 6.2831855f;
    } else if (!sweep && delta > 0.0f) {
        delta -= 6.2831855f;
    }
    // Overflowing radii or degenerate vectors: the arc falls back to its chord.
    if (!std::isfinite(start) || !std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(rx) || !std::isfinite(ry)) {
        appendLine(x2, y2);
        return;
    }
    // One segment per started quarter turn: a delta of π gives π / (π/2) + 1 = 3 segments of π/3
    // each. A full turn gives 5.
    const int segments = static_cast<int>(std::fabs(delta) / 1.5707964f + 1.0f);
    const float half = delta / static_cast<float>(segments) / 2.0f;
    // The handle length for a unit-circle arc of angle 2·half, 4/3·(1 − cos h)/sin h. Its sign
    // follows delta so the handles point along the direction of travel.
    float kappa = std::fabs(half) > 1e-7f ? std::fabs(1.3333334f * (1.0f - std::cos(half)) / std::sin(half)) : 0.0f;
    if (delta < 0.0f) {
        kappa = -kappa;
    }
    // Maps the ellipse's own frame to user space: rotation first, then the centre.
    const float t[6] = {cosR, sinR, -sinR, cosR, cx, cy};
    float previousX = 0.0f;
    float previousY = 0.0f;
    float previousTx = 0.0f;
    float previousTy = 0.0f;
    for (int i = 0; i <= segments; ++i) {
        const float angle = start + delta * static_cast<float>(i) / static_cast<float>(segments);
        const float ca = std::cos(angle);
        const float sa2 = std::sin(angle);
        float x;
        float y;
        // Each point lies on the ellipse, with its tangent scaled by kappa. The tangent is only
        // rotated, not translated, since it is a direction.
        TransformPoint(t, rx * ca, ry * sa2, x, y);
        const float lx = -rx * sa2 * kappa;
        const float ly = ry * ca * kappa;
        const float tx = lx * t[0] + ly * t[2];
        const float ty = lx * t[1] + ly * t[3];
        if (i > 0) {
            // Each cubic runs from the previous point's forward handle to this point's backward
            // handle.
            appendCubic(previousX + previousTx, previousY + previousTy, x - tx, y - ty, x, y);
        }
        previousX = x;
        previousY = y;
        previousTx = tx;
        previousTy = ty;
    }
}

void SSvgParser::readPathElement(const std::vector<Pair>& attributes) {
    // Presentation attributes take effect before the path data is read, whatever their order.
    const char* data = nullptr;
    for (const Pair& pair : attributes) {
        if (std::strcmp(pair.first, "d") == 0) {
            data = pair.second;
        } else {
            applyProperty(pair.first, pair.second); // "style" included
        }
    }
    if (data != nullptr) {
        resetPoints();
        float cx = 0.0f;
        float cy = 0.0f;
        // The last control point, reflected by S and T; after any other command it equals the
        // current point, so the reflection gives the current point itself.
        float qx = 0.0f;
        float qy = 0.0f;
        char command = 0;
        float args[10];
        int collected = 0;
        int needed = 0;
        const char* s = data;
        while (true) {
            std::string_view item;
            // The large-arc and sweep flags are an arc's fourth and fifth numbers.
            const bool flagDue = (command == 'A' || command == 'a') && (collected == 3 || collected == 4);
            s = NextItem(s, item, flagDue);
            if (item.empty()) {
                break;
            }
            if (IsNumberItem(item[0])) {
                // Numbers past ten are dropped. No command needs more than seven.
                if (collected < 10) {
                    args[collected++] = readReal(item);
                }
                // When enough numbers have been collected, the command runs and the count resets,
                // so repeated groups repeat it: "L1 2 3 4" draws two lines. With no command yet,
                // or after Z, needed is 0, so each number goes to the default case and is dropped.
                if (collected >= needed) {
                    const bool relative = command >= 'a' && command <= 'z';
                    const float ox = relative ? cx : 0.0f;
                    const float oy = relative ? cy : 0.0f;
                    switch (command) {
                    case 'M':
                    case 'm':
                        cx = ox + args[0];
                        cy = oy + args[1];
                        setStart(cx, cy);
                        command = relative ? 'l' : 'L'; // further pairs draw lines
                        qx = cx;
                        qy = cy;
                        break;
                    case 'L':
                    case 'l':
                        cx = ox + args[0];
                        cy = oy + args[1];
                        appendLine(cx, cy);
                        qx = cx;
                        qy = cy;
                        break;
                    case 'H':
                    case 'h':
                        cx = ox + args[0];
                        appendLine(cx, cy);
                        qx = cx;
                        qy = cy;
                        break;
                    case 'V':
                    case 'v':
                        cy = oy + args[0];
                        appendLine(cx, cy);
                        qx = cx;
                        qy = cy;
                        break;
                    case 'C':
                    case 'c': {
                        const float x2 = ox + args[2];
                        const float y2 = oy + args[3];
                        const float x = ox + args[4];
                        const float y = oy + args[5];
                        appendCubic(ox + args[0], oy + args[1], x2, y2, x, y);
                        qx = x2;
                        qy = y2;
                        cx = x;
                        cy = y;
                        break;
                    }
                    case 'S':
                    case 's': {
                        const float x2 = ox + args[0];
                        const float y2 = oy + args[1];
                        const float x = ox + args[2];
                        const float y = oy + args[3];
                        appendCubic(2.0f * cx - qx, 2.0f * cy - qy, x2, y2, x, y);
                        qx = x2;
                        qy = y2;
                        cx = x;
                        cy = y;
                        break;
                    }
                    case 'Q':
                    case 'q':
                    case 'T':
                    case 't': {
                        const bool smooth = command == 'T' || command == 't';
                        // The cubic's controls sit two thirds of the way from each end towards the
                        // quadratic control. With cx = 0, control 3 and end 6, the x controls are
                        // 2 and 4.
                        const float x1 = smooth ? 2.0f * cx - qx : ox + args[0];
                        const float y1 = smooth ? 2.0f * cy - qy : oy + args[1];
                        const float x = ox + args[smooth ? 0 : 2];
                        const float y = oy + args[smooth ? 1 : 3];
                        constexpr float TwoThirds = 0.6666667f;
                        appendCubic(cx + TwoThirds * (x1 - cx), cy + TwoThirds * (y1 - cy), x + TwoThirds * (x1 - x),
                                    y + TwoThirds * (y1 - y), x, y);
                        qx = x1;
                        qy = y1;
                        cx = x;
                        cy = y;
                        break;
                    }
                    case 'A':
                    case 'a':
                        arcToCubics(cx, cy, args, relative);
                        qx = cx;
                        qy = cy;
                        break;
                    default:
                        break; // numbers with no command to take them are dropped
                    }
                    collected = 0;
                }
                continue;
            }
            // Any item that is not a number becomes the command, even a letter that is none. Its
            // count of 0 then drops the numbers that follow.
            command = item[0];
            needed = ArgumentCount(command);
            if (command == 'M' || command == 'm') {
                // A new M ends the sub-path being built, leaving it open.
                if (!m_points.empty()) {
                    commitSubpath(false);
                }
                resetPoints();
                collected = 0;
            } else if (command == 'Z' || command == 'z') {
                // Z ends the sub-path closed and returns the current point to its start. Setting
                // the start again lets drawing commands that follow without an M begin from there.
                if (!m_points.empty()) {
                    cx = m_points[0];
                    cy = m_points[1];
                    qx = cx;
                    qy = cy;
                    commitSubpath(true);
                }
                resetPoints();
                setStart(cx, cy);
                collected = 0;
            }
        }
        // An unfinished sub-path is kept open. commitShape runs even when the element has no path
        // data.
        if (!m_points.empty()) {
            commitSubpath(false);
        }
    }
    commitShape();
}

void SSvgParser::readRectElement(const std::vector<Pair>& attributes) {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float rx = -1.0f; // not given
    float ry = -1.0f;
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "x") == 0) {
            x = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "y") == 0) {
            y = coordinate(value, m_view_min_y, m_view_height);
        } else if (std::strcmp(name, "width") == 0) {
            w = coordinate(value, 0.0f, m_view_width);
        } else if (std::strcmp(name, "height") == 0) {
            h = coordinate(value, 0.0f, m_view_height);
        } else if (std::strcmp(name, "rx") == 0) {
            rx = std::fabs(coordinate(value, 0.0f, m_view_width));
        } else if (std::strcmp(name, "ry") == 0) {
            ry = std::fabs(coordinate(value, 0.0f, m_view_height));
        }
    }
    // A missing radius copies the other one. Both are then limited to half the size: rx 4 alone
    // with a width of 6 gives rx = ry = 3 (if the height allows).
    if (rx < 0.0f && ry > 0.0f) {
        rx = ry;
    }
    if (ry < 0.0f && rx > 0.0f) {
        ry = rx;
    }
    rx = std::max(rx, 0.0f);
    ry = std::max(ry, 0.0f);
    rx = std::min(rx, w / 2.0f);
    ry = std::min(ry, h / 2.0f);
    // A zero width or height produces no shape at all, since commitShape is not reached.
    if (w == 0.0f || h == 0.0f) {
        return;
    }
    resetPoints();
    // Radii below these thresholds give a plain four-corner rectangle.
    if (rx < 0.00001f || ry < 0.0001f) {
        setStart(x, y);
        appendLine(x + w, y);
        appendLine(x + w, y + h);
        appendLine(x, y + h);
    } else {
        // The corner handles sit Kappa·r from each tangent point along the edges, which is (1 −
        // Kappa)·r from the corner.
        const float g = 1.0f - Kappa;
        setStart(x + rx, y);
        appendLine(x + w - rx, y);
        appendCubic(x + w - rx * g, y, x + w, y + ry * g, x + w, y + ry);
        appendLine(x + w, y + h - ry);
        appendCubic(x + w, y + h - ry * g, x + w - rx * g, y + h, x + w - rx, y + h);
        appendLine(x + rx, y + h);
        appendCubic(x + rx * g, y + h, x, y + h - ry * g, x, y + h - ry);
        appendLine(x, y + ry);
        appendCubic(x, y + ry * g, x + rx * g, y, x + rx, y);
    }
    commitSubpath(true);
    commitShape();
}

namespace {

// The four quarter cubics of an ellipse, starting at its rightmost point towards increasing y.
template <typename Start, typename Cubic>
void EllipseOutline(float cx, float cy, float rx, float ry, Start setStart, Cubic appendCubic) {
    // Goes from the rightmost point through the bottom (greatest y), the left and the top back to
    // the start, with handles Kappa times the radii.
    setStart(cx + rx, cy);
    appendCubic(cx + rx, cy + ry * Kappa, cx + rx * Kappa, cy + ry, cx, cy + ry);
    appendCubic(cx - rx * Kappa, cy + ry, cx - rx, cy + ry * Kappa, cx - rx, cy);
    appendCubic(cx - rx, cy - ry * Kappa, cx - rx * Kappa, cy - ry, cx, cy - ry);
    appendCubic(cx + rx * Kappa, cy - ry, cx + rx, cy - ry * Kappa, cx + rx, cy);
}

} // namespace

void SSvgParser::readCircleElement(const std::vector<Pair>& attributes) {
    float cx = 0.0f;
    float cy = 0.0f;
    float r = 0.0f;
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "cx") == 0) {
            cx = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "cy") == 0) {
            cy = coordinate(value, m_view_min_y, m_view_height);
        } else if (std::strcmp(name, "r") == 0) {
            // Percentages of r refer to diagonal(). A missing or zero radius produces no shape.
            r = std::fabs(coordinate(value, 0.0f, diagonal()));
        }
    }
    if (r > 0.0f) {
        commitEllipse(cx, cy, r, r);
    }
}

void SSvgParser::commitEllipse(float cx, float cy, float rx, float ry) {
    resetPoints();
    EllipseOutline(
        cx, cy, rx, ry, [this](float x, float y) { setStart(x, y); },
        [this](float a, float b, float c, float d, float e, float f) { appendCubic(a, b, c, d, e, f); });
    commitSubpath(true);
    commitShape();
}

void SSvgParser::readEllipseElement(const std::vector<Pair>& attributes) {
    float cx = 0.0f;
    float cy = 0.0f;
    float rx = 0.0f;
    float ry = 0.0f;
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "cx") == 0) {
            cx = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "cy") == 0) {
            cy = coordinate(value, m_view_min_y, m_view_height);
        } else if (std::strcmp(name, "rx") == 0) {
            rx = std::fabs(coordinate(value, 0.0f, m_view_width));
        } else if (std::strcmp(name, "ry") == 0) {
            ry = std::fabs(coordinate(value, 0.0f, m_view_height));
        }
    }
    // Both radii must be given and positive; neither is taken from the other.
    if (rx > 0.0f && ry > 0.0f) {
        commitEllipse(cx, cy, rx, ry);
    }
}

void SSvgParser::readLineElement(const std::vector<Pair>& attributes) {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "x1") == 0) {
            x1 = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "y1") == 0) {
            y1 = coordinate(value, m_view_min_y, m_view_height);
        } else if (std::strcmp(name, "x2") == 0) {
            x2 = coordinate(value, m_view_min_x, m_view_width);
        } else if (std::strcmp(name, "y2") == 0) {
            y2 = coordinate(value, m_view_min_y, m_view_height);
        }
    }
    // A line is always committed as an open sub-path, even when its two ends coincide or are
    // absent.
    resetPoints();
    setStart(x1, y1);
    appendLine(x2, y2);
    commitSubpath(false);
    commitShape();
}

void SSvgParser::readPointsElement(const std::vector<Pair>& attributes, bool closed) {
    resetPoints();
    for (const auto& [name, value] : attributes) {
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "points") != 0) {
            continue;
        }
        // Numbers pair up into points, and a trailing odd number is dropped. "0,0 10,0 10" gives a
        // start at (0, 0) and a line to (10, 0).
        float pending = 0.0f;
        int numbers = 0;
        const char* s = value;
        while (true) {
            std::string_view item;
            s = NextItem(s, item);
            if (item.empty()) {
                break;
            }
            const float number = readReal(item); // an item that is no number counts as 0
            if (numbers++ % 2 == 0) {
                pending = number;
            } else if (m_points.empty()) {
                setStart(pending, number);
            } else {
                appendLine(pending, number);
            }
        }
    }
    commitSubpath(closed);
    commitShape();
}

int SSvgParser::readDashList(const char* text) {
    // Any value starting with 'n' counts as none and leaves the entry's dash array untouched.
    if (*text == 'n') {
        return 0; // "none"
    }
    SSvgAttributes& a = current();
    int count = 0;
    float sum = 0.0f;
    const char* s = text;
    while (true) {
        while (IsSpace(*s) || *s == ',') {
            ++s;
        }
        if (*s == '\0') {
            break;
        }
        const char* start = s;
        while (*s != '\0' && !IsSpace(*s) && *s != ',') {
            ++s;
        }
        // Only eight lengths are stored; further items are scanned past. Each length is made
        // absolute, with percentages referring to diagonal().
        if (count < 8) {
            char item[64];
            CopyBounded(item, sizeof item, start, static_cast<size_t>(s - start));
            const float length = std::fabs(coordinate(item, 0.0f, diagonal()));
            a.m_dash_array[count++] = length;
            sum = Finite(sum + length);
        }
    }
    // A total of at most 1e-6 returns 0 dashes, so "0,0" draws solid, although its entries were
    // written. "4,2" stores 4 and 2 and returns 2.
    return sum > 1e-6f ? count : 0;
}

} // namespace Orv
