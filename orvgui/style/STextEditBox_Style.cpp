/*
 * Implements the plain-text edit box style by registering two of its fields for style sheets,
 * setting its defaults, and supplying clone and class-checked assignment over the defaulted copy
 * operations. Each of the four properties has a fluent setter, which only marks and stores, and a
 * plain setter, which pins the property, ends its transition, stores the value and invalidates the
 * owner.
 */
#include "orvgui/style/STextEditBox_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

// The hint colour and the multi-line switch are set in code only.
ORV_REFLECT_CLASS(STextEditBox_Style, SAbstractTextEdit_Style);
ORV_REFLECT_FIELDS(STextEditBox_Style) {
    // Both names sit in the visual category next to the fields the base classes register, so a
    // style sheet sets them the same way.
    ORV_FIELD(m_FontSize, 0, "visual", "font-size");
    ORV_FIELD(m_Color, 0, "visual", "color");
}

// Starts with the shared default font size, the colour chart's text and hint colours held as chart
// references, and single-line input.
STextEditBox_Style::STextEditBox_Style()
    : m_FontSize(DefaultFontSize()), m_Color(ChartRef(&SColorChart::m_Text)),
      m_HintTextColor(ChartRef(&SColorChart::m_TextEditHintText)), m_MultiLine(false) {
    // Passes false as `modified`, so this default leaves the wrapping property unmarked, like
    // every value set while constructing.
    AutoWarp(false, false);
}

STextEditBox_Style::STextEditBox_Style(const STextEditBox_Style& other) = default;

STextEditBox_Style& STextEditBox_Style::operator=(const STextEditBox_Style& other) = default;

STextEditBox_Style::~STextEditBox_Style() = default;

SStyle* STextEditBox_Style::clone() const {
    return new STextEditBox_Style(*this);
}

void STextEditBox_Style::assignment(const SStyle* other) {
    // dynamic_cast gives null for a null pointer or a style of another class; the assert stops
    // debug builds there, while release builds fall through and leave this style unchanged.
    const auto* source = dynamic_cast<const STextEditBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    // Skipping self-assignment keeps the defaulted operator= from copying the style onto itself.
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

STextEditBox_Style& STextEditBox_Style::FontSize(uint16_t value, bool modified) {
    // The fluent setters pass false as the third flag and the plain setters pass true; the last
    // flag is false because these are whole fields, not dotted sub-field paths.
    makePropertyModified("m_FontSize", modified, false, false);
    m_FontSize = value;
    return *this;
}

void STextEditBox_Style::setFontSize(uint16_t value) {
    makePropertyModified("m_FontSize", true, true, false);
    stopPropertyEasing("m_FontSize", false);
    m_FontSize = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

STextEditBox_Style& STextEditBox_Style::Color(SColorF value, bool modified) {
    makePropertyModified("m_Color", modified, false, false);
    m_Color = value;
    return *this;
}

void STextEditBox_Style::setColor(SColorF value) {
    makePropertyModified("m_Color", true, true, false);
    stopPropertyEasing("m_Color", false);
    m_Color = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

STextEditBox_Style& STextEditBox_Style::HintTextColor(SColorF value, bool modified) {
    makePropertyModified("m_HintTextColor", modified, false, false);
    m_HintTextColor = value;
    return *this;
}

void STextEditBox_Style::setHintTextColor(SColorF value) {
    makePropertyModified("m_HintTextColor", true, true, false);
    stopPropertyEasing("m_HintTextColor", false);
    m_HintTextColor = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

STextEditBox_Style& STextEditBox_Style::MultiLine(bool value, bool modified) {
    makePropertyModified("m_MultiLine", modified, false, false);
    m_MultiLine = value;
    return *this;
}

void STextEditBox_Style::setMultiLine(bool value) {
    makePropertyModified("m_MultiLine", true, true, false);
    stopPropertyEasing("m_MultiLine", false);
    m_MultiLine = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

} // namespace Orv
