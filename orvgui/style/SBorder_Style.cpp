/*
 * Implements the border style: it registers each property for reflection with its style-sheet
 * names, sets the defaults, and gives each property a fluent setter and a plain setter. The fluent
 * setters only record the mark and store, which is what the derived button and check-box styles
 * use to change defaults inside their constructors. The plain setters also stop the property's
 * transition before storing, then invalidate the owner for repaint, or for relayout too. clone and
 * assignment route the polymorphic SStyle copy through the defaulted copy operations.
 */
#include "orvgui/style/SBorder_Style.h"

#include "orvapp/image/SImage.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SBorder_Style, SControlWidget_Style);
// One name string may hold several comma-separated names for the same field, e.g.
// "background-color" and its alias "bk-color"; m_BackgroundImageTint is registered with a null
// name list.
ORV_REFLECT_FIELDS(SBorder_Style) {
    ORV_FIELD(m_Border, 0, "visual", "border");
    ORV_FIELD(m_BorderRadius, 0, "visual", "border-radius");
    ORV_FIELD(m_BorderColor, 0, "visual", "border-color");
    ORV_FIELD(m_BackgroundColor, 0, "visual", "background-color,bk-color");
    ORV_FIELD(m_BackgroundImage, 4, "visual", "background-image,bk-image");
    ORV_FIELD(m_BackgroundSize, 0, "visual", "background-size,bk-size");
    ORV_FIELD(m_BackgroundHAlign, 0, "visual", "background-horizontal-align,bk-h-align");
    ORV_FIELD(m_BackgroundVAlign, 0, "visual", "background-vertical-align,bk-v-align");
    ORV_FIELD(m_BackgroundRepeat, 0, "visual", "background-repeat,bk-repeat");
    ORV_FIELD(m_BackgroundImageTint, 0, "visual", nullptr);
    ORV_FIELD(m_PaddingSize, 0, "visual", "padding-size");
}

// Defaults: a border of SRectF(1.0f), square corners, both colours from the colour chart, no
// image, the untinted background sized Auto on both axes, aligned left and top and repeated, and
// the BorderBox padding mode.
SBorder_Style::SBorder_Style()
    : m_Border(SRectF(1.0f)), m_BorderRadius(SRectCornerF(0.0f)), m_BorderColor(ChartRef(&SColorChart::m_BorderBorder)),
      m_BackgroundColor(ChartRef(&SColorChart::m_BorderBackground)), m_BackgroundImage(nullptr),
      m_BackgroundImageTint(false), m_BackgroundSize(SBackgroundSize()), m_BackgroundHAlign(EHAlign::Left),
      m_BackgroundVAlign(EVAlign::Top), m_BackgroundRepeat(EBackgroundRepeat::Repeat),
      m_PaddingSize(EPaddingSize::BorderBox) {}

SBorder_Style::SBorder_Style(const SBorder_Style& other) = default;

SBorder_Style& SBorder_Style::operator=(const SBorder_Style& other) = default;

SBorder_Style::~SBorder_Style() = default;

// Returns a new heap copy made by the copy constructor, so the dynamic type is kept when called
// through SStyle.
SStyle* SBorder_Style::clone() const {
    return new SBorder_Style(*this);
}

// The cast fails for a source of another class; the assert catches that in debug builds, and the
// check below keeps release builds from copying it. Self-assignment is skipped as well.
void SBorder_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SBorder_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

SBorder_Style& SBorder_Style::Border(SRectF value, bool modified) {
    // The string is the same member name that ORV_FIELD registered above; each setter must pass
    // its own field's name.
    makePropertyModified("m_Border", modified, false, false);
    m_Border = value;
    return *this;
}

