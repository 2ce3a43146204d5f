/*
 * Implements the radio box style. The constructor replaces the three inherited check box images
 * with the embedded radio icons. Cloning and same-class assignment complete it, and no fields of
 * its own are reflected.
 */
#include "orvgui/style/SRadioBox_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SRadioBox_Style, SCheckBox_Style);
ORV_REFLECT_FIELDS(SRadioBox_Style) {}

SRadioBox_Style::SRadioBox_Style() {
    // Changed defaults of inherited properties, marked as a fluent setter marks them.
    const SEmbeddedResources* resources = StyleEmbeddedResources();
    // When StyleEmbeddedResources returns null, all three images are set to null rather than kept
    // from SCheckBox_Style. A radio box style therefore never starts with check box images.
    if (resources != nullptr) {
        BackgroundIcon(resources->m_RadioBoxIcon, false);
        BorderIcon(resources->m_RadioBoxBorderIcon, false);
        CheckedIcon(resources->m_RadioBoxCheckedIcon, false);
    } else {
        BackgroundIcon(nullptr, false);
        BorderIcon(nullptr, false);
        CheckedIcon(nullptr, false);
    }
}

SRadioBox_Style::SRadioBox_Style(const SRadioBox_Style& other) = default;

SRadioBox_Style& SRadioBox_Style::operator=(const SRadioBox_Style& other) = default;

SRadioBox_Style::~SRadioBox_Style() = default;

SStyle* SRadioBox_Style::clone() const {
    return new SRadioBox_Style(*this);
}

void SRadioBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SRadioBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
