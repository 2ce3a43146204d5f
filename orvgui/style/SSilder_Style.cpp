/*
 * Holds the slider's handle and track properties, registers each under a style-sheet name, and
 * gives every property two ways to write it. The fluent form records a mark with the caller's
 * modified flag and stores the value without touching the owner, which suits construction and
 * style-sheet loading. The plain form pins the mark, stops the owner's easing of that property,
 * stores the value and asks the owner to redo layout and paint. Getters in the header read the
 * fields directly; clone and assignment copy the whole style, marks included.
 */
#include "orvgui/style/SSilder_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SSilder_Style, SControlWidget_Style);
// Each field is registered under the group "visual" with a hyphenated style name. The field names
// here are also the keys the setters below pass to makePropertyModified and stopPropertyEasing, so
// a renamed field must be renamed in both places.
ORV_REFLECT_FIELDS(SSilder_Style) {
    ORV_FIELD(m_HandleSize, 0, "visual", "handle-size");
    ORV_FIELD(m_HandleBorder, 0, "visual", "handle-border");
    ORV_FIELD(m_HandleBorderRadius, 0, "visual", "handle-border-radius");
    ORV_FIELD(m_HandleColor, 0, "visual", "handle-color");
    ORV_FIELD(m_HandleHoverColor, 0, "visual", "handle-hover-color");
    ORV_FIELD(m_HandleBorderColor, 0, "visual", "handle-border-color");
    ORV_FIELD(m_HandleBorderHoverColor, 0, "visual", "handle-border-hover-color");
    ORV_FIELD(m_LineRadius, 0, "visual", "line-radius");
    ORV_FIELD(m_LineHeight, 0, "visual", "line-height");
    ORV_FIELD(m_LineColor, 0, "visual", "line-color");
    ORV_FIELD(m_LineFillColor, 0, "visual", "line-fill-color");
}

// Defaults are a 13-by-13 handle, a 1-unit handle border on every side, 1024-unit corner radii on
// handle and track, a 4-unit track, and colours from the colour chart. As member initialisers,
// they record no mark for these fields.
SSilder_Style::SSilder_Style()
    : m_HandleSize(SVec2(13.0f, 13.0f)), m_HandleBorder(SRectF(1.0f)), m_HandleBorderRadius(SRectCornerF(1024.0f)),
      m_HandleColor(ChartRef(&SColorChart::m_SilderHandle)),
      m_HandleHoverColor(ChartRef(&SColorChart::m_SilderHoverHandle)),
      m_HandleBorderColor(ChartRef(&SColorChart::m_SilderHandleBorder)),
      m_HandleBorderHoverColor(ChartRef(&SColorChart::m_SilderHoverHandleBorder)), m_LineRadius(SRectCornerF(1024.0f)),
      m_LineHeight(4.0f), m_LineColor(ChartRef(&SColorChart::m_SilderLine)),
      m_LineFillColor(ChartRef(&SColorChart::m_SilderLineFill)) {}

SSilder_Style::SSilder_Style(const SSilder_Style& other) = default;

SSilder_Style& SSilder_Style::operator=(const SSilder_Style& other) = default;

SSilder_Style::~SSilder_Style() = default;

SStyle* SSilder_Style::clone() const {
    return new SSilder_Style(*this);
}

// SStyle::applyStateStyleFull calls this and saves and restores the owner, marks and transitions
// around it. A source of another class trips the assertion, or is skipped when assertions are off.
void SSilder_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SSilder_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

SSilder_Style& SSilder_Style::HandleSize(SVec2 value, bool modified) {
    // resolve is false, so the mark is stored under the exact key "m_HandleSize". pinned false
    // cannot undo an existing pin, since flags are only OR-ed in. Nothing is invalidated here, so
    // the owner is not told of the change.
    makePropertyModified("m_HandleSize", modified, false, false);
    m_HandleSize = value;
    return *this;
}

