/*
 * Gives the wrapping box its own style class, which adds no fields or defaults to SWidget_Style
 * and overrides SStyle's clone and class-checked assignment.
 */
#include "orvgui/style/SWarpBox_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SWarpBox_Style, SWidget_Style);
ORV_REFLECT_FIELDS(SWarpBox_Style) {}

SWarpBox_Style::SWarpBox_Style() {}

SWarpBox_Style::SWarpBox_Style(const SWarpBox_Style& other) = default;

SWarpBox_Style& SWarpBox_Style::operator=(const SWarpBox_Style& other) = default;

SWarpBox_Style::~SWarpBox_Style() = default;

SStyle* SWarpBox_Style::clone() const {
    return new SWarpBox_Style(*this);
}

// When the assert is compiled out, a source of any other class leaves this style untouched.
void SWarpBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SWarpBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
