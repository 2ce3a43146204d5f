#pragma once

// Private to SSpinBox.cpp and SDoubleSpinBox.cpp.

#include "orvcore/string/U8String.h"
#include "orvgui/controls/SSpinBoxNumber.h"
#include "orvgui/controls/STextEditBox.h"

#include <cstdint>
#include <optional>
#include <type_traits>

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
        box.m_entry_held = 0;
        box.m_value =
            SSpinBoxNumber::Step(box.m_value, box.m_single_step, direction, box.m_minimum_value, box.m_maximum_value);
        // The text first: the delegate reads what the box shows, and may take the box away.
        box.updateText();
        Notify(box);
    }

    // Stores the number the field's text holds, clamped, shows it, and unless `silent` then reports it (also when
    // it did not change); whether the clamp raised or lowered it is kept for the delegate to ask. An empty or
    // unreadable entry stores nothing; the text shows the value in every case.
    static void Confirm(Box& box, bool silent) {
        if (box.m_text_edit == nullptr) {
            return;
        }
        box.m_text_edit->resetScroll();
        const U8String text = box.m_text_edit->getText();
        box.m_entry_held = 0;
        if (const auto read = Read(box, text.data())) {
            box.m_value = SSpinBoxNumber::Clamp(*read, box.m_minimum_value, box.m_maximum_value);
            if (static_cast<double>(box.m_value) > static_cast<double>(*read)) {
                box.m_entry_held = 1;
            } else if (static_cast<double>(box.m_value) < static_cast<double>(*read) ||
                       static_cast<double>(*read) != static_cast<double>(*read)) {
                box.m_entry_held = -1;
            }
            box.updateText();
            if (!silent) {
                Notify(box);
            }
            return;
        }
        box.updateText();
    }

private:
    static void Notify(const Box& box) { FireDelegate(box.m_value_changed, box.m_value); }

    // The integer box reads 64 bits and lets the clamp narrow them, so a number longer than 32 bits lands on
    // a limit; the double box reads out-of-range magnitudes as infinities, which the clamp turns into a limit.
    // The double box takes an entry only when all of it is the number (and the suffix): "1e3" is 1000, and
    // "1e" is refused rather than read as 1.
    static auto Read(const Box& box, const char* text) {
        if constexpr (std::is_same_v<Value, double>) {
            return SSpinBoxNumber::ReadDoubleEntry(text, box.m_suffix);
        } else {
            return SSpinBoxNumber::ReadInt(text);
        }
    }
};

} // namespace Orv
