/*
 * Implements the menu window style on top of the pop-up window style. It has five unreflected
 * members of its own, set from colour-chart references and fixed sizes, plus a changed background
 * default, cloning and same-class assignment. Each own member has a fluent and a plain setter. The
 * plain setters ask for layout and paint, except the shadow colour, which asks only for paint.
 */
#include "orvgui/style/SMenuWindow_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SMenuWindow_Style, SPopupWindow_Style);
ORV_REFLECT_FIELDS(SMenuWindow_Style) {}

// Sets a border width of 1.1 on every side and a corner radius of 4. These initialise this class's
// own m_Border and m_BorderRadius, not the window style's reflected members of the same names,
// which keep the values the base constructors gave them.
SMenuWindow_Style::SMenuWindow_Style()
    : m_BorderColor(ChartRef(&SColorChart::m_MenuWindowBorder)), m_Border(SRectF(1.1f)),
      m_BorderRadius(SRectCornerF(4.0f)), m_DividingLineColor(ChartRef(&SColorChart::m_MenuWindowDividingLine)),
      m_ShadowColor(ChartRef(&SColorChart::m_MenuWindowShadow)) {
    // Changed defaults of inherited properties, marked as a fluent setter marks them.
    BackgroundColor(ChartRef(&SColorChart::m_MenuWindowBackground), false);
    MinWindowSize(SVec2(0.0f, 0.0f), false);
}

SMenuWindow_Style::SMenuWindow_Style(const SMenuWindow_Style& other) = default;

SMenuWindow_Style& SMenuWindow_Style::operator=(const SMenuWindow_Style& other) = default;

SMenuWindow_Style::~SMenuWindow_Style() = default;

SStyle* SMenuWindow_Style::clone() const {
    return new SMenuWindow_Style(*this);
}

// The defaulted operator= copies the base members and this class's own members alike, so the
// hidden base border values are copied too.
void SMenuWindow_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SMenuWindow_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

SMenuWindow_Style& SMenuWindow_Style::BorderColor(SColorF value, bool modified) {
    // Neither stops easing nor invalidates the owner. The constructors in these files set their
    // defaults through fluent calls like this one.
    makePropertyModified("m_BorderColor", modified, false, false);
    m_BorderColor = value;
    return *this;
}

void SMenuWindow_Style::setBorderColor(SColorF value) {
    makePropertyModified("m_BorderColor", true, true, false);
    stopPropertyEasing("m_BorderColor", false);
    m_BorderColor = value;
    // Border colour, width and radius, and the dividing-line colour, all request layout as well as
    // paint.
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SMenuWindow_Style& SMenuWindow_Style::Border(SRectF value, bool modified) {
    makePropertyModified("m_Border", modified, false, false);
    m_Border = value;
    return *this;
}

void SMenuWindow_Style::setBorder(SRectF value) {
    makePropertyModified("m_Border", true, true, false);
    stopPropertyEasing("m_Border", false);
    m_Border = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SMenuWindow_Style& SMenuWindow_Style::BorderRadius(SRectCornerF value, bool modified) {
    makePropertyModified("m_BorderRadius", modified, false, false);
    m_BorderRadius = value;
    return *this;
}

void SMenuWindow_Style::setBorderRadius(SRectCornerF value) {
    makePropertyModified("m_BorderRadius", true, true, false);
    stopPropertyEasing("m_BorderRadius", false);
    m_BorderRadius = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SMenuWindow_Style& SMenuWindow_Style::DividingLineColor(SColorF value, bool modified) {
    makePropertyModified("m_DividingLineColor", modified, false, false);
    m_DividingLineColor = value;
    return *this;
}

void SMenuWindow_Style::setDividingLineColor(SColorF value) {
    makePropertyModified("m_DividingLineColor", true, true, false);
    stopPropertyEasing("m_DividingLineColor", false);
    m_DividingLineColor = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SMenuWindow_Style& SMenuWindow_Style::ShadowColor(SColorF value, bool modified) {
    makePropertyModified("m_ShadowColor", modified, false, false);
    m_ShadowColor = value;
    return *this;
}

void SMenuWindow_Style::setShadowColor(SColorF value) {
    makePropertyModified("m_ShadowColor", true, true, false);
    stopPropertyEasing("m_ShadowColor", false);
    m_ShadowColor = value;
    // Paint only, so changing the shadow colour triggers no layout pass, unlike the other four
    // plain setters.
    invalidate(EInvalidFlag::Paint);
}

} // namespace Orv
