/*
 * Defines the button style, derived from the button box, which overrides inherited defaults in its
 * constructor with chart colours, rounded corners and padding. The base constructors run first, so
 * these calls replace SButtonBox_Style's transparent colours.
 */
#include "orvgui/style/SButton_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SButton_Style, SButtonBox_Style);
ORV_REFLECT_FIELDS(SButton_Style) {}

SButton_Style::SButton_Style() {
    // Changed defaults of inherited properties, marked as a fluent setter marks them.
    BackgroundColor(ChartRef(&SColorChart::m_ButtonBackground), false);
    BorderColor(ChartRef(&SColorChart::m_ButtonBorder), false);
    // Zero width again, so the chart border colour shows only once a border width is set.
    Border(SRectF(0.0f), false);
    BorderRadius(SRectCornerF(2.0f), false);
    // NoBorder replaces the inherited BorderBox mode.
    PaddingSize(EPaddingSize::NoBorder, false);
    Padding(SRectF(8.0f, 2.0f, 8.0f, 2.0f), false);
}

SButton_Style::SButton_Style(const SButton_Style& other) = default;

SButton_Style& SButton_Style::operator=(const SButton_Style& other) = default;

SButton_Style::~SButton_Style() = default;

SStyle* SButton_Style::clone() const {
    return new SButton_Style(*this);
}

void SButton_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SButton_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
