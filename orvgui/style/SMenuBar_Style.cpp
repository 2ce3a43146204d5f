/*
 * Implements the menu bar style. It registers its one reflected field, the menu-button radius,
 * under the "visual" category. The constructor sets its defaults, and the file adds cloning,
 * same-class assignment and the fluent and plain setters for that radius.
 */
#include "orvgui/style/SMenuBar_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SMenuBar_Style, SBorder_Style);
ORV_REFLECT_FIELDS(SMenuBar_Style) {
    ORV_FIELD(m_MenuButtonRadius, 0, "visual", "menu-button-radius");
}

// The radius starts at 0 on every corner. The base constructors have already run, so the two
// fluent calls below replace values that SBorder_Style set.
SMenuBar_Style::SMenuBar_Style() : m_MenuButtonRadius(SRectCornerF(0.0f)) {
    // Changed defaults of inherited properties, marked as a fluent setter marks them.
    BackgroundColor(ChartRef(&SColorChart::m_MenuBarBackground), false);
    Border(SRectF(0.0f), false);
}

SMenuBar_Style::SMenuBar_Style(const SMenuBar_Style& other) = default;

SMenuBar_Style& SMenuBar_Style::operator=(const SMenuBar_Style& other) = default;

SMenuBar_Style::~SMenuBar_Style() = default;

SStyle* SMenuBar_Style::clone() const {
    return new SMenuBar_Style(*this);
}

// A source of another class fails the assert in debug builds and is otherwise ignored. Assigning a
// style to itself does nothing.
void SMenuBar_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SMenuBar_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

SMenuBar_Style& SMenuBar_Style::MenuButtonRadius(SRectCornerF value, bool modified) {
    makePropertyModified("m_MenuButtonRadius", modified, false, false);
    m_MenuButtonRadius = value;
    return *this;
}

void SMenuBar_Style::setMenuButtonRadius(SRectCornerF value) {
    makePropertyModified("m_MenuButtonRadius", true, true, false);
    stopPropertyEasing("m_MenuButtonRadius", false);
    m_MenuButtonRadius = value;
    invalidate(EInvalidFlag::Paint);
}

} // namespace Orv
