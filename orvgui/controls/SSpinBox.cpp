#include "orvgui/controls/SSpinBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/SSpinBoxNumber.h"
#include "orvgui/style/SSpinBox_Style.h"

#include <cassert>

namespace Orv {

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

SSpinBox_Style* SSpinBox::getStyle() const {
    return dynamic_cast<SSpinBox_Style*>(getStyleRaw());
}

SSpinBox_Style* SSpinBox::getState(const U8String& name) {
    return dynamic_cast<SSpinBox_Style*>(getStateRaw(name));
}

SStyle* SSpinBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SSpinBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SSpinBox_Style>(source);
}

SAbstractConstructArgs* SSpinBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SSpinBox::onConstruct(SAbstractConstructArgs* args) {
    SAbstractSpinBox::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        if (own->m_value_changed.isBound()) {
            m_value_changed = own->m_value_changed;
        }
        m_single_step = own->m_single_step;
        m_maximum_value = own->m_maximum_value;
        m_minimum_value = own->m_minimum_value;
        m_value = SSpinBoxNumber::Clamp(own->m_value, m_minimum_value, m_maximum_value);
    }
    updateText();
}

void SSpinBox::onXmlConstruct() {
    SAbstractSpinBox::onXmlConstruct();
    m_value = SSpinBoxNumber::Clamp(m_value, m_minimum_value, m_maximum_value);
    updateText();
}

void SSpinBox::setValue(int32_t value) {
    m_value = SSpinBoxNumber::Clamp(value, m_minimum_value, m_maximum_value);
    updateText();
}

void SSpinBox::onLostDescendantFocus() {
    SAbstractSpinBox::onLostDescendantFocus();
    confirmedValue(false);
}

bool SSpinBox::onCharFilter(char16_t unit) {
    return SSpinBoxNumber::AcceptsIntChar(unit, m_minimum_value);
}

void SSpinBox::onValueIncrement() {
    step(+1);
}

void SSpinBox::onValueDecrement() {
    step(-1);
}

void SSpinBox::step(int direction) {
    confirmedValue(true);
    m_value = SSpinBoxNumber::Step(m_value, m_single_step, direction, m_minimum_value, m_maximum_value);
    notify();
    updateText();
}

void SSpinBox::confirmedValue(bool silent) {
    if (m_text_edit == nullptr) {
        return;
    }
    m_text_edit->resetScroll();
    const U8String text = m_text_edit->getText();
    // Read with range checks, then clamped: a number longer than 32 bits lands on a limit.
    if (const std::optional<int64_t> read = SSpinBoxNumber::ReadInt(text.data())) {
        m_value = SSpinBoxNumber::Clamp(*read, m_minimum_value, m_maximum_value);
        if (!silent) {
            notify();
        }
    }
    // An empty or unreadable entry shows the value again.
    updateText();
}

void SSpinBox::notify() {
    if (m_value_changed.isBound()) {
        // A copy: the delegate may replace itself while it runs.
        const ValueChangedDelegate changed = m_value_changed;
        changed(m_value);
    }
}

SEventReply SSpinBox::onKeyDown(const SKeyboardEvent&) {
    return {};
}

void SSpinBox::updateText() {
    if (m_text_edit != nullptr) {
        m_text_edit->setText(SSpinBoxNumber::WriteInt(m_value, m_show_plus_sign, m_suffix));
    }
}

} // namespace Orv
