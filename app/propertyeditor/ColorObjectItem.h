#pragma once

#include "app/propertyeditor/ValueItem.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/string/U8String.h"

#include <optional>

namespace Orv {
class STextEdit;
}

namespace Qvk {

class UIColorPicker;

// A colour field: a text edit reading "#RRGGBBAA" with a swatch at its left that opens the colour picker.
class ColorObjectItem : public ValueItem {
public:
    using ValueItem::ValueItem;
    // Closes the swatch's colour pop-up when it is open.
    ~ColorObjectItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::STextEdit* getTextEdit() const { return m_text_edit; }
    UIColorPicker* getSwatch() const { return m_swatch; }

    // "#RRGGBBAA": each channel times 255, truncated and limited to 0..255 (0.5 gives 7F).
    static Orv::U8String HexText(const Orv::SColorF& color);

private:
    Orv::SColorF& color() const;
    void updateDisplay();
    void onConfirmed(const Orv::U8String& text);
    void onPicked(const Orv::SColorF& color);

    Orv::STextEdit* m_text_edit = nullptr;
    UIColorPicker* m_swatch = nullptr;
    std::optional<Orv::SColorF> m_shown;
};

} // namespace Qvk
