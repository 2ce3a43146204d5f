#pragma once

#include "app/propertyeditor/ValueItem.h"
#include "orvcore/string/U8String.h"
#include "orvgui/xml/SWidgetRef.h"

#include <optional>

namespace Orv {
class SButtonBox;
class STextEdit;
} // namespace Orv

namespace Qvk {

class SoundRange;
class UISoundRangeSelectWindow;

// A sound range field: its text form in a text edit, and an edit button that pops the keyboard window up under
// the edit, which edits the range in place. Every write, typed or in the pop-up, is reported.
class SoundRangeValueItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    // Closes the pop-up when it is open.
    ~SoundRangeValueItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::STextEdit* getTextEdit() const { return m_text_edit; }
    Orv::SButtonBox* getEditButton() const { return m_edit_button; }
    UISoundRangeSelectWindow* getWindow() const;
    // What the edit button does.
    void openWindow();

private:
    SoundRange& range() const;
    void onConfirmed(const Orv::U8String& text);

    Orv::STextEdit* m_text_edit = nullptr;
    Orv::SButtonBox* m_edit_button = nullptr;
    std::optional<Orv::U8String> m_shown;
    Orv::SWidgetRef<UISoundRangeSelectWindow> m_window;
};

} // namespace Qvk
