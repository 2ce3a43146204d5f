/*
 * Connects the 32-bit integer spin box to the shared value flow. Construction, setValue, stepping
 * and confirmation all go through SSpinBoxFlow<SSpinBox>, which reads and writes this class's
 * members as a friend. The number rules (clamping, reading, writing, the character filter) come
 * from SSpinBoxNumber. updateText is the one place that turns m_value into the field's text.
 */
#include "orvgui/controls/SSpinBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SSpinBoxFlow.h"
#include "orvgui/controls/SSpinBoxNumber.h"
#include "orvgui/style/SSpinBox_Style.h"

#include <cassert>

namespace Orv {

// The reflected fields are set by name from widget XML after construction, and onXmlConstruct then
// clamps the value they give.
ORV_REFLECT_CLASS(SSpinBox, SAbstractSpinBox);
ORV_REFLECT_FIELDS(SSpinBox) {
    ORV_FIELD(m_single_step, 0, nullptr, "single-step");
    ORV_FIELD(m_maximum_value, 0, nullptr, "maximum-value");
    ORV_FIELD(m_minimum_value, 0, nullptr, "minimum-value");
    ORV_FIELD(m_value, 0, nullptr, "value");
}

SSpinBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SSpinBox_Style());
}

SSpinBox::SSpinBox() = default;

SSpinBox::ConstructArgs SSpinBox::MakeConstructArgs() {
    return ConstructArgs();
}

SSpinBox::~SSpinBox() = default;

// dynamic_cast yields null when the stored style is not an SSpinBox_Style.
SSpinBox_Style* SSpinBox::getStyle() const {
    return dynamic_cast<SSpinBox_Style*>(getStyleRaw());
}

SSpinBox_Style* SSpinBox::getState(const U8String& name) {
    return dynamic_cast<SSpinBox_Style*>(getStateRaw(name));
}

// The debug assert accepts a null source or one of this box's own style class.
SStyle* SSpinBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SSpinBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SSpinBox_Style>(source);
}

// The arguments come back already prepared by construct(), holding the member defaults of
// ConstructArgs.
SAbstractConstructArgs* SSpinBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SSpinBox::onConstruct(SAbstractConstructArgs* args) {
    SAbstractSpinBox::onConstruct(args);
    // The flow runs after the abstract box's construction, so it copies its own arguments on top
    // of the base ones.
    SSpinBoxFlow<SSpinBox>::Construct(*this, args);
}

void SSpinBox::onXmlConstruct() {
    SAbstractSpinBox::onXmlConstruct();
    // The XML value is clamped against the XML limits: with value 150 and maximum 100, the box
    // holds and shows 100.
    setValue(m_value);
}

void SSpinBox::setValue(int32_t value) {
    SSpinBoxFlow<SSpinBox>::SetValue(*this, value);
}

bool SSpinBox::onCharFilter(char16_t unit) {
    // With minimum 0 a typed '-' is refused; with minimum -10 it is taken.
    return SSpinBoxNumber::AcceptsIntChar(unit, m_minimum_value);
}

void SSpinBox::onValueIncrement() {
    SSpinBoxFlow<SSpinBox>::Step(*this, +1);
}

void SSpinBox::onValueDecrement() {
    SSpinBoxFlow<SSpinBox>::Step(*this, -1);
}

// Step passes true here, so typed text is taken over without a delegate call before the step's own
// report.
void SSpinBox::confirmedValue(bool silent) {
    SSpinBoxFlow<SSpinBox>::Confirm(*this, silent);
}

void SSpinBox::updateText() {
    // With no text field the value is still stored; nothing is written. Value 5 with the plus sign
    // and suffix " px" gives "+5 px".
    if (m_text_edit != nullptr) {
        m_text_edit->setText(SSpinBoxNumber::WriteInt(m_value, m_show_plus_sign, m_suffix));
    }
}

} // namespace Orv
