#include "app/propertyeditor/IntValueItem.h"

#include "app/propertyeditor/IntegerStorage.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SSpinBoxNumber.h"
#include "orvgui/style/SSpinBox_Style.h"

#include <algorithm>

namespace Qvk {

using Orv::ControlParts::Make;

IntValueItem::~IntValueItem() = default;

void IntValueItem::build() {
    const IntegerStorage::Kind kind = IntegerStorage::KindOf(field()->type());
    const IntegerStorage::Range type = IntegerStorage::TypeRange(kind);
    // The metadata may narrow the range, never widen it past what the field holds.
    const char* minimumText = metadata("minimum-value");
    const char* maximumText = metadata("maximum-value");
    int64_t minimum = minimumText != nullptr ? Orv::U8String(minimumText).toInt32() : type.minimum;
    int64_t maximum = maximumText != nullptr ? Orv::U8String(maximumText).toInt32() : type.maximum;
    minimum = IntegerStorage::ClampToInt32(std::clamp(minimum, type.minimum, type.maximum));
    maximum = IntegerStorage::ClampToInt32(std::clamp(maximum, type.minimum, type.maximum));
    maximum = std::max(minimum, maximum);

    Orv::SSpinBox::ConstructArgs args = Orv::SSpinBox::MakeConstructArgs();
    args.m_minimum_value = static_cast<int32_t>(minimum);
    args.m_maximum_value = static_cast<int32_t>(maximum);
    args.m_value = static_cast<int32_t>(minimum);
    args.ValueChanged([self = ref<IntValueItem>()](int32_t value) {
        if (IntValueItem* item = self.get()) {
            item->onValueChanged(value);
        }
    });
    m_spin_box = Make<Orv::SSpinBox>(args);
    addToValueBox(m_spin_box);
}

void IntValueItem::onValueChanged(int32_t value) {
    // An entry the range changed is said, also when the field keeps its value.
    if (const int held = m_spin_box->getEntryHeld(); held != 0) {
        reportHeld(held > 0, m_spin_box->getTextEdit()->getText());
    }
    // The box confirms on every focus change and steps at its limits without a change: only a new number is
    // an edit, so a value shown limited stays in the field until the user changes it.
    if (value == m_displayed) {
        return;
    }
    m_displayed = value;
    IntegerStorage::Write(address(), IntegerStorage::KindOf(field()->type()), value);
    notify();
}

void IntValueItem::refresh(float) {
    const int64_t stored = IntegerStorage::Read(address(), IntegerStorage::KindOf(field()->type()));
    // The box may show an entry that the host changed after the edit: it must read what is stored.
    const int32_t shown =
        Orv::SSpinBoxNumber::Clamp(stored, m_spin_box->getMinimumValue(), m_spin_box->getMaximumValue());
    if (m_shown == stored && m_spin_box->getValue() == shown) {
        return;
    }
    m_shown = stored;
    m_spin_box->setValue(IntegerStorage::ClampToInt32(stored));
    m_displayed = m_spin_box->getValue();
}

} // namespace Qvk
