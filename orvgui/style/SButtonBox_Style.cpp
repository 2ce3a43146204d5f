/*
 * Defines the button-box style, which reuses every border property unchanged and only changes
 * three inherited defaults in its constructor; its copy hooks follow the same pattern as the other
 * styles.
 */
#include "orvgui/style/SButtonBox_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SButtonBox_Style, SBorder_Style);
ORV_REFLECT_FIELDS(SButtonBox_Style) {}

SButtonBox_Style::SButtonBox_Style() {
    // Changed defaults of inherited properties, marked as a fluent setter marks them.
    BackgroundColor(SColorF::Transparent, false);
    BorderColor(SColorF::Transparent, false);
    // Replaces the base default of SRectF(1.0f), so the box starts with no border width.
    Border(SRectF(0.0f), false);
}

SButtonBox_Style::SButtonBox_Style(const SButtonBox_Style& other) = default;

SButtonBox_Style& SButtonBox_Style::operator=(const SButtonBox_Style& other) = default;

SButtonBox_Style::~SButtonBox_Style() = default;

SStyle* SButtonBox_Style::clone() const {
    return new SButtonBox_Style(*this);
}

// A source of another class, or this same object, is not copied; the assert fires on the first in
// debug builds.
void SButtonBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SButtonBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
