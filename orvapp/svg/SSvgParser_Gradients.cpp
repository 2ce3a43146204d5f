/*
 * Reads gradient and stop elements into m_gradients and turns a gradient named by id into an
 * SSvgGradient for a shape. readGradientElement stores one definition per element with default
 * geometry. readStopElement inserts each stop, in offset order, into the definition read last.
 * resolveGradient later finds a definition by id, newest first, and takes the stops from the first
 * definition along its xlink:href chain that has any. It then builds a matrix from the gradient's
 * geometry, its gradientTransform and the current entry's transform.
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

// Gradients of the SVG parser.

namespace Orv {

using namespace SvgParsing;

SSvgGradientData* SSvgParser::findGradient(const char* id) {
    // A null or empty id finds nothing.
    if (id == nullptr || *id == '\0') {
        return nullptr;
    }
    // Searches newest first, so when an id is repeated, the later definition wins.
    for (size_t i = m_gradients.size(); i-- > 0;) {
        if (std::strcmp(m_gradients[i].m_id, id) == 0) {
            return &m_gradients[i];
        }
    }
    return nullptr;
}

SSvgGradient* SSvgParser::resolveGradient(const char* id, const float local[4], ESvgPaintType& type) {
    const SSvgGradientData* data = findGradient(id);
    if (data == nullptr) {
        return nullptr;
    }
    // The stops come from the first definition that has any along the xlink:href chain. A chain longer
    // than the list of definitions has returned to one already visited: it ends without stops.
    const SSvgGradientData* source = data;
    size_t steps = 0;
    // Example: A has no stops and refers to B, and B has none and refers to A. steps becomes 3,
    // exceeding the two definitions, so null is returned. The geometry below always comes from
    // data, whichever definition supplies the stops.
    while (source->m_stops.empty()) {
        if (++steps > m_gradients.size()) {
            return nullptr;
        }
        source = findGradient(source->m_ref);
        if (source == nullptr) {
            return nullptr;
        }
    }

    float ox;
    float oy;
    float w;
    float h;
    // In bounding-box units, percentages refer to the shape's local bounds [min x, min y, max x,
    // max y]. In user space they refer to the view box.
    if (data->m_units == SSvgGradientData::ObjectBoundingBox) {
        ox = local[0];
        oy = local[1];
        w = local[2] - local[0];
        h = local[3] - local[1];
    } else {
        ox = m_view_min_x;
        oy = m_view_min_y;
        w = m_view_width;
        h = m_view_height;
    }
    // The length that radius percentages refer to: the box diagonal divided by the square root of
    // two. A 3 by 4 box gives 5 / 1.4142 ≈ 3.54.
    const float sl = Finite(std::sqrt(w * w + h * h) / 1.4142135f);

    // The unique_ptr frees the gradient if allocating the stop array below throws.
    std::unique_ptr<SSvgGradient> gradient(new SSvgGradient());
    float* t = gradient->m_transform;
    if (data->m_type == ESvgPaintType::LinearGradient) {
        const float x1 = toPixels(data->m_slots[0], ox, w);
        const float y1 = toPixels(data->m_slots[1], oy, h);
        const float x2 = toPixels(data->m_slots[2], ox, w);
        const float y2 = toPixels(data->m_slots[3], oy, h);
        const float dx = x2 - x1;
        const float dy = y2 - y1;
        // Maps (0, 0) to the start point and (0, 1) to the end point, so the gradient runs along
        // the unit y axis. For x1 = 0, x2 = 10, y1 = y2 = 0 the matrix is {0, -10, 10, 0, 0, 0},
        // which sends (0, 1) to (10, 0).
        const float m[6] = {dy, -dx, dx, dy, x1, y1};
        std::copy(m, m + 6, t);
    } else {
        const float r = toPixels(data->m_slots[2], 0.0f, sl);
        const float cx = toPixels(data->m_slots[0], ox, w);
        const float cy = toPixels(data->m_slots[1], oy, h);
        const float fx = toPixels(data->m_slots[3], ox, w);
        const float fy = toPixels(data->m_slots[4], oy, h);
        // Scales the unit circle by r around the centre. The focal values are stored divided by r,
        // and are 0 when r is 0.
        const float m[6] = {r, 0.0f, 0.0f, r, cx, cy};
        std::copy(m, m + 6, t);
        gradient->m_focal_x = r != 0.0f ? Finite(fx / r) : 0.0f;
        gradient->m_focal_y = r != 0.0f ? Finite(fy / r) : 0.0f;
    }
    // Multiply applies its first matrix first, so the order is gradient geometry, then
    // gradientTransform, then the transform of the entry current at resolve time.
    Multiply(t, data->m_transform, t);
    Multiply(t, current().m_transform, t);
    for (int i = 0; i < 6; ++i) {
        t[i] = Finite(t[i]);
    }
    gradient->m_spread = data->m_spread;
    // The count is never 0 here, since the loop above only stops on a definition with stops.
    gradient->m_stop_count = static_cast<int>(source->m_stops.size());
    gradient->m_stops = new SSvgGradientStop[source->m_stops.size()];
    std::copy(source->m_stops.begin(), source->m_stops.end(), gradient->m_stops);
    // The type is written only on success; every null return leaves it untouched.
    type = data->m_type;
    return gradient.release();
}

void SSvgParser::readGradientElement(const std::vector<Pair>& attributes, ESvgPaintType type) {
    SSvgGradientData data;
    data.m_type = type;
    data.m_units = SSvgGradientData::ObjectBoundingBox;
    // The defaults are a horizontal linear gradient from 0% to 100%, or a radial one with centre
    // and radius at 50% and its focus at 0 user units.
    if (type == ESvgPaintType::LinearGradient) {
        data.m_slots[0] = {0.0f, ESvgUnits::Percent};   // x1
        data.m_slots[1] = {0.0f, ESvgUnits::Percent};   // y1
        data.m_slots[2] = {100.0f, ESvgUnits::Percent}; // x2
        data.m_slots[3] = {0.0f, ESvgUnits::Percent};   // y2
    } else {
        data.m_slots[0] = {50.0f, ESvgUnits::Percent}; // cx
        data.m_slots[1] = {50.0f, ESvgUnits::Percent}; // cy
        data.m_slots[2] = {50.0f, ESvgUnits::Percent}; // r
        data.m_slots[3] = {0.0f, ESvgUnits::User};     // fx
        data.m_slots[4] = {0.0f, ESvgUnits::User};     // fy
    }
    struct Slot {
        const char* name;
        int index;
    };
    // Linear and radial attributes share slots (x1 and cx both write slot 0), so an attribute of
    // the other kind still overwrites the slot. When names repeat, the later one wins.
    static constexpr Slot Slots[] = {{"cx", 0}, {"cy", 1}, {"r", 2},  {"fx", 3}, {"fy", 4},
                                     {"x1", 0}, {"y1", 1}, {"x2", 2}, {"y2", 3}};
    for (const auto& [name, value] : attributes) {
        if (std::strcmp(name, "id") == 0) {
            CopyBounded(data.m_id, sizeof data.m_id, value);
            continue;
        }
        // A gradient has no entry of its own: its presentation attributes change its surroundings' entry.
        if (applyProperty(name, value)) {
            continue;
        }
        if (std::strcmp(name, "gradientUnits") == 0) {
            // Any value other than exactly "objectBoundingBox" selects user space.
            data.m_units = std::strcmp(value, "objectBoundingBox") == 0 ? SSvgGradientData::ObjectBoundingBox
                                                                        : SSvgGradientData::UserSpace;
        } else if (std::strcmp(name, "gradientTransform") == 0) {
            readTransformList(value, data.m_transform);
        } else if (std::strcmp(name, "spreadMethod") == 0) {
            // An unknown spread value leaves the default pad.
            if (std::strcmp(value, "pad") == 0) {
                data.m_spread = ESvgSpread::Pad;
            } else if (std::strcmp(value, "reflect") == 0) {
                data.m_spread = ESvgSpread::Reflect;
            } else if (std::strcmp(value, "repeat") == 0) {
                data.m_spread = ESvgSpread::Repeat;
            }
        } else if (std::strcmp(name, "xlink:href") == 0) {
            // Drops the value's first character, so "#grad" names "grad".
            CopyBounded(data.m_ref, 63, value[0] != '\0' ? value + 1 : value);
        } else {
            for (const Slot& slot : Slots) {
                if (std::strcmp(name, slot.name) == 0) {
                    readCoordinate(value, data.m_slots[slot.index]);
                    break;
                }
            }
        }
    }
    m_gradients.push_back(std::move(data));
}

void SSvgParser::readStopElement(const std::vector<Pair>& attributes) {
    SSvgAttributes& a = current();
    // A stop has no entry of its own, so these resets and the attributes below change the current
    // entry of the stop's surroundings.
    a.m_stop_offset = 0.0f;
    a.m_stop_color = PackRgb(0, 0, 0);
    a.m_stop_opacity = 1.0f;
    for (const auto& [name, value] : attributes) {
        applyProperty(name, value);
    }
    // A stop read before any gradient is dropped.
    if (m_gradients.empty()) {
        return;
    }
    SSvgGradientStop stop;
    // The opacity goes into the top byte, truncated: 0.5 gives 127.5, stored as 127.
    stop.m_color = (current().m_stop_color & 0x00FFFFFFu) |
                   (static_cast<uint32_t>(Clamp01(current().m_stop_opacity) * 255.0f) << 24);
    stop.m_offset = current().m_stop_offset;
    // Before the first stop with a greater offset: equal offsets keep document order.
    std::vector<SSvgGradientStop>& stops = m_gradients.back().m_stops;
    // upper_bound places the stop after every stop with an equal offset. For example, inserting
    // 0.5 into 0, 0.5, 1 puts it between the existing 0.5 and 1.
    const auto at = std::upper_bound(stops.begin(), stops.end(), stop.m_offset,
                                     [](float offset, const SSvgGradientStop& s) { return offset < s.m_offset; });
    stops.insert(at, stop);
}

} // namespace Orv
