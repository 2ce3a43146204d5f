/*
 * Keeps a label's text appearance as reflected fields: font size, colour, shadow colour and
 * offset, wrapping, overflow and both alignments. The constructor fills in defaults, and the text
 * colour is a chart reference rather than a fixed value. Every plain setter here asks the owner
 * for both layout and paint, whichever property it changes. Cloning and assignment copy the whole
 * style, marks included.
 */
#include "orvgui/style/SLabel_Style.h"

#include "orvapp/text/SFontCollection.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SLabel_Style, SWidget_Style);
ORV_REFLECT_FIELDS(SLabel_Style) {
    ORV_FIELD(m_FontSize, 0, "visual", "font-size");
    ORV_FIELD(m_Color, 0, "visual", "color");
    ORV_FIELD(m_Shadow, 0, "visual", "shadow");
    ORV_FIELD(m_ShadowOffset, 0, "visual", "shadow-offset");
    ORV_FIELD(m_AutoWarp, 0, "visual", "auto-warp");
    ORV_FIELD(m_TextOverflow, 0, "visual", "text-overflow");
    ORV_FIELD(m_TextHAlign, 0, "", "text-align,text-h-align");
    ORV_FIELD(m_TextVAlign, 0, "", "text-vertical-align,text-v-align");
}

// The colour holds a reference to the chart's Text entry, so changing that entry recolours labels
// left at the default. The font size is read from the font collection each time a style is
// constructed. The shadow starts transparent with offset (1, 1).
SLabel_Style::SLabel_Style()
    : m_AutoWarp(false), m_FontSize(SFontCollection::GetDefautFontSize()), m_Color(ChartRef(&SColorChart::m_Text)),
      m_Shadow(SColorF::Transparent), m_ShadowOffset(SVec2(1.0f, 1.0f)), m_TextOverflow(ETextOverflow::Clip),
      m_TextHAlign(ETextHAlign::Left), m_TextVAlign(ETextVAlign::Top) {}

SLabel_Style::SLabel_Style(const SLabel_Style& other) = default;

SLabel_Style& SLabel_Style::operator=(const SLabel_Style& other) = default;

SLabel_Style::~SLabel_Style() = default;

SStyle* SLabel_Style::clone() const {
    return new SLabel_Style(*this);
}

void SLabel_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SLabel_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

// The size is a uint16_t, so a caller's int beyond 65535 wraps on conversion, e.g. 65536 becomes
// 0.
SLabel_Style& SLabel_Style::FontSize(uint16_t value, bool modified) {
    makePropertyModified("m_FontSize", modified, false, false);
    m_FontSize = value;
    return *this;
}

// Raises layout and paint together, as every plain setter in this class does.
void SLabel_Style::setFontSize(uint16_t value) {
    makePropertyModified("m_FontSize", true, true, false);
    stopPropertyEasing("m_FontSize", false);
    m_FontSize = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SLabel_Style& SLabel_Style::Color(SColorF value, bool modified) {
    makePropertyModified("m_Color", modified, false, false);
    m_Color = value;
    return *this;
}

// Accepts a plain colour or a chart reference; a plain colour here stops the label following the
// chart's Text entry.
void SLabel_Style::setColor(SColorF value) {
    makePropertyModified("m_Color", true, true, false);
    stopPropertyEasing("m_Color", false);
    m_Color = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SLabel_Style& SLabel_Style::Shadow(SColorF value, bool modified) {
    makePropertyModified("m_Shadow", modified, false, false);
    m_Shadow = value;
    return *this;
}

// Shadow colour and offset are separate properties, each with its own mark and transition.
void SLabel_Style::setShadow(SColorF value) {
    makePropertyModified("m_Shadow", true, true, false);
    stopPropertyEasing("m_Shadow", false);
    m_Shadow = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SLabel_Style& SLabel_Style::ShadowOffset(SVec2 value, bool modified) {
    makePropertyModified("m_ShadowOffset", modified, false, false);
    m_ShadowOffset = value;
    return *this;
}

void SLabel_Style::setShadowOffset(SVec2 value) {
    makePropertyModified("m_ShadowOffset", true, true, false);
    stopPropertyEasing("m_ShadowOffset", false);
    m_ShadowOffset = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SLabel_Style& SLabel_Style::AutoWarp(bool value, bool modified) {
    makePropertyModified("m_AutoWarp", modified, false, false);
    m_AutoWarp = value;
    return *this;
}

void SLabel_Style::setAutoWarp(bool value) {
    makePropertyModified("m_AutoWarp", true, true, false);
    stopPropertyEasing("m_AutoWarp", false);
    m_AutoWarp = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SLabel_Style& SLabel_Style::TextOverflow(ETextOverflow value, bool modified) {
    makePropertyModified("m_TextOverflow", modified, false, false);
    m_TextOverflow = value;
    return *this;
}

// Overflow handling, Clip by default; changing it also asks for a new layout.
void SLabel_Style::setTextOverflow(ETextOverflow value) {
    makePropertyModified("m_TextOverflow", true, true, false);
    stopPropertyEasing("m_TextOverflow", false);
    m_TextOverflow = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SLabel_Style& SLabel_Style::TextHAlign(ETextHAlign value, bool modified) {
    makePropertyModified("m_TextHAlign", modified, false, false);
    m_TextHAlign = value;
    return *this;
}

void SLabel_Style::setTextHAlign(ETextHAlign value) {
    makePropertyModified("m_TextHAlign", true, true, false);
    stopPropertyEasing("m_TextHAlign", false);
    m_TextHAlign = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SLabel_Style& SLabel_Style::TextVAlign(ETextVAlign value, bool modified) {
    makePropertyModified("m_TextVAlign", modified, false, false);
    m_TextVAlign = value;
    return *this;
}

// Vertical alignment, Top by default; like the horizontal one, it asks for a new layout as well as
// a repaint.
void SLabel_Style::setTextVAlign(ETextVAlign value) {
    makePropertyModified("m_TextVAlign", true, true, false);
    stopPropertyEasing("m_TextVAlign", false);
    m_TextVAlign = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

} // namespace Orv
