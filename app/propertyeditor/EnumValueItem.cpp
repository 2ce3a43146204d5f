/*
 * Shows a one-byte enum field as a combo box whose options come from the enum's reflected class,
 * each carrying the item's integer value as text. Selecting an option writes that value and
 * notifies only on a change. refresh selects the first option matching the stored byte.
 */
#include "app/propertyeditor/EnumValueItem.h"

#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/style/SComboBox_Style.h"

#include <cstring>

namespace Qvk {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

EnumValueItem::~EnumValueItem() = default;

void EnumValueItem::build() {
    Orv::SComboBox::ConstructArgs args = Orv::SComboBox::MakeConstructArgs();
    StyleOf<Orv::SComboBox_Style>(args).VAlign(Orv::EVAlign::Center, false);
    Orv::SClass* record = nullptr;
    const char* typeName = field()->type().type_name();
    // A type without a name, one unknown to the class factory or one whose class is no SEnumClass
    // leaves the combo without options.
    if (typeName != nullptr && Orv::SClassFactory::IsClassExist(typeName, &record)) {
        if (auto* enumClass = dynamic_cast<Orv::SEnumClass*>(record)) {
            for (const Orv::SEnumItem* entry : enumClass->getItems()) {
                const char* displayName = entry->getMetadata("display-name");
                args.m_options.append(
                    Orv::SComboBoxOption(Orv::U8String(displayName != nullptr ? displayName : entry->getName()),
                                         Orv::U8String::FromInt32(entry->getValue()), false));
            }
        }
    }
    args.m_selected = Orv::SComboBox::SelectedDelegate([self = ref<EnumValueItem>()](unsigned int index) {
        EnumValueItem* item = self.get();
        if (item == nullptr || index >= static_cast<unsigned int>(item->m_combo_box->getOptions().size())) {
            return;
        }
        // The option's text value is parsed back and narrowed to the field's one signed byte; for
        // example, the option built from value 3 writes 3.
        const auto value = static_cast<int8_t>(item->m_combo_box->getOptions()[index].value.toInt32());
        int8_t current = 0;
        std::memcpy(&current, item->address(), 1);
        if (current == value) {
            return;
        }
        std::memcpy(item->address(), &value, 1);
        item->notify();
    });
    m_combo_box = Make<Orv::SComboBox>(args);
    addToValueBox(m_combo_box);
}

void EnumValueItem::refresh(float) {
    int8_t stored = 0;
    std::memcpy(&stored, address(), 1);
    if (m_shown == stored) {
        return;
    }
    m_shown = stored;
    const Orv::SArray<Orv::SComboBoxOption>& options = m_combo_box->getOptions();
    // When no option matches, the previous selection stays, and since m_shown already holds the
    // new byte the search is not repeated until the field changes again.
    for (unsigned int index = 0; index < static_cast<unsigned int>(options.size()); ++index) {
        if (static_cast<int8_t>(options[index].value.toInt32()) == stored) {
            m_combo_box->setSelectedId(index);
            return;
        }
    }
}

} // namespace Qvk
