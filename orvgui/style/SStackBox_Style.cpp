/*
 * Registers a stack-box style class over SWidget_Style with no fields of its own, keeping the
 * widget defaults. It supplies clone plus an assignment that copies only from another stack-box
 * style.
 */
#include "orvgui/style/SStackBox_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SStackBox_Style, SWidget_Style);
ORV_REFLECT_FIELDS(SStackBox_Style) {}

SStackBox_Style::SStackBox_Style() {}

SStackBox_Style::SStackBox_Style(const SStackBox_Style& other) = default;

SStackBox_Style& SStackBox_Style::operator=(const SStackBox_Style& other) = default;

SStackBox_Style::~SStackBox_Style() = default;

// The copy is allocated through SStyle's operator new; the caller owns it and frees it with
// delete.
SStyle* SStackBox_Style::clone() const {
    return new SStackBox_Style(*this);
}

void SStackBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SStackBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
