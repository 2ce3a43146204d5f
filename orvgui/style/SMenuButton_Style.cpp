/*
 * Implements the menu button style, which adds nothing to SButtonBox_Style: no reflected fields,
 * and a constructor that keeps every inherited default. Only cloning and same-class assignment are
 * defined here.
 */
#include "orvgui/style/SMenuButton_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SMenuButton_Style, SButtonBox_Style);
ORV_REFLECT_FIELDS(SMenuButton_Style) {}

SMenuButton_Style::SMenuButton_Style() {}

SMenuButton_Style::SMenuButton_Style(const SMenuButton_Style& other) = default;

SMenuButton_Style& SMenuButton_Style::operator=(const SMenuButton_Style& other) = default;

SMenuButton_Style::~SMenuButton_Style() = default;

SStyle* SMenuButton_Style::clone() const {
    return new SMenuButton_Style(*this);
}

// A null or foreign source trips the assert and is then ignored.
void SMenuButton_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SMenuButton_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
