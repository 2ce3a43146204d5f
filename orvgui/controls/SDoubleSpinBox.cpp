#include "orvgui/controls/SDoubleSpinBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SSpinBoxNumber.h"
#include "orvgui/style/SDoubleSpinBox_Style.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SDoubleSpinBox, SAbstractSpinBox);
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
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        if (own->m_value_changed.isBound()) {
            m_value_changed = own->m_value_changed;
        }
        m_single_step = own->m_single_step;
        m_maximum_value = own->m_maximum_value;
        m_minimum_value = own->m_minimum_value;
        m_decimals = own->m_decimals;
        m_value = SSpinBoxNumber::Clamp(own->m_value, m_minimum_value, m_maximum_value);
    }
    updateText();
}

void SDoubleSpinBox::onXmlConstruct() {
    SAbstractSpinBox::onXmlConstruct();
    m_value = SSpinBoxNumber::Clamp(m_value, m_minimum_value, m_maximum_value);
    updateText();
}

void SDoubleSpinBox::setValue(double value) {
    m_value = SSpinBoxNumber::Clamp(value, m_minimum_value, m_maximum_value);
    updateText();
}

void SDoubleSpinBox::onLostDescendantFocus() {
    SAbstractSpinBox::onLostDescendantFocus();
    confirmedValue(false);
}

bool SDoubleSpinBox::onCharFilter(char16_t unit) {
    return SSpinBoxNumber::AcceptsDoubleChar(unit, m_minimum_value);
}

void SDoubleSpinBox::onValueIncrement() {
    step(+1);
}

void SDoubleSpinBox::onValueDecrement() {
    step(-1);
}

void SDoubleSpinBox::step(int direction) {
    confirmedValue(true);
    m_value = SSpinBoxNumber::Step(m_value, m_single_step, direction, m_minimum_value, m_maximum_value);
    notify();
    updateText();
}

void SDoubleSpinBox::confirmedValue(bool silent) {
    if (m_text_edit == nullptr) {
        return;
    }
    m_text_edit->resetScroll();
    const U8String text = m_text_edit->getText();
    // Out-of-range magnitudes read as infinities, which the clamp turns into a limit.
    if (const std::optional<double> read = SSpinBoxNumber::ReadDouble(text.data())) {
        m_value = SSpinBoxNumber::Clamp(*read, m_minimum_value, m_maximum_value);
        if (!silent) {
            notify();
        }
    }
    // An empty or unreadable entry shows the value again.
    updateText();
}

void SDoubleSpinBox::notify() {
    if (m_value_changed.isBound()) {
        // A copy: the delegate may replace itself while it runs.
        const ValueChangedDelegate changed = m_value_changed;
        changed(m_value);
    }
}

SEventReply SDoubleSpinBox::onKeyDown(const SKeyboardEvent&) {
    return {};
}

void SDoubleSpinBox::updateText() {
    if (m_text_edit != nullptr) {
        m_text_edit->setText(SSpinBoxNumber::WriteDouble(m_value, m_decimals, m_show_plus_sign, m_suffix));
    }
}

} // namespace Orv
