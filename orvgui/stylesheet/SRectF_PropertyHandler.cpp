/*
 * Reads a rectangle from one to four or more numbers and blends two rectangles side by side for
 * transitions. The count of numbers decides how the sides repeat, and values past the fourth are
 * ignored.
 */
#include "orvgui/stylesheet/SRectF_PropertyHandler.h"

#include "orvcore/geometry/SRectF.h"

namespace Orv {

SRectF_PropertyHandler::SRectF_PropertyHandler() : SStylePropertyHandler(SRectF::StaticClass(), true) {}

SRectF_PropertyHandler* SRectF_PropertyHandler::Get() {
    static SRectF_PropertyHandler handler;
    return &handler;
}

void SRectF_PropertyHandler::parse(void* place, bool pointer, const Groups& values) {
    SRectF* rect = Target<SRectF>(place, pointer);
    const SArray<SStyleSheet::Value>* group = FirstGroup(values);
    if (rect == nullptr || group == nullptr || group->empty()) {
        return;
    }
    // A value without arguments reads as the empty text.
    auto number = [group](int i) { return TextOrEmpty((*group)[static_cast<unsigned>(i)]).toFloat(); };
    switch (group->size()) {
    case 1:
        *rect = SRectF(number(0), number(0), number(0), number(0));
        break;
    // "2 6" gives left and right 2, and top and bottom 6.
    case 2:
        *rect = SRectF(number(0), number(1), number(0), number(1));
        break;
    // "1 2 3" gives left 1, top 2, right 3 and bottom 2.
    case 3:
        *rect = SRectF(number(0), number(1), number(2), number(1));
        break;
    default:
        *rect = SRectF(number(0), number(1), number(2), number(3));
        break;
    }
}

// Each side is a + (b - a) * t, so a left edge going from 2 to 10 at t = 0.5 is 6.
void SRectF_PropertyHandler::interpolate(void* live, void* from, void* to, bool pointer, float t) {
    SRectF* value = Target<SRectF>(live, pointer);
    const SRectF* a = Target<SRectF>(from, pointer);
    const SRectF* b = Target<SRectF>(to, pointer);
    if (value == nullptr || a == nullptr || b == nullptr) {
        return;
    }
    value->left = a->left + (b->left - a->left) * t;
    value->top = a->top + (b->top - a->top) * t;
    value->right = a->right + (b->right - a->right) * t;
    value->bottom = a->bottom + (b->bottom - a->bottom) * t;
}

} // namespace Orv
