#pragma once

#include "app/propertyeditor/ValueItem.h"

#include <cstdint>
#include <optional>

namespace Orv {
class SSpinBox;
} // namespace Orv

namespace Qvk {

// An integer field of any of the eight integer types, in its own width and signedness, as a spin box. The range
// is the metadata's "minimum-value" and "maximum-value", by default the type's own, both within the type and
// the spin box's int. A value the spin box cannot show is shown limited, and the field is written only when the
// user changes the number; a written value is limited to the type, never cut to its low bits.
class IntValueItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    ~IntValueItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::SSpinBox* getSpinBox() const { return m_spin_box; }

private:
    void onValueChanged(int32_t value);

    Orv::SSpinBox* m_spin_box = nullptr;
    std::optional<int64_t> m_shown; // the field's value at the last read
    int32_t m_displayed = 0;        // what the spin box shows of it
};

} // namespace Qvk
