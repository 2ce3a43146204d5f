/*
 * Edits a value object stored in the field through its text form in one text edit, with its own
 * fields in a nested editor under the row. A confirmed text is first parsed by a throwaway
 * instance of the object's class. Only a text that instance accepts is written into the field,
 * followed by notify. refresh puts the object's text into the edit only when it differs from the
 * text last shown.
 */
#include "app/propertyeditor/ValueObjectItem.h"

#include "app/propertyeditor/CommonObjectItem.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/STextEdit.h"

namespace Qvk {

ValueObjectItem::~ValueObjectItem() = default;

Orv::SDynamicValueObject* ValueObjectItem::value() const {
    // The field's storage is taken as a dynamic object; the result is null when that object is not
    // a value object.
    return dynamic_cast<Orv::SDynamicValueObject*>(static_cast<Orv::SDynamicObject*>(address()));
}

void ValueObjectItem::build() {
    Orv::STextEdit::ConstructArgs args = Orv::STextEdit::MakeConstructArgs();
    // The delegate holds a Ref, not the item, so a confirmation arriving after the item is deleted
    // does nothing.
    args.m_text_confirmed = [self = ref<ValueObjectItem>()](const Orv::U8String& text) {
        if (ValueObjectItem* item = self.get()) {
            item->onConfirmed(text);
        }
    };
    m_text_edit = Orv::ControlParts::Make<Orv::STextEdit>(args);
    addToValueBox(m_text_edit);
    m_editor = CommonObjectItem::BuildNestedEditor(getRow());
    // The nested editor starts closed, whatever state the row had before.
    getRow()->setExpanded(false);
}

void ValueObjectItem::onConfirmed(const Orv::U8String& text) {
    Orv::SDynamicValueObject* object = value();
    // Confirming the text already stored writes nothing and sends no notification.
    if (object == nullptr || text == object->toString()) {
        return;
    }
    // Tried on a fresh object first: a text the class cannot read leaves the field as it was.
    Orv::SDynamicObject* trial = object->getClass()->newInstance();
    auto* trialValue = dynamic_cast<Orv::SDynamicValueObject*>(trial);
    const bool readable = trialValue != nullptr && trialValue->fromString(text);
    if (trial != nullptr) {
        object->getClass()->release(trial);
    }
    if (readable) {
        object->fromString(text);
    }
    // Both paths end with the edit showing the stored text, so a rejected entry is replaced by the
    // value the field still holds.
    m_shown = object->toString();
    m_text_edit->setText(*m_shown);
    if (readable) {
        // This is the last step because the editor may rebuild the rows, this item included, in
        // reply.
        notify();
    }
}

void ValueObjectItem::refresh(float) {
    Orv::SDynamicValueObject* object = value();
    if (object == nullptr) {
        return;
    }
    const Orv::U8String text = object->toString();
    // m_shown is empty before the first refresh, so the first call always fills the edit; after
    // that, an unchanged value leaves the edit untouched every half second.
    if (m_shown.has_value() && *m_shown == text) {
        return;
    }
    m_shown = text;
    m_text_edit->setText(text);
}

} // namespace Qvk