void SSilder_Style::setHandleSize(SVec2 value) {
    // Sets both modified and pinned, and also raises the style's has-pinned flag. Later state
    // switches then clone the style to carry this value over them.
    makePropertyModified("m_HandleSize", true, true, false);
    // Ending the running transition first means the value stored next is the one left in place.
    stopPropertyEasing("m_HandleSize", false);
    m_HandleSize = value;
    // Every plain setter in this class asks for both Layout and Paint, the colour setters
    // included.
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::HandleBorder(SRectF value, bool modified) {
    makePropertyModified("m_HandleBorder", modified, false, false);
    m_HandleBorder = value;
    return *this;
}

void SSilder_Style::setHandleBorder(SRectF value) {
    makePropertyModified("m_HandleBorder", true, true, false);
    stopPropertyEasing("m_HandleBorder", false);
    m_HandleBorder = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::HandleBorderRadius(SRectCornerF value, bool modified) {
    makePropertyModified("m_HandleBorderRadius", modified, false, false);
    m_HandleBorderRadius = value;
    return *this;
}

void SSilder_Style::setHandleBorderRadius(SRectCornerF value) {
    makePropertyModified("m_HandleBorderRadius", true, true, false);
    stopPropertyEasing("m_HandleBorderRadius", false);
    m_HandleBorderRadius = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::HandleColor(SColorF value, bool modified) {
    makePropertyModified("m_HandleColor", modified, false, false);
    m_HandleColor = value;
    return *this;
}

void SSilder_Style::setHandleColor(SColorF value) {
    // Same order as setHandleSize: pin, stop easing, store, then invalidate.
    makePropertyModified("m_HandleColor", true, true, false);
    stopPropertyEasing("m_HandleColor", false);
    m_HandleColor = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::HandleHoverColor(SColorF value, bool modified) {
    makePropertyModified("m_HandleHoverColor", modified, false, false);
    m_HandleHoverColor = value;
    return *this;
}

void SSilder_Style::setHandleHoverColor(SColorF value) {
    makePropertyModified("m_HandleHoverColor", true, true, false);
    stopPropertyEasing("m_HandleHoverColor", false);
    m_HandleHoverColor = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::HandleBorderColor(SColorF value, bool modified) {
    makePropertyModified("m_HandleBorderColor", modified, false, false);
    m_HandleBorderColor = value;
    return *this;
}

void SSilder_Style::setHandleBorderColor(SColorF value) {
    makePropertyModified("m_HandleBorderColor", true, true, false);
    stopPropertyEasing("m_HandleBorderColor", false);
    m_HandleBorderColor = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::HandleBorderHoverColor(SColorF value, bool modified) {
    makePropertyModified("m_HandleBorderHoverColor", modified, false, false);
    m_HandleBorderHoverColor = value;
    return *this;
}

void SSilder_Style::setHandleBorderHoverColor(SColorF value) {
    makePropertyModified("m_HandleBorderHoverColor", true, true, false);
    stopPropertyEasing("m_HandleBorderHoverColor", false);
    m_HandleBorderHoverColor = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::LineRadius(SRectCornerF value, bool modified) {
    makePropertyModified("m_LineRadius", modified, false, false);
    m_LineRadius = value;
    return *this;
}

void SSilder_Style::setLineRadius(SRectCornerF value) {
    makePropertyModified("m_LineRadius", true, true, false);
    stopPropertyEasing("m_LineRadius", false);
    m_LineRadius = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::LineHeight(float value, bool modified) {
    makePropertyModified("m_LineHeight", modified, false, false);
    m_LineHeight = value;
    return *this;
}

// The float is stored as given, with no range check, so zero or negative heights are kept.
void SSilder_Style::setLineHeight(float value) {
    makePropertyModified("m_LineHeight", true, true, false);
    stopPropertyEasing("m_LineHeight", false);
    m_LineHeight = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::LineColor(SColorF value, bool modified) {
    makePropertyModified("m_LineColor", modified, false, false);
    m_LineColor = value;
    return *this;
}

void SSilder_Style::setLineColor(SColorF value) {
    makePropertyModified("m_LineColor", true, true, false);
    stopPropertyEasing("m_LineColor", false);
    m_LineColor = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SSilder_Style& SSilder_Style::LineFillColor(SColorF value, bool modified) {
    makePropertyModified("m_LineFillColor", modified, false, false);
    m_LineFillColor = value;
    return *this;
}

void SSilder_Style::setLineFillColor(SColorF value) {
    makePropertyModified("m_LineFillColor", true, true, false);
    stopPropertyEasing("m_LineFillColor", false);
    m_LineFillColor = value;
    // Layout is requested for a colour change here too, as in the other plain setters.
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

} // namespace Orv
