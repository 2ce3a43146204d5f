/*
 * Defines the check-box style: three SVG icon properties on top of the border style, with defaults
 * taken from the embedded resources when the style is built. The icons are stored as pointers, so
 * copies made by clone or assignment share the same SSvgImage objects. Every plain icon setter
 * invalidates layout as well as paint, unlike most border properties.
 */
#include "orvgui/style/SCheckBox_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SCheckBox_Style, SBorder_Style);
ORV_REFLECT_FIELDS(SCheckBox_Style) {
    ORV_FIELD(m_BackgroundIcon, 4, "visual", "background-icon");
    ORV_FIELD(m_BorderIcon, 4, "visual", "border-icon");
    ORV_FIELD(m_CheckedIcon, 4, "visual", "checked-icon");
}

namespace {

// The embedded icon `member` of the GUI application's resources (else of the instance in use), or null
// while there are none.
SSvgImage* Embedded(SSvgImage* SEmbeddedResources::*member) {
    const SEmbeddedResources* resources = StyleEmbeddedResources();
    // member is a pointer to a member, so one helper serves all three icons by reading that field
    // of the current resources object.
    return resources != nullptr ? resources->*member : nullptr;
}

} // namespace

// The icons are looked up only here; a style built while no resources exist keeps null icons until
// a setter assigns them, and later changes to the resources do not reach existing styles.
SCheckBox_Style::SCheckBox_Style()
    : m_BackgroundIcon(Embedded(&SEmbeddedResources::m_CheckBoxBackgroundIcon)),
      m_BorderIcon(Embedded(&SEmbeddedResources::m_CheckBoxBorderIcon)),
      m_CheckedIcon(Embedded(&SEmbeddedResources::m_CheckBoxForegroundIcon)) {}

SCheckBox_Style::SCheckBox_Style(const SCheckBox_Style& other) = default;

SCheckBox_Style& SCheckBox_Style::operator=(const SCheckBox_Style& other) = default;

SCheckBox_Style::~SCheckBox_Style() = default;

SStyle* SCheckBox_Style::clone() const {
    return new SCheckBox_Style(*this);
}

// Same guard as in the other styles: a source of another class, or this same object, is not
// copied.
void SCheckBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SCheckBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

// The fluent form only records the mark and stores; the owner is not invalidated.
SCheckBox_Style& SCheckBox_Style::BackgroundIcon(SSvgImage* value, bool modified) {
    makePropertyModified("m_BackgroundIcon", modified, false, false);
    m_BackgroundIcon = value;
    return *this;
}

void SCheckBox_Style::setBackgroundIcon(SSvgImage* value) {
    makePropertyModified("m_BackgroundIcon", true, true, false);
    stopPropertyEasing("m_BackgroundIcon", false);
    m_BackgroundIcon = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SCheckBox_Style& SCheckBox_Style::BorderIcon(SSvgImage* value, bool modified) {
    makePropertyModified("m_BorderIcon", modified, false, false);
    m_BorderIcon = value;
    return *this;
}

void SCheckBox_Style::setBorderIcon(SSvgImage* value) {
    makePropertyModified("m_BorderIcon", true, true, false);
    stopPropertyEasing("m_BorderIcon", false);
    m_BorderIcon = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SCheckBox_Style& SCheckBox_Style::CheckedIcon(SSvgImage* value, bool modified) {
    makePropertyModified("m_CheckedIcon", modified, false, false);
    m_CheckedIcon = value;
    return *this;
}

// Like the two icon setters above, swapping the checked icon asks for relayout and repaint.
void SCheckBox_Style::setCheckedIcon(SSvgImage* value) {
    makePropertyModified("m_CheckedIcon", true, true, false);
    stopPropertyEasing("m_CheckedIcon", false);
    m_CheckedIcon = value;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

} // namespace Orv
