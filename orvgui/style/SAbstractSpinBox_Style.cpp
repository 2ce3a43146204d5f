/*
 * Sets the spin-box style's defaults and lets the style system copy it through its own class.
 */
#include "orvgui/style/SAbstractSpinBox_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SAbstractSpinBox_Style, SBorder_Style);
ORV_REFLECT_FIELDS(SAbstractSpinBox_Style) {}

SAbstractSpinBox_Style::SAbstractSpinBox_Style() {
    // Changed defaults of inherited properties, marked as a fluent setter marks them.
    Padding(SRectF(1.0f), false);
    BorderRadius(SRectCornerF(2.0f), false);
    BorderColor(ChartRef(&SColorChart::m_SpinBoxBorder), false);
    Border(SRectF(1.0f), false);
    BackgroundColor(ChartRef(&SColorChart::m_SpinBoxBackground), false);
    PaddingSize(EPaddingSize::NoBorder, false);
}

SAbstractSpinBox_Style::SAbstractSpinBox_Style(const SAbstractSpinBox_Style& other) = default;

SAbstractSpinBox_Style& SAbstractSpinBox_Style::operator=(const SAbstractSpinBox_Style& other) = default;

SAbstractSpinBox_Style::~SAbstractSpinBox_Style() = default;

// Returns a new heap copy of this exact class, so a copy made through an SStyle pointer keeps the
// spin-box defaults and marks.
SStyle* SAbstractSpinBox_Style::clone() const {
    return new SAbstractSpinBox_Style(*this);
}

// The assert catches a source of another class in debug builds; otherwise such a source, like
// self-assignment, leaves this style unchanged.
void SAbstractSpinBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SAbstractSpinBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
