/*
 * Styles an SVG icon box with an image and a tint colour taken from the colour chart, and centres
 * the inherited alignment by default. Fluent setters mark and store without invalidating. Plain
 * setters pin, stop easing, store and ask only for a repaint.
 */
#include "orvgui/style/SSvgIcon_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SSvgIcon_Style, SBox_Style);
ORV_REFLECT_FIELDS(SSvgIcon_Style) {
    ORV_FIELD(m_Svg, 4, "visual", "svg");
    ORV_FIELD(m_Color, 0, "visual", "color");
}

// m_Svg starts null, so a fresh icon style has no image until one is set.
SSvgIcon_Style::SSvgIcon_Style() : m_Color(ChartRef(&SColorChart::m_Icon)), m_Svg(nullptr) {
    // Changed defaults of inherited properties, marked as a fluent setter marks them.
    HAlign(EHAlign::Center, false);
    VAlign(EVAlign::Center, false);
}

SSvgIcon_Style::SSvgIcon_Style(const SSvgIcon_Style& other) = default;

SSvgIcon_Style& SSvgIcon_Style::operator=(const SSvgIcon_Style& other) = default;

SSvgIcon_Style::~SSvgIcon_Style() = default;

SStyle* SSvgIcon_Style::clone() const {
    return new SSvgIcon_Style(*this);
}

void SSvgIcon_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SSvgIcon_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

SSvgIcon_Style& SSvgIcon_Style::Svg(SSvgImage* value, bool modified) {
    makePropertyModified("m_Svg", modified, false, false);
    m_Svg = value;
    return *this;
}

// A null image is accepted and stored like any other value.
void SSvgIcon_Style::setSvg(SSvgImage* value) {
    makePropertyModified("m_Svg", true, true, false);
    stopPropertyEasing("m_Svg", false);
    m_Svg = value;
    // Only Paint is requested, not the Layout that the slider setters add.
    invalidate(EInvalidFlag::Paint);
}

SSvgIcon_Style& SSvgIcon_Style::Color(SColorF value, bool modified) {
    makePropertyModified("m_Color", modified, false, false);
    m_Color = value;
    return *this;
}

// Pinning the colour makes applyStateStyleFull and applyStateStyleModiftyOnly keep it over later
// state styles.
void SSvgIcon_Style::setColor(SColorF value) {
    makePropertyModified("m_Color", true, true, false);
    stopPropertyEasing("m_Color", false);
    m_Color = value;
    invalidate(EInvalidFlag::Paint);
}

} // namespace Orv
