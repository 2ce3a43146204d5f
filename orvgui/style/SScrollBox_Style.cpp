/*
 * Gives scroll boxes a default with zero border widths over SBorder_Style. The style system copies
 * the style through clone and a type-checked assignment.
 */
#include "orvgui/style/SScrollBox_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SScrollBox_Style, SBorder_Style);
ORV_REFLECT_FIELDS(SScrollBox_Style) {}

SScrollBox_Style::SScrollBox_Style() {
    Border(SRectF(0.0f), false);
}

SScrollBox_Style::SScrollBox_Style(const SScrollBox_Style& other) = default;

SScrollBox_Style& SScrollBox_Style::operator=(const SScrollBox_Style& other) = default;

SScrollBox_Style::~SScrollBox_Style() = default;

SStyle* SScrollBox_Style::clone() const {
    return new SScrollBox_Style(*this);
}

void SScrollBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SScrollBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    // The copy runs only between two distinct scroll-box styles; self-assignment is skipped, and
    // so is a source of another class when assertions are off.
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
