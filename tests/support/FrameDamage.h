#pragma once

// What the frames of a window redrew, read from its GUI context after each frame: the rectangles of the region
// (pixels of the window's client area), or the whole window. Tests use it to hold a widget's repaint to the
// part of the window that changed, and print it when a frame redrew more.

#include "orvcore/geometry/SRect.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidget.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

// What the frames since the last take redrew.
struct FrameDamage {
    int frames = 0;     // frames that drew anything
    bool whole = false; // one of them redrew the whole window
    std::vector<Orv::SRect> rects;

    bool nothing() const { return frames == 0; }
    int64_t area() const {
        int64_t sum = 0;
        for (const Orv::SRect& rect : rects) {
            sum += static_cast<int64_t>(rect.right - rect.left) * (rect.bottom - rect.top);
        }
        return sum;
    }
    std::string describe() const {
        std::ostringstream out;
        out << frames << " frame(s)" << (whole ? ", the whole window" : "");
        for (const Orv::SRect& rect : rects) {
            out << " [" << rect.left << "," << rect.top << " - " << rect.right << "," << rect.bottom << "]";
        }
        return out.str();
    }
};

// Takes what a window's frames redrew. Only the last frame's region is kept by the context: take after every
// frame (a frame painted without a take in between is counted, and its region is that of the last one).
class FrameDamageRecorder {
public:
    explicit FrameDamageRecorder(const Orv::SGuiContext& context)
        : m_context(context), m_painted(context.getPaintedFrames()), m_partial(context.getPartialFrames()) {}

    FrameDamage take() {
        FrameDamage damage;
        const uint64_t painted = m_context.getPaintedFrames();
        const uint64_t partial = m_context.getPartialFrames();
        damage.frames = static_cast<int>(painted - m_painted);
        damage.whole = painted - m_painted > partial - m_partial;
        if (damage.frames > 0 && !damage.whole) {
            for (const Orv::SRect& rect : m_context.getLastPaintRegion()) {
                damage.rects.push_back(rect);
            }
        }
        m_painted = painted;
        m_partial = partial;
        return damage;
    }

private:
    const Orv::SGuiContext& m_context;
    uint64_t m_painted = 0;
    uint64_t m_partial = 0;
};

// A widget's box with its margins in its window's pixels (where it may draw), widened by `slack` pixels
// (anti-aliased edges and the damage's own margin).
inline Orv::SRect WidgetPixels(const Orv::SWidget* widget, int32_t slack = 0) {
    Orv::SRectF box = widget->getGeometry().getPixelRect();
    const float scale = widget->getGeometry().getLayoutScale();
    const Orv::SRectF margin = widget->getStyle()->getMargin();
    box = Orv::SRectF(box.left - margin.left * scale, box.top - margin.top * scale, box.right + margin.right * scale,
                      box.bottom + margin.bottom * scale);
    return Orv::SRect(
        static_cast<int32_t>(std::floor(box.left)) - slack, static_cast<int32_t>(std::floor(box.top)) - slack,
        static_cast<int32_t>(std::ceil(box.right)) + slack, static_cast<int32_t>(std::ceil(box.bottom)) + slack);
}

// The widgets of class W in the tree under `root` (itself included), parents before their children.
template <typename W> std::vector<W*> WidgetsOf(Orv::SWidget* root) {
    std::vector<W*> found;
    if (root == nullptr) {
        return found;
    }
    if (auto* widget = dynamic_cast<W*>(root)) {
        found.push_back(widget);
    }
    for (Orv::SWidget* child : root->getChildren()) {
        for (W* widget : WidgetsOf<W>(child)) {
            found.push_back(widget);
        }
    }
    return found;
}

inline bool Contains(const Orv::SRect& outer, const Orv::SRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

inline bool Meets(const Orv::SRect& a, const Orv::SRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const FrameDamage& damage) {
    return out << damage.describe();
}

} // namespace TestSupport
