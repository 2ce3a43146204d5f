#pragma once

#include "app/propertyeditor/ValueItem.h"

namespace Qvk {

// A reflected object held by value without a text form: its fields in a nested editor, open at the start.
class CommonObjectItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    ~CommonObjectItem() override;

    void build() override;
    // Nothing: the nested editor's rows read their own fields.
    void refresh(float seconds) override;

    UIAttributeObject* getEditor() const { return m_editor; }

    // The nested editor of a row: the field's object, flat, reporting its changes to the row's editor.
    static UIAttributeObject* BuildNestedEditor(UIAttributeWidget* row);

private:
    UIAttributeObject* m_editor = nullptr;
};

} // namespace Qvk
