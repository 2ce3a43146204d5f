/*
 * Reads a rotation from up to three numbers and blends two rotations angle by angle for
 * transitions.
 */
#include "orvgui/stylesheet/SRotator_PropertyHandler.h"

#include "orvcore/math/SRotator.h"

namespace Orv {

SRotator_PropertyHandler::SRotator_PropertyHandler() : SStylePropertyHandler(SRotator::StaticClass(), true) {}

SRotator_PropertyHandler* SRotator_PropertyHandler::Get() {
    static SRotator_PropertyHandler handler;
    return &handler;
}

void SRotator_PropertyHandler::parse(void* place, bool pointer, const Groups& values) {
    SRotator* rotation = Target<SRotator>(place, pointer);
    const SArray<SStyleSheet::Value>* group = FirstGroup(values);
    if (rotation == nullptr || group == nullptr || group->empty()) {
        return;
    }
    float* const parts[] = {&rotation->roll, &rotation->pitch, &rotation->yaw};
    // At most three values are read. "45" sets only roll and leaves pitch and yaw as they were,
    // and a fourth value is ignored.
    const int count = group->size() < 3 ? group->size() : 3;
    for (int i = 0; i < count; ++i) {
        *parts[i] = TextOrEmpty((*group)[static_cast<unsigned>(i)]).toFloat();
    }
}

// Angles blend linearly without wrapping, so a yaw going from 0 to 270 at t = 0.5 is 135.
void SRotator_PropertyHandler::interpolate(void* live, void* from, void* to, bool pointer, float t) {
    SRotator* value = Target<SRotator>(live, pointer);
    const SRotator* a = Target<SRotator>(from, pointer);
    const SRotator* b = Target<SRotator>(to, pointer);
    if (value == nullptr || a == nullptr || b == nullptr) {
        return;
    }
    value->roll = a->roll + (b->roll - a->roll) * t;
    value->pitch = a->pitch + (b->pitch - a->pitch) * t;
    value->yaw = a->yaw + (b->yaw - a->yaw) * t;
}

} // namespace Orv
