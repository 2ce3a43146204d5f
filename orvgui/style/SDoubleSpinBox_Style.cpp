/*
 * Double spin boxes get a style class that adds no property and keeps every default of the
 * spin-box base, yet is cloned, assigned and reflected under its own type.
 */
#include "orvgui/style/SDoubleSpinBox_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SDoubleSpinBox_Style, SAbstractSpinBox_Style);
ORV_REFLECT_FIELDS(SDoubleSpinBox_Style) {}

SDoubleSpinBox_Style::SDoubleSpinBox_Style() {}

SDoubleSpinBox_Style::SDoubleSpinBox_Style(const SDoubleSpinBox_Style& other) = default;

SDoubleSpinBox_Style& SDoubleSpinBox_Style::operator=(const SDoubleSpinBox_Style& other) = default;

SDoubleSpinBox_Style::~SDoubleSpinBox_Style() = default;

SStyle* SDoubleSpinBox_Style::clone() const {
    return new SDoubleSpinBox_Style(*this);
}

// Copies only from another double spin-box style; self-assignment is skipped.
void SDoubleSpinBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SDoubleSpinBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
