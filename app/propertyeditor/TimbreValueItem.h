#pragma once

#include "app/propertyeditor/ValueItem.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/instrument/Timbre.h"

#include <optional>

namespace Orv {
class SButtonBox;
class SLabel;
} // namespace Orv

namespace Qvk {

class SoundFontRef;
class UITimbreChooseWindow;

// A timbre field: "sound font : preset index" on a button that opens the timbre chooser over the window.
class TimbreValueItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    // Closes the chooser when it is open; a chooser that outlives the item no longer reaches it.
    ~TimbreValueItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::SLabel* getLabel() const { return m_label; }
    Orv::SButtonBox* getButton() const { return m_button; }
    UITimbreChooseWindow* getChooser() const;
    // What a click on the button does.
    void openChooser();

    // "name : index".
    static Orv::U8String LabelText(const Timbre& timbre);

private:
    Timbre& timbre() const;
    void onChosen(const SoundFontRef& soundFont, int presetIndex);

    Orv::SButtonBox* m_button = nullptr;
    Orv::SLabel* m_label = nullptr;
    Orv::SWidgetRef<UITimbreChooseWindow> m_chooser;
    std::optional<Timbre> m_shown;
};

} // namespace Qvk