void SBorder_Style::setBorder(SRectF value) {
    makePropertyModified("m_Border", true, true, false);
    // Stopped before the store, so the value just written is the one left in the member.
    stopPropertyEasing("m_Border", false);
    m_Border = value;
    // Border width changes the box geometry, so layout is invalidated as well as paint; of the
    // other plain setters only setPaddingSize does the same.
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SBorder_Style& SBorder_Style::BorderRadius(SRectCornerF value, bool modified) {
    makePropertyModified("m_BorderRadius", modified, false, false);
    m_BorderRadius = value;
    return *this;
}

void SBorder_Style::setBorderRadius(SRectCornerF value) {
    makePropertyModified("m_BorderRadius", true, true, false);
    stopPropertyEasing("m_BorderRadius", false);
    m_BorderRadius = value;
    invalidate(EInvalidFlag::Paint);
}

SBorder_Style& SBorder_Style::BorderColor(SColorF value, bool modified) {
    makePropertyModified("m_BorderColor", modified, false, false);
    m_BorderColor = value;
    return *this;
}

void SBorder_Style::setBorderColor(SColorF value) {
    makePropertyModified("m_BorderColor", true, true, false);
    stopPropertyEasing("m_BorderColor", false);
    m_BorderColor = value;
    invalidate(EInvalidFlag::Paint);
}

SBorder_Style& SBorder_Style::BackgroundColor(SColorF value, bool modified) {
    makePropertyModified("m_BackgroundColor", modified, false, false);
    m_BackgroundColor = value;
    return *this;
}

void SBorder_Style::setBackgroundColor(SColorF value) {
    makePropertyModified("m_BackgroundColor", true, true, false);
    stopPropertyEasing("m_BackgroundColor", false);
    m_BackgroundColor = value;
    invalidate(EInvalidFlag::Paint);
}

// Stores the pointer only; the image object itself is not copied, and nullptr, the default, is
// accepted.
SBorder_Style& SBorder_Style::BackgroundImage(SImage* value, bool modified) {
    makePropertyModified("m_BackgroundImage", modified, false, false);
    m_BackgroundImage = value;
    return *this;
}

void SBorder_Style::setBackgroundImage(SImage* value) {
    makePropertyModified("m_BackgroundImage", true, true, false);
    stopPropertyEasing("m_BackgroundImage", false);
    m_BackgroundImage = value;
    invalidate(EInvalidFlag::Paint);
}

SBorder_Style& SBorder_Style::BackgroundSize(SBackgroundSize value, bool modified) {
    makePropertyModified("m_BackgroundSize", modified, false, false);
    m_BackgroundSize = value;
    return *this;
}

// Both axes are replaced at once, since SBackgroundSize is copied whole.
void SBorder_Style::setBackgroundSize(SBackgroundSize value) {
    makePropertyModified("m_BackgroundSize", true, true, false);
    stopPropertyEasing("m_BackgroundSize", false);
    m_BackgroundSize = value;
    invalidate(EInvalidFlag::Paint);
}

SBorder_Style& SBorder_Style::BackgroundHAlign(EHAlign value, bool modified) {
    makePropertyModified("m_BackgroundHAlign", modified, false, false);
    m_BackgroundHAlign = value;
    return *this;
}

void SBorder_Style::setBackgroundHAlign(EHAlign value) {
    makePropertyModified("m_BackgroundHAlign", true, true, false);
    stopPropertyEasing("m_BackgroundHAlign", false);
    m_BackgroundHAlign = value;
    invalidate(EInvalidFlag::Paint);
}

SBorder_Style& SBorder_Style::BackgroundVAlign(EVAlign value, bool modified) {
    makePropertyModified("m_BackgroundVAlign", modified, false, false);
    m_BackgroundVAlign = value;
    return *this;
}

void SBorder_Style::setBackgroundVAlign(EVAlign value) {
    makePropertyModified("m_BackgroundVAlign", true, true, false);
    stopPropertyEasing("m_BackgroundVAlign", false);
    m_BackgroundVAlign = value;
    invalidate(EInvalidFlag::Paint);
}

SBorder_Style& SBorder_Style::BackgroundRepeat(EBackgroundRepeat value, bool modified) {
    makePropertyModified("m_BackgroundRepeat", modified, false, false);
    m_BackgroundRepeat = value;
    return *this;
}

void SBorder_Style::setBackgroundRepeat(EBackgroundRepeat value) {
    makePropertyModified("m_BackgroundRepeat", true, true, false);
    stopPropertyEasing("m_BackgroundRepeat", false);
    m_BackgroundRepeat = value;
    invalidate(EInvalidFlag::Paint);
}

SBorder_Style& SBorder_Style::BackgroundImageTint(bool value, bool modified) {
    makePropertyModified("m_BackgroundImageTint", modified, false, false);
    m_BackgroundImageTint = value;
    return *this;
}

// Tint only affects drawing, so a repaint is enough.
void SBorder_Style::setBackgroundImageTint(bool value) {
    makePropertyModified("m_BackgroundImageTint", true, true, false);
    stopPropertyEasing("m_BackgroundImageTint", false);
    m_BackgroundImageTint = value;
    invalidate(EInvalidFlag::Paint);
}

SBorder_Style& SBorder_Style::PaddingSize(EPaddingSize value, bool modified) {
    makePropertyModified("m_PaddingSize", modified, false, false);
    m_PaddingSize = value;
    return *this;
}

void SBorder_Style::setPaddingSize(EPaddingSize value) {
    makePropertyModified("m_PaddingSize", true, true, false);
    stopPropertyEasing("m_PaddingSize", false);
    m_PaddingSize = value;
    // Layout is invalidated too, as in setBorder, since the padding mode feeds into layout.
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

} // namespace Orv
