#pragma once

#include "app/propertyeditor/ValueItem.h"
#include "orvcore/string/U8String.h"

#include <optional>

namespace Orv {
class SDynamicValueObject;
class STextEdit;
} // namespace Orv

namespace Qvk {

// A value object held by value (vectors, rectangles, sizes ...): its text form in a text edit, and its fields
// in a nested editor under the row, closed at the start.
class ValueObjectItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    ~ValueObjectItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::STextEdit* getTextEdit() const { return m_text_edit; }
    UIAttributeObject* getEditor() const { return m_editor; }

private:
    Orv::SDynamicValueObject* value() const;
    void onConfirmed(const Orv::U8String& text);

    Orv::STextEdit* m_text_edit = nullptr;
    std::optional<Orv::U8String> m_shown;
    UIAttributeObject* m_editor = nullptr;
};

} // namespace Qvk
