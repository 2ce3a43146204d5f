/*
 * Gives a combo box's pop-up list a window style of its own. Its constructor puts in the list's
 * chart colours and corner radii without marking them, so style sheets can still replace them.
 * Clone and assignment copy the whole style.
 */
#include "orvgui/style/SComboMenuWindow_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SComboMenuWindow_Style, SAbstractWindow_Style);
ORV_REFLECT_FIELDS(SComboMenuWindow_Style) {}

SComboMenuWindow_Style::SComboMenuWindow_Style() {
    // Changed defaults of inherited properties, unmarked so that style sheets may still set them.
    BackgroundColor(ChartRef(&SColorChart::m_ComboBoxMenuBackground), false);
    BorderColor(ChartRef(&SColorChart::m_ComboBoxMenuBorder), false);
    BorderRadius(SRectCornerF(2.0f), false);
    ClipRadius(SRectCornerF(1.0f), false);
}

SComboMenuWindow_Style::SComboMenuWindow_Style(const SComboMenuWindow_Style& other) = default;

SComboMenuWindow_Style& SComboMenuWindow_Style::operator=(const SComboMenuWindow_Style& other) = default;

SComboMenuWindow_Style::~SComboMenuWindow_Style() = default;

SStyle* SComboMenuWindow_Style::clone() const {
    return new SComboMenuWindow_Style(*this);
}

// Copies only from another pop-up list style. The assert catches other classes in debug builds,
// and self-assignment is skipped.
void SComboMenuWindow_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SComboMenuWindow_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
