#pragma once

#include "app/propertyeditor/ValueItem.h"

#include <cstdint>
#include <optional>

namespace Orv {
class SComboBox;
} // namespace Orv

namespace Qvk {

// An enum field (one signed byte) as a combo box of its items, named by their "display-name" metadata.
class EnumValueItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    ~EnumValueItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::SComboBox* getComboBox() const { return m_combo_box; }

private:
    Orv::SComboBox* m_combo_box = nullptr;
    std::optional<int8_t> m_shown;
};

} // namespace Qvk
