/*
 * Implements the scale box style. It reflects the inherited-scale flag under a style name and the
 * scale factor with none. By default the scale is 1 and the flag is off. Each of the two
 * properties gets a fluent and a plain setter, alongside cloning and same-class assignment.
 */
#include "orvgui/style/SScaleBox_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SScaleBox_Style, SWidget_Style);
ORV_REFLECT_FIELDS(SScaleBox_Style) {
    ORV_FIELD(m_IgnoreInheritedScale, 0, "visual", "ignore-inherited-scale");
    ORV_FIELD(m_Scale, 0, "visual", nullptr);
}

SScaleBox_Style::SScaleBox_Style() : m_Scale(1.0f), m_IgnoreInheritedScale(false) {}

SScaleBox_Style::SScaleBox_Style(const SScaleBox_Style& other) = default;

SScaleBox_Style& SScaleBox_Style::operator=(const SScaleBox_Style& other) = default;

SScaleBox_Style::~SScaleBox_Style() = default;

SStyle* SScaleBox_Style::clone() const {
    return new SScaleBox_Style(*this);
}

// Asserts on a source of another class and then ignores it. Self-assignment is skipped.
void SScaleBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SScaleBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

SScaleBox_Style& SScaleBox_Style::IgnoreInheritedScale(bool value, bool modified) {
    makePropertyModified("m_IgnoreInheritedScale", modified, false, false);
    m_IgnoreInheritedScale = value;
    return *this;
}

void SScaleBox_Style::setIgnoreInheritedScale(bool value) {
    makePropertyModified("m_IgnoreInheritedScale", true, true, false);
    stopPropertyEasing("m_IgnoreInheritedScale", false);
    m_IgnoreInheritedScale = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SScaleBox_Style& SScaleBox_Style::Scale(float value, bool modified) {
    makePropertyModified("m_Scale", modified, false, false);
    m_Scale = value;
    return *this;
}

// Any float is stored as given, zero and negative included. Both plain setters in this file ask
// for layout and paint, not paint alone.
void SScaleBox_Style::setScale(float value) {
    makePropertyModified("m_Scale", true, true, false);
    stopPropertyEasing("m_Scale", false);
    m_Scale = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

} // namespace Orv
