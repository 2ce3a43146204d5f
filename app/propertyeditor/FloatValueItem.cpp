/*
 * Shows a float field as a double spin box. build takes its limits, step and suffix from metadata,
 * and the value-changed callback narrows the box's double to float and writes it only when it
 * differs. refresh pushes the stored float back into the box when either the field or the box's
 * display has drifted.
 */
#include "app/propertyeditor/FloatValueItem.h"

#include "orvcore/string/U8String.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SSpinBoxNumber.h"
#include "orvgui/style/SDoubleSpinBox_Style.h"

#include <cstring>

namespace Qvk {

using Orv::ControlParts::Make;

namespace {

constexpr double DefaultLimit = 524288.0;

// Missing metadata yields the fallback; present text is read with toFloat and widened to double.
double Limit(const char* text, double fallback) {
    return text != nullptr ? static_cast<double>(Orv::U8String(text).toFloat()) : fallback;
}

} // namespace

FloatValueItem::~FloatValueItem() = default;

void FloatValueItem::build() {
    Orv::SDoubleSpinBox::ConstructArgs args = Orv::SDoubleSpinBox::MakeConstructArgs();
    args.m_minimum_value = Limit(metadata("minimum-value"), -DefaultLimit);
    args.m_maximum_value = Limit(metadata("maximum-value"), DefaultLimit);
    args.m_single_step = 0.1f;
    if (const char* suffix = metadata("suffix")) {
        args.m_suffix = Orv::U8String(suffix);
    }
    args.ValueChanged([self = ref<FloatValueItem>()](double value) {
        FloatValueItem* item = self.get();
        if (item == nullptr) {
            return;
        }
        // An entry the range changed is said, also when the field keeps its value.
        if (const int held = item->m_spin_box->getEntryHeld(); held != 0) {
            item->reportHeld(held > 0, item->m_spin_box->getTextEdit()->getText());
        }
        // Comparing after narrowing to float avoids a notify when the box's double rounds to the
        // value already stored.
        const auto stored = static_cast<float>(value);
        float current = 0.0f;
        std::memcpy(&current, item->address(), sizeof(current));
        if (current == stored) {
            return;
        }
        std::memcpy(item->address(), &stored, sizeof(stored));
        item->notify();
    });
    m_spin_box = Make<Orv::SDoubleSpinBox>(args);
    addToValueBox(m_spin_box);
}

void FloatValueItem::refresh(float) {
    float stored = 0.0f;
    std::memcpy(&stored, address(), sizeof(stored));
    // The box may show an entry that the host changed after the edit: it must read what is stored.
    const double shown = Orv::SSpinBoxNumber::Clamp(static_cast<double>(stored), m_spin_box->getMinimumValue(),
                                                    m_spin_box->getMaximumValue());
    // For example, with a maximum of 524288 and a stored 600000, shown is 524288, so a box already
    // showing 524288 is left alone even though the field holds more.
    if (m_shown.has_value() && *m_shown == stored && m_spin_box->getValue() == shown) {
        return;
    }
    m_shown = stored;
    m_spin_box->setValue(stored);
}

} // namespace Qvk
