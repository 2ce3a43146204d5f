/*
 * Edits a U8String field through a text edit. A confirmed text is written into the field's memory
 * and reported only when it differs from the stored text. refresh copies the stored text into the
 * edit only when the edit has no focus and the text changed since it was last shown.
 */
#include "app/propertyeditor/U8StringObjectItem.h"

#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/style/STextEdit_Style.h"

#include <cstring>

namespace Qvk {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

U8StringObjectItem::~U8StringObjectItem() = default;

void U8StringObjectItem::build() {
    Orv::STextEdit::ConstructArgs args = Orv::STextEdit::MakeConstructArgs();
    // The hint is set only when the field has "hint" metadata.
    if (const char* hint = metadata("hint")) {
        args.m_hint_text = Orv::U8String(hint);
    }
    const char* multiLine = metadata("multi-line");
    // Only the exact text "true" turns on multi-line; any other value, or none, leaves a single
    // line.
    if (multiLine != nullptr && std::strcmp(multiLine, "true") == 0) {
        StyleOf<Orv::STextEdit_Style>(args).MultiLine(true, false);
    }
    // Captures a reference so that a confirmation arriving after the item is gone does nothing.
    args.m_text_confirmed = [self = ref<U8StringObjectItem>()](const Orv::U8String& text) {
        U8StringObjectItem* item = self.get();
        if (item == nullptr) {
            return;
        }
        auto& stored = *static_cast<Orv::U8String*>(item->address());
        // Confirming unchanged text neither writes nor notifies.
        if (stored == text) {
            return;
        }
        stored = text;
        item->notify();
    };
    m_text_edit = Make<Orv::STextEdit>(args);
    addToValueBox(m_text_edit);
}

void U8StringObjectItem::refresh(float) {
    if (m_text_edit->hasFocused()) {
        return; // the user is typing
    }
    const Orv::U8String& stored = *static_cast<const Orv::U8String*>(address());
    // m_shown remembers what was last put into the edit, so an unchanged field does not reset the
    // edit on every refresh.
    if (m_shown.has_value() && *m_shown == stored) {
        return;
    }
    m_shown = stored;
    m_text_edit->setText(stored);
}

} // namespace Qvk
