/*
 * Registers a spin-box style class with no fields of its own over SAbstractSpinBox_Style. Its
 * defaults are the base's, and it supplies clone and a type-checked assignment.
 */
#include "orvgui/style/SSpinBox_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SSpinBox_Style, SAbstractSpinBox_Style);
ORV_REFLECT_FIELDS(SSpinBox_Style) {}

SSpinBox_Style::SSpinBox_Style() {}

SSpinBox_Style::SSpinBox_Style(const SSpinBox_Style& other) = default;

SSpinBox_Style& SSpinBox_Style::operator=(const SSpinBox_Style& other) = default;

SSpinBox_Style::~SSpinBox_Style() = default;

SStyle* SSpinBox_Style::clone() const {
    return new SSpinBox_Style(*this);
}

void SSpinBox_Style::assignment(const SStyle* other) {
    // The downcast needs this class or a subclass, so a source that is only an
    // SAbstractSpinBox_Style fails the check.
    const auto* source = dynamic_cast<const SSpinBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
