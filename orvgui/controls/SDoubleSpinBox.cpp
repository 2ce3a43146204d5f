/*
 * A spin box for double values, whose reflected fields let widget XML set the step, limits and
 * value by name. Construction, setting, stepping and confirming all go through the shared
 * SSpinBoxFlow template, which calls back into updateText to show the result. onConstruct has to
 * copy the decimal count first, because the shared flow writes the text.
 */
#include "orvgui/controls/SDoubleSpinBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SSpinBoxFlow.h"
#include "orvgui/controls/SSpinBoxNumber.h"
#include "orvgui/style/SDoubleSpinBox_Style.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SDoubleSpinBox, SAbstractSpinBox);
// Each reflected name is how XML addresses the field. onXmlConstruct then passes the value through
// setValue, so a value read from XML is clamped and shown.
ORV_REFLECT_FIELDS(SDoubleSpinBox) {
    ORV_FIELD(m_single_step, 0, nullptr, "single-step");
    ORV_FIELD(m_maximum_value, 0, nullptr, "maximum-value");
    ORV_FIELD(m_minimum_value, 0, nullptr, "minimum-value");
    ORV_FIELD(m_value, 0, nullptr, "value");
}

SDoubleSpinBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SDoubleSpinBox_Style());
}

SDoubleSpinBox::SDoubleSpinBox() = default;

SDoubleSpinBox::ConstructArgs SDoubleSpinBox::MakeConstructArgs() {
    return ConstructArgs();
}

SDoubleSpinBox::~SDoubleSpinBox() = default;

SDoubleSpinBox_Style* SDoubleSpinBox::getStyle() const {
    return dynamic_cast<SDoubleSpinBox_Style*>(getStyleRaw());
}

SDoubleSpinBox_Style* SDoubleSpinBox::getState(const U8String& name) {
    return dynamic_cast<SDoubleSpinBox_Style*>(getStateRaw(name));
}

// Any style class other than SDoubleSpinBox_Style trips the assert in debug builds.
SStyle* SDoubleSpinBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SDoubleSpinBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SDoubleSpinBox_Style>(source);
}

SAbstractConstructArgs* SDoubleSpinBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SDoubleSpinBox::onConstruct(SAbstractConstructArgs* args) {
    SAbstractSpinBox::onConstruct(args);
    // Before the shared part, which writes the text.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_decimals = own->m_decimals;
    }
    SSpinBoxFlow<SDoubleSpinBox>::Construct(*this, args);
}

void SDoubleSpinBox::onXmlConstruct() {
    SAbstractSpinBox::onXmlConstruct();
    setValue(m_value);
}

void SDoubleSpinBox::setValue(double value) {
    SSpinBoxFlow<SDoubleSpinBox>::SetValue(*this, value);
}

// The minimum is passed along because it decides whether '-' is accepted. With a minimum of -10
// the field takes '-'; with 0 it refuses it.
bool SDoubleSpinBox::onCharFilter(char16_t unit) {
    return SSpinBoxNumber::AcceptsDoubleChar(unit, m_minimum_value);
}

// The sign picks the direction; the shared flow applies the single step and the clamp.
void SDoubleSpinBox::onValueIncrement() {
    SSpinBoxFlow<SDoubleSpinBox>::Step(*this, +1);
}

void SDoubleSpinBox::onValueDecrement() {
    SSpinBoxFlow<SDoubleSpinBox>::Step(*this, -1);
}

// The silent flag is forwarded unchanged to the shared confirmation.
void SDoubleSpinBox::confirmedValue(bool silent) {
    SSpinBoxFlow<SDoubleSpinBox>::Confirm(*this, silent);
}

// Before the text edit exists, nothing is written. Afterwards the value is written with m_decimals
// digits after the point: with 2 decimals, 1.5 shows with two digits after the point, plus the
// sign and suffix settings.
void SDoubleSpinBox::updateText() {
    if (m_text_edit != nullptr) {
        m_text_edit->setText(SSpinBoxNumber::WriteDouble(m_value, m_decimals, m_show_plus_sign, m_suffix));
    }
}

} // namespace Orv
