#pragma once

#include "app/propertyeditor/ValueItem.h"

#include <optional>

namespace Orv {
class SDoubleSpinBox;
} // namespace Orv

namespace Qvk {

// A float field as a spin box with two decimals stepping by 0.1, limited by the metadata "minimum-value" and
// "maximum-value" (default -524288..524288), with the metadata "suffix" behind the number.
class FloatValueItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    ~FloatValueItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::SDoubleSpinBox* getSpinBox() const { return m_spin_box; }

private:
    Orv::SDoubleSpinBox* m_spin_box = nullptr;
    std::optional<float> m_shown;
};

} // namespace Qvk
