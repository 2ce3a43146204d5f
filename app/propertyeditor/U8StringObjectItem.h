#pragma once

#include "app/propertyeditor/ValueItem.h"

#include "orvcore/string/U8String.h"

#include <optional>

namespace Orv {
class STextEdit;
} // namespace Orv

namespace Qvk {

// A text field as a text edit ("hint" and "multi-line" metadata); a refresh leaves an edit with the focus
// alone, so typing is never overwritten.
class U8StringObjectItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    ~U8StringObjectItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::STextEdit* getTextEdit() const { return m_text_edit; }

private:
    Orv::STextEdit* m_text_edit = nullptr;
    std::optional<Orv::U8String> m_shown;
};

} // namespace Qvk
