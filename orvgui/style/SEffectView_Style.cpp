/*
 * Holds the two effect-view properties, blur strength and overlaid colour, as reflected fields.
 * Each property has a fluent setter for building a style without a repaint, and a plain setter
 * that raises only the paint flag.
 */
#include "orvgui/style/SEffectView_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SEffectView_Style, SBox_Style);
ORV_REFLECT_FIELDS(SEffectView_Style) {
    ORV_FIELD(m_Blur, 0, "effect", "blur");
    ORV_FIELD(m_BackgroundColor, 0, "visual", "background-color,bk-color");
}

// Starts with no blur and a transparent colour.
SEffectView_Style::SEffectView_Style() : m_Blur(0.0f), m_BackgroundColor(SColorF::Transparent) {}

SEffectView_Style::SEffectView_Style(const SEffectView_Style& other) = default;

SEffectView_Style::SEffectView_Style(SEffectView_Style&& other) = default;

SEffectView_Style& SEffectView_Style::operator=(const SEffectView_Style& other) = default;

SEffectView_Style& SEffectView_Style::operator=(SEffectView_Style&& other) = default;

SEffectView_Style::~SEffectView_Style() = default;

SStyle* SEffectView_Style::clone() const {
    return new SEffectView_Style(*this);
}

void SEffectView_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SEffectView_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

SEffectView_Style& SEffectView_Style::Blur(float value, bool modified) {
    makePropertyModified("m_Blur", modified, false, false);
    m_Blur = value;
    return *this;
}

// Only the Paint flag is raised; neither property of this class asks for a new layout, unlike the
// label setters.
void SEffectView_Style::setBlur(float value) {
    makePropertyModified("m_Blur", true, true, false);
    stopPropertyEasing("m_Blur", false);
    m_Blur = value;
    invalidate(EInvalidFlag::Paint);
}

SEffectView_Style& SEffectView_Style::BackgroundColor(SColorF value, bool modified) {
    makePropertyModified("m_BackgroundColor", modified, false, false);
    m_BackgroundColor = value;
    return *this;
}

// The value is stored as given, whether it is a plain colour or a chart reference.
void SEffectView_Style::setBackgroundColor(SColorF value) {
    makePropertyModified("m_BackgroundColor", true, true, false);
    stopPropertyEasing("m_BackgroundColor", false);
    m_BackgroundColor = value;
    invalidate(EInvalidFlag::Paint);
}

} // namespace Orv
