#pragma once

#include "app/propertyeditor/ValueItem.h"

#include <optional>

namespace Orv {
class SCheckBox;
} // namespace Orv

namespace Qvk {

// A bool field (one byte, 0 or 1) as a check box.
class BoolValueItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    ~BoolValueItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::SCheckBox* getCheckBox() const { return m_check_box; }

private:
    Orv::SCheckBox* m_check_box = nullptr;
    std::optional<bool> m_shown;
};

} // namespace Qvk
