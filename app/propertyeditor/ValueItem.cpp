/*
 * Gives a value item its row's field, storage and owning editor, and passes edits and range
 * reports on to that editor. The shared cell made at construction is what the item's Ref handles
 * watch to find out whether it still lives.
 */
#include "app/propertyeditor/ValueItem.h"

#include "app/propertyeditor/UIAttributeObject.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/widget/SBox.h"

namespace Qvk {

// m_alive is the only strong owner of the cell pointing at this item; each Ref keeps only a weak
// copy of it.
ValueItem::ValueItem(UIAttributeWidget* row) : m_row(row), m_alive(std::make_shared<ValueItem*>(this)) {}

ValueItem::~ValueItem() {
    *m_alive = nullptr;
}

void* ValueItem::address() const {
    return m_row->getValueAddress();
}

Orv::SField* ValueItem::field() const {
    return m_row->getField();
}

UIAttributeObject* ValueItem::owner() const {
    return m_row->getOwner();
}

const char* ValueItem::metadata(const char* key) const {
    // Null both when the row has no field and when the field has no entry for `key`.
    return field() != nullptr ? field()->getMetadata(key) : nullptr;
}

void ValueItem::notify() {
    // With no owning editor the write happens but nobody is told.
    if (UIAttributeObject* editor = owner()) {
        editor->notifyFieldChanged(field());
    }
}

void ValueItem::reportHeld(bool raised, const Orv::U8String& shown) {
    if (UIAttributeObject* editor = owner()) {
        editor->notifyValueHeld(field(), raised, shown);
    }
}

void ValueItem::addToValueBox(Orv::SWidget* control) {
    // The value box is used without a check, so this is only called on a row whose construction
    // made the box.
    Orv::SBox* box = m_row->getValueBox();
    box->addWidget(control);
    box->getStyle()->setVisibility(Orv::EVisibility::Visible);
}

} // namespace Qvk
