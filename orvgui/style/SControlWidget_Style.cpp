/*
 * Adds the pointer shape to the box style as a reflected field named "cursor". The fluent setter
 * sets it while a style is built without telling anyone. setCursor also passes the new shape
 * straight to the owner control.
 */
#include "orvgui/style/SControlWidget_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SControlWidget_Style, SBox_Style);
ORV_REFLECT_FIELDS(SControlWidget_Style) {
    ORV_FIELD(m_Cursor, 0, "", "cursor");
}

SControlWidget_Style::SControlWidget_Style() : m_Cursor(EWidgetCursor::Default) {}

SControlWidget_Style::SControlWidget_Style(const SControlWidget_Style& other) = default;

SControlWidget_Style& SControlWidget_Style::operator=(const SControlWidget_Style& other) = default;

SControlWidget_Style::~SControlWidget_Style() = default;

SStyle* SControlWidget_Style::clone() const {
    return new SControlWidget_Style(*this);
}

void SControlWidget_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SControlWidget_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

SControlWidget_Style& SControlWidget_Style::Cursor(EWidgetCursor value, bool modified) {
    makePropertyModified("m_Cursor", modified, false, false);
    m_Cursor = value;
    return *this;
}

// Unlike the other plain setters, this one calls no invalidate. The owner control learns of the
// change through Cursor_SetFunc, which runs before m_Cursor is overwritten, so the style still
// holds the old shape during that call.
void SControlWidget_Style::setCursor(EWidgetCursor value) {
    makePropertyModified("m_Cursor", true, true, false);
    stopPropertyEasing("m_Cursor", false);
    Cursor_SetFunc(value);
    m_Cursor = value;
}

} // namespace Orv
