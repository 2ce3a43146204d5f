#pragma once

// Private to SSpinBox.cpp and SDoubleSpinBox.cpp.

#include "orvcore/string/U8String.h"
#include "orvgui/controls/SSpinBoxNumber.h"
#include "orvgui/controls/STextEditBox.h"

#include <cstdint>
#include <optional>

namespace Orv {

class SAbstractConstructArgs;

// The value flow the two number boxes share: taking the arguments, storing, stepping, confirming typed text
// and calling the value delegate. `Box` (SSpinBox or SDoubleSpinBox, which befriend this class) gives the
// members and its own `updateText`; the number rules come from SSpinBoxNumber, chosen by the value type.
// GUI thread only.
template <class Box> class SSpinBoxFlow {
public:
    using Value = decltype(Box::m_value);

    // After the abstract construction: copies the box's own arguments (the delegate only when bound), stores
    // their value clamped, and shows the value either way.
    static void Construct(Box& box, const SAbstractConstructArgs* args) {
        const auto* own = dynamic_cast<const typename Box::ConstructArgs*>(args);
        if (own == nullptr) {
            box.updateText();
            return;
        }
        if (own->m_value_changed.isBound()) {
            box.m_value_changed = own->m_value_changed;
        }
        box.m_single_step = own->m_single_step;
        box.m_maximum_value = own->m_maximum_value;
        box.m_minimum_value = own->m_minimum_value;
        SetValue(box, own->m_value);
    }

    // Clamps, stores and shows `value`; calls no delegate.
    static void SetValue(Box& box, Value value) {
        box.m_value = SSpinBoxNumber::Clamp(value, box.m_minimum_value, box.m_maximum_value);
        box.updateText();
    }

    // One single step up (+1) or down (-1) from the typed text, which is taken over silently first. The
    // delegate hears every step, also one the clamp holds at a limit.
    static void Step(Box& box, int direction) {
        box.confirmedValue(true);
        box.m_value =
            SSpinBoxNumber::Step(box.m_value, box.m_single_step, direction, box.m_minimum_value, box.m_maximum_value);
        Notify(box);
        box.updateText();
    }

    // Stores the number that starts the field's text, clamped, and unless `silent` reports it (also when it
    // did not change). An empty or unreadable entry stores nothing; the text shows the value in every case.
    static void Confirm(Box& box, bool silent) {
        if (box.m_text_edit == nullptr) {
            return;
        }
        box.m_text_edit->resetScroll();
        const U8String text = box.m_text_edit->getText();
        if (const auto read = Read(box.m_value, text.data())) {
            box.m_value = SSpinBoxNumber::Clamp(*read, box.m_minimum_value, box.m_maximum_value);
            if (!silent) {
                Notify(box);
            }
        }
        box.updateText();
    }

private:
    static void Notify(const Box& box) { FireDelegate(box.m_value_changed, box.m_value); }

    // The integer box reads 64 bits and lets the clamp narrow them, so a number longer than 32 bits lands on
    // a limit; the double box reads out-of-range magnitudes as infinities, which the clamp turns into a limit.
    static std::optional<int64_t> Read(int32_t, const char* text) { return SSpinBoxNumber::ReadInt(text); }
    static std::optional<double> Read(double, const char* text) { return SSpinBoxNumber::ReadDouble(text); }
};

} // namespace Orv
