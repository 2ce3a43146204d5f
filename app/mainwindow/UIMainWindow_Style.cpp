/*
 * Registers UIMainWindow_Style with reflection as an SWindow_Style that has no fields of its own.
 * Its constructor sets both title heights to zero. clone and assignment are built on the defaulted
 * copy operations.
 */
#include "app/mainwindow/UIMainWindow_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMainWindow_Style, Orv::SWindow_Style);
ORV_REFLECT_FIELDS(UIMainWindow_Style) {}

// The main window draws its own title bar: the toolkit's has no height, maximised or not.
UIMainWindow_Style::UIMainWindow_Style() {
    setTitleHeight(0.0f);
    setMaximizeTitleHeight(0.0f);
}

UIMainWindow_Style::UIMainWindow_Style(const UIMainWindow_Style& other) = default;

UIMainWindow_Style& UIMainWindow_Style::operator=(const UIMainWindow_Style& other) = default;

UIMainWindow_Style::~UIMainWindow_Style() = default;

Orv::SStyle* UIMainWindow_Style::clone() const {
    return new UIMainWindow_Style(*this);
}

// Copies only from another UIMainWindow_Style. A source of another class trips the assert in debug
// builds. When asserts are off, such a source, or self-assignment, leaves this style unchanged.
void UIMainWindow_Style::assignment(const Orv::SStyle* other) {
    const auto* source = dynamic_cast<const UIMainWindow_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Qvk
