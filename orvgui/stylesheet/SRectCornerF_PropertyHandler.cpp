/*
 * Reads corner radii from one to four or more numbers and blends them corner by corner for
 * transitions. parse spreads the numbers over the corners according to how many there are, and
 * interpolate blends each corner linearly.
 */
#include "orvgui/stylesheet/SRectCornerF_PropertyHandler.h"

#include "orvcore/geometry/SRectCornerF.h"

namespace Orv {

SRectCornerF_PropertyHandler::SRectCornerF_PropertyHandler()
    : SStylePropertyHandler(SRectCornerF::StaticClass(), true) {}

SRectCornerF_PropertyHandler* SRectCornerF_PropertyHandler::Get() {
    static SRectCornerF_PropertyHandler handler;
    return &handler;
}

void SRectCornerF_PropertyHandler::parse(void* place, bool pointer, const Groups& values) {
    SRectCornerF* corners = Target<SRectCornerF>(place, pointer);
    const SArray<SStyleSheet::Value>* group = FirstGroup(values);
    if (corners == nullptr || group == nullptr || group->empty()) {
        return;
    }
    // A value without arguments reads as the empty text. Each case reads no index beyond its own
    // count, so every read stays inside the group.
    auto number = [group](int i) { return TextOrEmpty((*group)[static_cast<unsigned>(i)]).toFloat(); };
    switch (group->size()) {
    case 1:
        corners->top_left = corners->top_right = corners->bottom_left = corners->bottom_right = number(0);
        break;
    case 2:
        // Diagonal pairs: "4 8" gives top-left and bottom-right 4, and top-right and bottom-left
        // 8.
        corners->top_left = corners->bottom_right = number(0);
        corners->top_right = corners->bottom_left = number(1);
        break;
    case 3:
        // "4 8 2" gives top-left 4, top-right and bottom-left 8, and bottom-right 2.
        corners->top_left = number(0);
        corners->top_right = corners->bottom_left = number(1);
        corners->bottom_right = number(2);
        break;
    // Values past the fourth are ignored.
    default:
        // Clockwise from the top left, as CSS border-radius.
        corners->top_left = number(0);
        corners->top_right = number(1);
        corners->bottom_right = number(2);
        corners->bottom_left = number(3);
        break;
    }
}

// Each radius is a + (b - a) * t, so a radius going from 4 to 12 at t = 0.25 is 6. An overshooting
// t gives radii outside the range of the two ends.
void SRectCornerF_PropertyHandler::interpolate(void* live, void* from, void* to, bool pointer, float t) {
    SRectCornerF* value = Target<SRectCornerF>(live, pointer);
    const SRectCornerF* a = Target<SRectCornerF>(from, pointer);
    const SRectCornerF* b = Target<SRectCornerF>(to, pointer);
    if (value == nullptr || a == nullptr || b == nullptr) {
        return;
    }
    value->top_left = a->top_left + (b->top_left - a->top_left) * t;
    value->top_right = a->top_right + (b->top_right - a->top_right) * t;
    value->bottom_left = a->bottom_left + (b->bottom_left - a->bottom_left) * t;
    value->bottom_right = a->bottom_right + (b->bottom_right - a->bottom_right) * t;
}

} // namespace Orv
