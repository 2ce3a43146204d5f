/*
 * Gives combo boxes a style class of their own over the bordered base that differs only in the
 * defaults its constructor sets. Cloning and assignment copy the whole style.
 */
#include "orvgui/style/SComboBox_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SComboBox_Style, SBorder_Style);
ORV_REFLECT_FIELDS(SComboBox_Style) {}

SComboBox_Style::SComboBox_Style() {
    // Changed defaults of inherited properties, unmarked so that style sheets may still set them.
    BackgroundColor(ChartRef(&SColorChart::m_ComboBoxBackground), false);
    BorderColor(ChartRef(&SColorChart::m_ComboBoxBorder), false);
    Border(SRectF(0.0f), false);
    BorderRadius(SRectCornerF(2.0f), false);
    PaddingSize(EPaddingSize::NoBorder, false);
    Padding(SRectF(8.0f, 2.0f, 2.0f, 2.0f), false);
}

SComboBox_Style::SComboBox_Style(const SComboBox_Style& other) = default;

SComboBox_Style& SComboBox_Style::operator=(const SComboBox_Style& other) = default;

SComboBox_Style::~SComboBox_Style() = default;

SStyle* SComboBox_Style::clone() const {
    return new SComboBox_Style(*this);
}

// Assignment works only between combo-box styles. The assert stops any other class in debug
// builds; without assertions, another class or self-assignment leaves this style unchanged.
void SComboBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SComboBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
