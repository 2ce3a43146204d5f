/*
 * Sets the scroll bar's default values and lets the style system copy the style. clone makes a
 * heap copy through the copy constructor, and assignment copies from another style only after a
 * checked downcast to this class.
 */
#include "orvgui/style/SScrollBar_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SScrollBar_Style, SBorder_Style);
ORV_REFLECT_FIELDS(SScrollBar_Style) {}

SScrollBar_Style::SScrollBar_Style() {
    // These defaults are marked with modified false, unlike the two clamps below.
    Padding(SRectF(0.0f), false);
    Border(SRectF(0.0f), false);
    BackgroundColor(ChartRef(&SColorChart::m_ScrollBarBackground), false);
    BorderRadius(SRectCornerF(90.0f), false);
    Width(6.0f, false);
    Height(6.0f, false);
    // Marked: style sheets and states keep them.
    HClamp(EClamp::NoClamp, true);
    VClamp(EClamp::NoClamp, true);
}

SScrollBar_Style::SScrollBar_Style(const SScrollBar_Style& other) = default;

SScrollBar_Style& SScrollBar_Style::operator=(const SScrollBar_Style& other) = default;

SScrollBar_Style::~SScrollBar_Style() = default;

SStyle* SScrollBar_Style::clone() const {
    return new SScrollBar_Style(*this);
}

void SScrollBar_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SScrollBar_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    // With assertions off, a source of another class is skipped, and so is the style itself,
    // leaving this style as it was.
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
