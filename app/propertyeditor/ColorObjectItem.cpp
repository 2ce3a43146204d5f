/*
 * Edits an SColorF field in place through a text edit holding its hex form and a swatch that opens
 * the colour picker. Both controls report back through onConfirmed and onPicked, which write the
 * field, record the colour in m_shown, redraw both controls and notify. refresh redraws only when
 * the stored colour differs from m_shown. The destructor closes the picker pop-up only while it
 * belongs to this swatch.
 */
#include "app/propertyeditor/ColorObjectItem.h"

#include "app/widgets/UIColorPicker.h"
#include "app/widgets/UIColorPickerWindow.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/STextEdit_Style.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SGuiApplication.h"

namespace Qvk {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

ColorObjectItem::~ColorObjectItem() {
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    if (application == nullptr || m_swatch == nullptr) {
        return;
    }
    // The open pop-up may be any window: only a colour picker window whose picker is this item's
    // swatch is closed, so a pop-up opened by another row stays open.
    auto* window = dynamic_cast<UIColorPickerWindow*>(application->getPopupedWindow());
    if (window != nullptr && window->getPicker() == m_swatch) {
        application->closePopupWindow();
    }
}

Orv::U8String ColorObjectItem::HexText(const Orv::SColorF& color) {
    // Limited rather than cut to the low byte: the text is read back as the colour when confirmed.
    return Orv::U8String::Format("#%02X%02X%02X%02X", color.getR8(), color.getG8(), color.getB8(), color.getA8());
}

// The field's storage read as an SColorF: address() must point at one, and writes through the
// reference change the field itself.
Orv::SColorF& ColorObjectItem::color() const {
    return *static_cast<Orv::SColorF*>(address());
}

void ColorObjectItem::build() {
    Orv::STextEdit::ConstructArgs editArgs = Orv::STextEdit::MakeConstructArgs();
    // The 20-unit leading padding keeps the text clear of the 15-unit swatch and its 3-unit
    // margin, which sit over the same box.
    StyleOf<Orv::STextEdit_Style>(editArgs).Padding(Orv::SRectF(20.0f, 2.0f, 0.0f, 2.0f), false);
    editArgs.m_text_confirmed = [self = ref<ColorObjectItem>()](const Orv::U8String& text) {
        if (ColorObjectItem* item = self.get()) {
            item->onConfirmed(text);
        }
    };
    m_text_edit = Make<Orv::STextEdit>(editArgs);

    UIColorPicker::ConstructArgs swatchArgs = UIColorPicker::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(swatchArgs)
        .Width(15.0f, false)
        .Height(15.0f, false)
        .VAlign(Orv::EVAlign::Center, false)
        .HAlign(Orv::EHAlign::Left, false)
        .Margin(Orv::SRectF(3.0f, 0.0f, 0.0f, 0.0f), false);
    swatchArgs.colorChanged = [self = ref<ColorObjectItem>()](const Orv::SColorF& picked) {
        if (ColorObjectItem* item = self.get()) {
            item->onPicked(picked);
        }
    };
    m_swatch = Make<UIColorPicker>(swatchArgs);

    Orv::SBox::ConstructArgs stackArgs = Orv::SBox::MakeConstructArgs();
    stackArgs[m_text_edit];
    stackArgs[m_swatch];
    addToValueBox(Make<Orv::SBox>(stackArgs));
}

void ColorObjectItem::updateDisplay() {
    m_swatch->setColor(color());
    m_text_edit->setText(HexText(color()));
}

void ColorObjectItem::onConfirmed(const Orv::U8String& text) {
    // A text that is no colour leaves the field as it was (reading one would clear it first).
    Orv::SColorF parsed;
    // Both conditions are needed to write: an unparsable text or the same colour leaves the field
    // alone and skips notify. The display is still reset below, so a bad entry is replaced by the
    // stored colour's hex.
    const bool written = parsed.fromString(text) && parsed != color();
    if (written) {
        color() = parsed;
    }
    m_shown = color();
    updateDisplay();
    if (written) {
        notify();
    }
}

void ColorObjectItem::onPicked(const Orv::SColorF& picked) {
    if (picked == color()) {
        return; // the pop-up reports the colour once more when it closes
    }
    color() = picked;
    m_shown = picked;
    updateDisplay();
    notify();
}

void ColorObjectItem::refresh(float) {
    const Orv::SColorF& stored = color();
    if (m_shown.has_value() && *m_shown == stored) {
        return;
    }
    m_shown = stored;
    updateDisplay();
}

} // namespace Qvk
