#include "app/mainwindow/UIMainWindow_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMainWindow_Style, Orv::SWindow_Style);
ORV_REFLECT_FIELDS(UIMainWindow_Style) {}

// FIXME: the main window's own title bar (menus, transport) replaces the toolkit's, and then this style's
// title height becomes 0; until it exists the toolkit's title bar stays, with its close button.
UIMainWindow_Style::UIMainWindow_Style() = default;

UIMainWindow_Style::UIMainWindow_Style(const UIMainWindow_Style& other) = default;

UIMainWindow_Style& UIMainWindow_Style::operator=(const UIMainWindow_Style& other) = default;

UIMainWindow_Style::~UIMainWindow_Style() = default;

Orv::SStyle* UIMainWindow_Style::clone() const {
    return new UIMainWindow_Style(*this);
}

void UIMainWindow_Style::assignment(const Orv::SStyle* other) {
    const auto* source = dynamic_cast<const UIMainWindow_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Qvk
