/*
 * Shows a one-byte bool field as a check box with no label. Ticking writes 1 or 0 into the field
 * and notifies. refresh reads the byte back and treats any non-zero byte as checked. It touches
 * the box only when that differs from the last value shown, which is empty until the first
 * refresh, so the first refresh always sets the box.
 */
#include "app/propertyeditor/BoolValueItem.h"

#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/style/SCheckBox_Style.h"

#include <cstdint>
#include <cstring>

namespace Qvk {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

BoolValueItem::~BoolValueItem() = default;

void BoolValueItem::build() {
    Orv::SCheckBox::ConstructArgs args = Orv::SCheckBox::MakeConstructArgs();
    args.Text(Orv::U8String(""));
    StyleOf<Orv::SCheckBox_Style>(args).VAlign(Orv::EVAlign::Center, false);
    args.CheckedEvent([self = ref<BoolValueItem>()](bool checked) {
        BoolValueItem* item = self.get();
        if (item == nullptr) {
            return;
        }
        const uint8_t byte = checked ? 1 : 0;
        std::memcpy(item->address(), &byte, 1);
        item->notify();
    });
    m_check_box = Make<Orv::SCheckBox>(args);
    addToValueBox(m_check_box);
}

void BoolValueItem::refresh(float) {
    uint8_t byte = 0;
    std::memcpy(&byte, address(), 1);
    const bool stored = byte != 0;
    if (m_shown == stored) {
        return;
    }
    m_shown = stored;
    m_check_box->setChecked(stored);
}

} // namespace Qvk
