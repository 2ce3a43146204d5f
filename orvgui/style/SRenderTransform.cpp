/*
 * Implements the render transform value: it reflects its four vector members and tests them
 * against their defaults. It also converts them to and from a list of named three-number groups
 * through SStringifyUtil. toString writes groups that fromString reads back by name.
 */
#include "orvgui/style/SRenderTransform.h"

#include "orvcore/math/SStringifyUtil.h"
#include "orvcore/reflect/SReflect.h"

namespace Orv {

ORV_REFLECT_VALUE_CLASS(SRenderTransform, SDynamicValueObject);
ORV_REFLECT_FIELDS(SRenderTransform) {
    ORV_FIELD(m_translation, 0, "render-transform", "translation");
    ORV_FIELD(m_rotation, 0, "render-transform", "rotation");
    ORV_FIELD(m_scale, 0, "render-transform", "scale");
    ORV_FIELD(m_pivot, 0, "render-transform", "pivot");
}

namespace {

// Written as "!(a == b)" so that a NaN component counts as a difference.
bool Differs(float value, float expected) {
    return !(value == expected);
}

// Builds one named group holding three numbers, e.g. scale with 2, 2 and 1.
SStringifyUtil::Value Group(const char* name, float a, float b, float c) {
    SStringifyUtil::Value value;
    value.group = true;
    value.name = U8String(name);
    value.strings.append(U8String::FromFloat(a, 0));
    value.strings.append(U8String::FromFloat(b, 0));
    value.strings.append(U8String::FromFloat(c, 0));
    return value;
}

// Uses exact comparison, so a NaN or a tiny nonzero component counts as non-zero and the group
// gets written.
bool IsZero(float a, float b, float c) {
    return a == 0.0f && b == 0.0f && c == 0.0f;
}

// Sets the first min(count, 3) of the three components from the group's numbers.
void ReadComponents(const SArray<U8String>& numbers, float& a, float& b, float& c) {
    float* const parts[] = {&a, &b, &c};
    // With two numbers, e.g. scale(2,3), only x and y are set and z keeps its current value. An
    // empty group sets nothing.
    const int count = numbers.size() < 3 ? numbers.size() : 3;
    // A group of four or more numbers sets no component at all.
    if (numbers.size() > 3) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        *parts[i] = numbers[static_cast<unsigned>(i)].toFloat();
    }
}

} // namespace

bool SRenderTransform::hasTransform() const {
    return Differs(m_translation.x, 0) || Differs(m_translation.y, 0) || Differs(m_translation.z, 0) ||
           Differs(m_rotation.roll, 0) || Differs(m_rotation.pitch, 0) || Differs(m_rotation.yaw, 0) ||
           Differs(m_scale.x, 1) || Differs(m_scale.y, 1) || Differs(m_scale.z, 1) || Differs(m_pivot.x, 0.5f) ||
           Differs(m_pivot.y, 0.5f) || Differs(m_pivot.z, 0.5f);
}

// Yaw and the x and y components of translation, scale and pivot are not checked here.
bool SRenderTransform::has3DTransform() const {
    return Differs(m_translation.z, 0) || Differs(m_rotation.roll, 0) || Differs(m_rotation.pitch, 0) ||
           Differs(m_pivot.z, 0.5f) || Differs(m_scale.z, 1);
}

// Example: zero translation, a rotation of (0,0,90), and default scale and pivot give the groups
// rotator, scale and pivot. translate is left out.
U8String SRenderTransform::toString() const {
    SArray<SStringifyUtil::Value> values;
    if (!IsZero(m_translation.x, m_translation.y, m_translation.z)) {
        values.append(Group("translate", m_translation.x, m_translation.y, m_translation.z));
    }
    if (!IsZero(m_rotation.roll, m_rotation.pitch, m_rotation.yaw)) {
        values.append(Group("rotator", m_rotation.roll, m_rotation.pitch, m_rotation.yaw));
    }
    // Scale and pivot are always written: their defaults are not zero, so leaving out a zero scale or
    // pivot would read back as the default and lose the value.
    values.append(Group("scale", m_scale.x, m_scale.y, m_scale.z));
    values.append(Group("pivot", m_pivot.x, m_pivot.y, m_pivot.z));
    return SStringifyUtil::ComboValue2D(values);
}

bool SRenderTransform::fromString(const U8String& text) {
    SArray<SStringifyUtil::Value> values;
    // On a parse failure, nothing has yet been written to the members.
    if (!SStringifyUtil::ParseValue2D(text, values)) {
        return false;
    }
    // Groups are applied in text order, so a name given twice ends with its last occurrence.
    // Non-group values and unknown names are skipped. Components that are not mentioned keep their
    // current values instead of resetting to defaults.
    for (const SStringifyUtil::Value& value : values) {
        if (!value.group) {
            continue;
        }
        if (value.name.equals(U8String("translate"), true)) {
            ReadComponents(value.strings, m_translation.x, m_translation.y, m_translation.z);
        } else if (value.name.equals(U8String("rotator"), true)) {
            ReadComponents(value.strings, m_rotation.roll, m_rotation.pitch, m_rotation.yaw);
        } else if (value.name.equals(U8String("scale"), true)) {
            ReadComponents(value.strings, m_scale.x, m_scale.y, m_scale.z);
        } else if (value.name.equals(U8String("pivot"), true)) {
            ReadComponents(value.strings, m_pivot.x, m_pivot.y, m_pivot.z);
        }
    }
    return true;
}

} // namespace Orv
