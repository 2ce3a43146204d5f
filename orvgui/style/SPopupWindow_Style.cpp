/*
 * Implements the pop-up window style. Its constructor overrides five SWindow_Style defaults
 * through fluent calls with modified false. Cloning and same-class assignment complete it, and it
 * reflects no fields of its own.
 */
#include "orvgui/style/SPopupWindow_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SPopupWindow_Style, SWindow_Style);
ORV_REFLECT_FIELDS(SPopupWindow_Style) {}

SPopupWindow_Style::SPopupWindow_Style() {
    // Changed defaults of inherited properties, marked as a fluent setter marks them.
    AutoSize(true, false);
    TitleHeight(0.0f, false);
    BorderRadius(SRectCornerF(4.0f), false);
    ClipRadius(SRectCornerF(3.0f), false);
    MinWindowSize(SVec2(0.0f, 0.0f), false);
}

SPopupWindow_Style::SPopupWindow_Style(const SPopupWindow_Style& other) = default;

SPopupWindow_Style& SPopupWindow_Style::operator=(const SPopupWindow_Style& other) = default;

SPopupWindow_Style::~SPopupWindow_Style() = default;

SStyle* SPopupWindow_Style::clone() const {
    return new SPopupWindow_Style(*this);
}

// A null source, or one of another class, is rejected by the assert and otherwise ignored.
// Self-assignment is skipped.
void SPopupWindow_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SPopupWindow_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
