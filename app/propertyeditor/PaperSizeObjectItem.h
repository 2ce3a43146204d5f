#pragma once

#include "app/propertyeditor/ValueItem.h"
#include "qvkeditor/generator/PaperSize.h"

namespace Orv {
class SButtonBox;
class SComboBox;
class SSpinBox;
} // namespace Orv

namespace Qvk {

// A paper size field: a combo of the ISO A, B and C sizes 0 to 5 when the stored size is one of them, else two
// spin boxes for width and height (1..5000 mm); the mode button switches between the two without touching the
// field. A 0 x 0 size shows neither until it changes.
class PaperSizeObjectItem : public ValueItem {
public:
    struct NamedSize {
        const char* name;
        int width; // millimetres
        int height;
    };
    static constexpr int NamedSizeCount = 18;
    // A0..A5, B0..B5, C0..C5 (ISO 216 and ISO 269), the combo's options in this order.
    static const NamedSize NamedSizes[NamedSizeCount];

    using ValueItem::ValueItem;
    ~PaperSizeObjectItem() override;

    void build() override;
    void refresh(float seconds) override;

    Orv::SSpinBox* getWidthBox() const { return m_width_box; }
    Orv::SSpinBox* getHeightBox() const { return m_height_box; }
    Orv::SComboBox* getComboBox() const { return m_combo_box; }
    bool isCustomMode() const { return m_custom_mode; }
    // What the mode button does.
    void toggleMode();

private:
    PaperSize& size() const;
    void showControls(bool combo);

    bool m_custom_mode = false;
    Orv::SButtonBox* m_mode_button = nullptr;
    Orv::SComboBox* m_combo_box = nullptr;
    Orv::SSpinBox* m_width_box = nullptr;
    Orv::SSpinBox* m_height_box = nullptr;
    PaperSize m_shown; // 0 x 0 at the start
};

} // namespace Qvk
