/*
 * Implements the style of framed windows. Construction seeds the title heights, border, corner
 * radii and background margin with fixed values, takes the border and shadow colours from the
 * colour chart in use, and takes the icon from the embedded resources. Every property is stored
 * through one of two setters. The fluent one only records the mark and the value, while the plain
 * one pins the mark, stops the property's transition, stores the value and invalidates the owner.
 * Properties are named to makePropertyModified and stopPropertyEasing by their member names, the
 * same strings the reflection table registers.
 */
#include "orvgui/style/SWindow_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SWindow_Style, SAbstractWindow_Style);
// Only four fields are registered. In each, the first string is the member name that the setters
// also pass and the last is the style-sheet word; m_TitleHeight is written minimize-title-height
// in sheets.
ORV_REFLECT_FIELDS(SWindow_Style) {
    ORV_FIELD(m_MaximizeTitleHeight, 0, "", "maximize-title-height");
    ORV_FIELD(m_TitleHeight, 0, "", "minimize-title-height");
    ORV_FIELD(m_Border, 0, "", "border");
    ORV_FIELD(m_BorderRadius, 0, "", "border-radius");
}

namespace {

// The GUI application's default window icon (else that of the embedded resources in use), or null while
// there are none.
SSvgImage* DefaultWindowIcon() {
    const SEmbeddedResources* resources = StyleEmbeddedResources();
    return resources != nullptr ? resources->m_WindowDefaultIcon : nullptr;
}

} // namespace

// The initializers are listed in the members' declaration order, which is the order C++ runs them.
// ChartRef reads the chart in use at construction, so a style built while none is in use gets
// NullColor for both colours.
SWindow_Style::SWindow_Style()
    : m_TitleHeight(25.0f), m_MaximizeTitleHeight(23.0f), m_BorderRadius(SRectCornerF(5.0f)), m_Border(SRectF(1.1f)),
      m_BorderColor(ChartRef(&SColorChart::m_WindowBorder)), m_ShadowColor(ChartRef(&SColorChart::m_WindowShadow)),
      m_BackgroundMargin(SRectF(4.0f)), m_DPI(1.0f), m_SvgIcon(DefaultWindowIcon()) {}

// A member-wise copy, base part included. m_SvgIcon is copied as a pointer, so both styles share
// one image that neither owns.
SWindow_Style::SWindow_Style(const SWindow_Style& other) = default;

SWindow_Style& SWindow_Style::operator=(const SWindow_Style& other) = default;

SWindow_Style::~SWindow_Style() = default;

// The caller owns the new object, and returning it as SStyle* still keeps its class SWindow_Style.
SStyle* SWindow_Style::clone() const {
    return new SWindow_Style(*this);
}

void SWindow_Style::assignment(const SStyle* other) {
    // A null other or a style of another class casts to null: debug builds stop at the assert, and
    // other builds leave this style unchanged. Assigning a style to itself also changes nothing.
    const auto* source = dynamic_cast<const SWindow_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

SWindow_Style& SWindow_Style::MaximizeTitleHeight(float value, bool modified) {
    // Neither stops a running transition nor invalidates, so this call alone triggers no layout or
    // redraw.
    makePropertyModified("m_MaximizeTitleHeight", modified, false, false);
    m_MaximizeTitleHeight = value;
    return *this;
}

void SWindow_Style::setMaximizeTitleHeight(float value) {
    makePropertyModified("m_MaximizeTitleHeight", true, true, false);
    stopPropertyEasing("m_MaximizeTitleHeight", false);
    m_MaximizeTitleHeight = value;
    // Invalidates after the store, so the layout and paint it asks for read the new height.
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWindow_Style& SWindow_Style::TitleHeight(float value, bool modified) {
    makePropertyModified("m_TitleHeight", modified, false, false);
    m_TitleHeight = value;
    return *this;
}

void SWindow_Style::setTitleHeight(float value) {
    makePropertyModified("m_TitleHeight", true, true, false);
    stopPropertyEasing("m_TitleHeight", false);
    m_TitleHeight = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWindow_Style& SWindow_Style::Border(SRectF value, bool modified) {
    makePropertyModified("m_Border", modified, false, false);
    m_Border = value;
    return *this;
}

void SWindow_Style::setBorder(SRectF value) {
    makePropertyModified("m_Border", true, true, false);
    stopPropertyEasing("m_Border", false);
    m_Border = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWindow_Style& SWindow_Style::BorderRadius(SRectCornerF value, bool modified) {
    makePropertyModified("m_BorderRadius", modified, false, false);
    m_BorderRadius = value;
    return *this;
}

void SWindow_Style::setBorderRadius(SRectCornerF value) {
    makePropertyModified("m_BorderRadius", true, true, false);
    stopPropertyEasing("m_BorderRadius", false);
    m_BorderRadius = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWindow_Style& SWindow_Style::BorderColor(SColorF value, bool modified) {
    makePropertyModified("m_BorderColor", modified, false, false);
    m_BorderColor = value;
    return *this;
}

void SWindow_Style::setBorderColor(SColorF value) {
    makePropertyModified("m_BorderColor", true, true, false);
    stopPropertyEasing("m_BorderColor", false);
    m_BorderColor = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWindow_Style& SWindow_Style::ShadowColor(SColorF value, bool modified) {
    makePropertyModified("m_ShadowColor", modified, false, false);
    m_ShadowColor = value;
    return *this;
}

void SWindow_Style::setShadowColor(SColorF value) {
    makePropertyModified("m_ShadowColor", true, true, false);
    stopPropertyEasing("m_ShadowColor", false);
    m_ShadowColor = value;
    // The only property in this class that invalidates paint alone, leaving layout untouched.
    invalidate(EInvalidFlag::Paint);
}

SWindow_Style& SWindow_Style::BackgroundMargin(SRectF value, bool modified) {
    makePropertyModified("m_BackgroundMargin", modified, false, false);
    m_BackgroundMargin = value;
    return *this;
}

void SWindow_Style::setBackgroundMargin(SRectF value) {
    makePropertyModified("m_BackgroundMargin", true, true, false);
    stopPropertyEasing("m_BackgroundMargin", false);
    m_BackgroundMargin = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWindow_Style& SWindow_Style::DPI(float value, bool modified) {
    makePropertyModified("m_DPI", modified, false, false);
    m_DPI = value;
    return *this;
}

void SWindow_Style::setDPI(float value) {
    makePropertyModified("m_DPI", true, true, false);
    stopPropertyEasing("m_DPI", false);
    m_DPI = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SWindow_Style& SWindow_Style::SvgIcon(SSvgImage* value, bool modified) {
    makePropertyModified("m_SvgIcon", modified, false, false);
    // Stores the pointer as given, null included; the style neither copies nor frees the image.
    m_SvgIcon = value;
    return *this;
}

void SWindow_Style::setSvgIcon(SSvgImage* value) {
    makePropertyModified("m_SvgIcon", true, true, false);
    stopPropertyEasing("m_SvgIcon", false);
    m_SvgIcon = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

} // namespace Orv
