/*
 * Registers SBox_Style for reflection under SWidget_Style with no fields and supplies its
 * polymorphic copy hooks; with no properties of its own, clone and assignment only copy the
 * inherited state.
 */
#include "orvgui/style/SBox_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SBox_Style, SWidget_Style);
ORV_REFLECT_FIELDS(SBox_Style) {}

SBox_Style::SBox_Style() {}

SBox_Style::SBox_Style(const SBox_Style& other) = default;

SBox_Style& SBox_Style::operator=(const SBox_Style& other) = default;

SBox_Style::~SBox_Style() = default;

SStyle* SBox_Style::clone() const {
    return new SBox_Style(*this);
}

// A source of any other class, or this same object, is not copied.
void SBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
