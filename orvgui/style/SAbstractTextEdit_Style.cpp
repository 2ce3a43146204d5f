/*
 * Defines the text-edit style. Its constructor sets the text-edit defaults and overrides the
 * border, cursor and clip inherited from the border style. Each property comes as a pair of
 * setters over one member. The fluent setter only records the mark and stores the value. The plain
 * setter pins the mark, ends any running transition of that property, stores, and asks the owner
 * for the passes the property needs.
 */
#include "orvgui/style/SAbstractTextEdit_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

// The selection colour and the menu switch are set in code only.
ORV_REFLECT_CLASS(SAbstractTextEdit_Style, SBorder_Style);
// The last argument lists the style-sheet names; each alignment takes two comma-separated names.
ORV_REFLECT_FIELDS(SAbstractTextEdit_Style) {
    ORV_FIELD(m_AutoWarp, 0, "", "auto-warp");
    ORV_FIELD(m_ReadOnly, 0, "", "read-only");
    ORV_FIELD(m_CaretColor, 0, "", "caret-color");
    ORV_FIELD(m_TextHAlign, 0, "", "text-align,text-h-align");
    ORV_FIELD(m_TextVAlign, 0, "", "text-vertical-align,text-v-align");
}

// Every member is set here because the header gives none a default. The three inherited overrides
// pass false as `modified`, as the spin-box defaults do.
SAbstractTextEdit_Style::SAbstractTextEdit_Style()
    : m_AutoWarp(true), m_ReadOnly(false), m_CaretColor(ChartRef(&SColorChart::m_TextEditCaret)),
      m_SelectedColor(ChartRef(&SColorChart::m_TextEditSelected)), m_TextHAlign(ETextHAlign::Left),
      m_TextVAlign(ETextVAlign::Top), m_AllowMenu(true) {
    Border(SRectF(0.0f), false);
    Cursor(EWidgetCursor::TextEdit, false);
    Clip(EClipType::ClipToBounds, false);
}

SAbstractTextEdit_Style::SAbstractTextEdit_Style(const SAbstractTextEdit_Style& other) = default;

SAbstractTextEdit_Style& SAbstractTextEdit_Style::operator=(const SAbstractTextEdit_Style& other) = default;

SAbstractTextEdit_Style::~SAbstractTextEdit_Style() = default;

SStyle* SAbstractTextEdit_Style::clone() const {
    return new SAbstractTextEdit_Style(*this);
}

void SAbstractTextEdit_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SAbstractTextEdit_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

// Unlike setAutoWarp, this calls no invalidate here, so it suits a style that is still being
// built.
SAbstractTextEdit_Style& SAbstractTextEdit_Style::AutoWarp(bool value, bool modified) {
    makePropertyModified("m_AutoWarp", modified, false, false);
    m_AutoWarp = value;
    return *this;
}

// The order is: mark, stop the transition, store, then invalidate, so the owner's next layout and
// paint see the new value.
void SAbstractTextEdit_Style::setAutoWarp(bool value) {
    makePropertyModified("m_AutoWarp", true, true, false);
    stopPropertyEasing("m_AutoWarp", false);
    m_AutoWarp = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractTextEdit_Style& SAbstractTextEdit_Style::ReadOnly(bool value, bool modified) {
    makePropertyModified("m_ReadOnly", modified, false, false);
    m_ReadOnly = value;
    return *this;
}

// Read-only asks for layout as well as paint, like every non-colour property here.
void SAbstractTextEdit_Style::setReadOnly(bool value) {
    makePropertyModified("m_ReadOnly", true, true, false);
    stopPropertyEasing("m_ReadOnly", false);
    m_ReadOnly = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractTextEdit_Style& SAbstractTextEdit_Style::CaretColor(SColorF value, bool modified) {
    makePropertyModified("m_CaretColor", modified, false, false);
    m_CaretColor = value;
    return *this;
}

// Only a repaint, because the caret colour changes no geometry.
void SAbstractTextEdit_Style::setCaretColor(SColorF value) {
    makePropertyModified("m_CaretColor", true, true, false);
    stopPropertyEasing("m_CaretColor", false);
    m_CaretColor = value;
    invalidate(EInvalidFlag::Paint);
}

SAbstractTextEdit_Style& SAbstractTextEdit_Style::SelectedColor(SColorF value, bool modified) {
    makePropertyModified("m_SelectedColor", modified, false, false);
    m_SelectedColor = value;
    return *this;
}

// Also a repaint only. m_SelectedColor has no reflected field, so it changes only through these
// setters or a whole-style copy.
void SAbstractTextEdit_Style::setSelectedColor(SColorF value) {
    makePropertyModified("m_SelectedColor", true, true, false);
    stopPropertyEasing("m_SelectedColor", false);
    m_SelectedColor = value;
    invalidate(EInvalidFlag::Paint);
}

SAbstractTextEdit_Style& SAbstractTextEdit_Style::TextHAlign(ETextHAlign value, bool modified) {
    makePropertyModified("m_TextHAlign", modified, false, false);
    m_TextHAlign = value;
    return *this;
}

// Alignment moves the text inside the box, hence layout and paint.
void SAbstractTextEdit_Style::setTextHAlign(ETextHAlign value) {
    makePropertyModified("m_TextHAlign", true, true, false);
    stopPropertyEasing("m_TextHAlign", false);
    m_TextHAlign = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractTextEdit_Style& SAbstractTextEdit_Style::TextVAlign(ETextVAlign value, bool modified) {
    makePropertyModified("m_TextVAlign", modified, false, false);
    m_TextVAlign = value;
    return *this;
}

void SAbstractTextEdit_Style::setTextVAlign(ETextVAlign value) {
    makePropertyModified("m_TextVAlign", true, true, false);
    stopPropertyEasing("m_TextVAlign", false);
    m_TextVAlign = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SAbstractTextEdit_Style& SAbstractTextEdit_Style::AllowMenu(bool value, bool modified) {
    makePropertyModified("m_AllowMenu", modified, false, false);
    m_AllowMenu = value;
    return *this;
}

// m_AllowMenu has no reflected field either; its plain setter keeps the same order as the others.
void SAbstractTextEdit_Style::setAllowMenu(bool value) {
    makePropertyModified("m_AllowMenu", true, true, false);
    stopPropertyEasing("m_AllowMenu", false);
    m_AllowMenu = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

} // namespace Orv
