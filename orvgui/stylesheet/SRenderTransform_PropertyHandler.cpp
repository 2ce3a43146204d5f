/*
 * Reads a render transform from a list of calls and blends two transforms for transitions. parse
 * walks the values in order and lets each recognised call set translation, rotation, scale or
 * pivot components through SetComponents. A later call therefore overwrites the components an
 * earlier one set. interpolate blends every component linearly.
 */
#include "orvgui/stylesheet/SRenderTransform_PropertyHandler.h"

#include "orvgui/style/SRenderTransform.h"

namespace Orv {

namespace {

// Sets as many leading components as there are arguments and keeps the rest, so (10, 5) sets only
// a and b. Zero arguments, or more than three, change nothing.
void SetComponents(const SArray<U8String>& args, float& a, float& b, float& c) {
    float* const parts[] = {&a, &b, &c};
    if (args.size() < 1 || args.size() > 3) {
        return;
    }
    for (int i = 0; i < args.size(); ++i) {
        *parts[i] = args[static_cast<unsigned>(i)].toFloat();
    }
}

// Blends each axis linearly as a + (b - a) * t.
SVec3 Blend(const SVec3& a, const SVec3& b, float t) {
    return SVec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

} // namespace

SRenderTransform_PropertyHandler::SRenderTransform_PropertyHandler()
    : SStylePropertyHandler(SRenderTransform::StaticClass(), true) {}

SRenderTransform_PropertyHandler* SRenderTransform_PropertyHandler::Get() {
    static SRenderTransform_PropertyHandler handler;
    return &handler;
}

void SRenderTransform_PropertyHandler::parse(void* place, bool pointer, const Groups& values) {
    SRenderTransform* transform = Target<SRenderTransform>(place, pointer);
    const SArray<SStyleSheet::Value>* group = FirstGroup(values);
    // An empty group leaves the transform unchanged. Values whose kind is not 1, and calls with
    // other names, are skipped.
    if (transform == nullptr || group == nullptr) {
        return;
    }
    for (const SStyleSheet::Value& value : *group) {
        if (value.kind != 1) {
            continue;
        }
        if (value.name.equals(U8String("translate"), true)) {
            SetComponents(value.args, transform->m_translation.x, transform->m_translation.y,
                          transform->m_translation.z);
        } else if (value.name.equals(U8String("rotator"), true)) {
            // Arguments go to roll, pitch and yaw, in that order.
            SetComponents(value.args, transform->m_rotation.roll, transform->m_rotation.pitch,
                          transform->m_rotation.yaw);
        } else if (value.name.equals(U8String("scale"), true)) {
            // z keeps its value, so scale(2) on a scale of 1, 1, 1 gives 2, 2, 1.
            if (value.args.size() == 1) {
                // scale(s) scales the widget's plane.
                transform->m_scale.x = transform->m_scale.y = value.args[0].toFloat();
            } else {
                SetComponents(value.args, transform->m_scale.x, transform->m_scale.y, transform->m_scale.z);
            }
        } else if (value.name.equals(U8String("pivot"), true)) {
            SetComponents(value.args, transform->m_pivot.x, transform->m_pivot.y, transform->m_pivot.z);
        }
    }
}

void SRenderTransform_PropertyHandler::interpolate(void* live, void* from, void* to, bool pointer, float t) {
    SRenderTransform* value = Target<SRenderTransform>(live, pointer);
    const SRenderTransform* a = Target<SRenderTransform>(from, pointer);
    const SRenderTransform* b = Target<SRenderTransform>(to, pointer);
    if (value == nullptr || a == nullptr || b == nullptr) {
        return;
    }
    value->m_translation = Blend(a->m_translation, b->m_translation, t);
    // Angles blend as plain numbers with no wrap-around, so a roll going from 350 to 10 at t = 0.5
    // is 180, not 0.
    value->m_rotation.roll = a->m_rotation.roll + (b->m_rotation.roll - a->m_rotation.roll) * t;
    value->m_rotation.pitch = a->m_rotation.pitch + (b->m_rotation.pitch - a->m_rotation.pitch) * t;
    value->m_rotation.yaw = a->m_rotation.yaw + (b->m_rotation.yaw - a->m_rotation.yaw) * t;
    value->m_scale = Blend(a->m_scale, b->m_scale, t);
    value->m_pivot = Blend(a->m_pivot, b->m_pivot, t);
}

} // namespace Orv
