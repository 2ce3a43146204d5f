/*
 * Edits a PaperSize field of width and height in millimetres through either a combo of NamedSizes
 * or two spin boxes, placed in one horizontal row with the mode button. refresh decides which
 * appears: a stored size equal to a named one shows the combo, and any other shows the spin boxes.
 * The spin boxes always receive the stored values, so switching modes shows the current size.
 * Edits in either control write the field directly and notify; the mode button only swaps
 * visibility.
 */
#include "app/propertyeditor/PaperSizeObjectItem.h"

#include "app/propertyeditor/EditIconButton.h"
#include "app/services/AppResourceManager.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"

namespace Qvk {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

const PaperSizeObjectItem::NamedSize PaperSizeObjectItem::NamedSizes[NamedSizeCount] = {
    {"A0", 841, 1189},  {"A1", 594, 841},  {"A2", 420, 594}, {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210},
    {"B0", 1000, 1414}, {"B1", 707, 1000}, {"B2", 500, 707}, {"B3", 353, 500}, {"B4", 250, 353}, {"B5", 176, 250},
    {"C0", 917, 1297},  {"C1", 648, 917},  {"C2", 458, 648}, {"C3", 324, 458}, {"C4", 229, 324}, {"C5", 162, 229},
};

namespace {

constexpr int MaxMillimetres = 5000;

void SetVisible(Orv::SWidget* widget, bool visible) {
    widget->getStyle()->setVisibility(visible ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
}

} // namespace

PaperSizeObjectItem::~PaperSizeObjectItem() = default;

// The field's storage read as a PaperSize; edits through the reference change the field.
PaperSize& PaperSizeObjectItem::size() const {
    return *static_cast<PaperSize*>(address());
}

void PaperSizeObjectItem::build() {
    const auto sideBox = [this](bool isWidth) {
        Orv::SSpinBox::ConstructArgs args = Orv::SSpinBox::MakeConstructArgs();
        args.m_minimum_value = 1;
        args.m_maximum_value = MaxMillimetres;
        args.m_value = 1;
        // The boxes start collapsed until refresh picks a mode, and only the height box gets a
        // 1-unit margin, separating it from the width box.
        StyleOf<Orv::SSpinBox_Style>(args)
            .Width(50.0f, false)
            .Fill(true, false)
            .Visibility(Orv::EVisibility::Collapsed, false)
            .Margin(Orv::SRectF(isWidth ? 0.0f : 1.0f, 0.0f, 0.0f, 0.0f), false);
        args.ValueChanged([self = ref<PaperSizeObjectItem>(), isWidth](int32_t value) {
            PaperSizeObjectItem* item = self.get();
            if (item == nullptr) {
                return;
            }
            int32_t& side = isWidth ? item->size().width : item->size().height;
            if (side == value) {
                return; // a confirmation without a change
            }
            side = value;
            item->notify();
        });
        return Make<Orv::SSpinBox>(args);
    };
    m_width_box = sideBox(true);
    m_height_box = sideBox(false);

    Orv::SComboBox::ConstructArgs comboArgs = Orv::SComboBox::MakeConstructArgs();
    StyleOf<Orv::SComboBox_Style>(comboArgs).Fill(true, false).Visibility(Orv::EVisibility::Collapsed, false);
    for (const NamedSize& named : NamedSizes) {
        // Options carry empty values: a selection is mapped back through its index, which follows
        // the NamedSizes order.
        comboArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String(named.name), Orv::U8String(), false));
    }
    comboArgs.m_selected = Orv::SComboBox::SelectedDelegate([self = ref<PaperSizeObjectItem>()](unsigned int index) {
        PaperSizeObjectItem* item = self.get();
        if (item == nullptr || index >= static_cast<unsigned int>(NamedSizeCount)) {
            return;
        }
        // Unlike the spin boxes, a selection writes both sides and notifies even when the size is
        // unchanged.
        item->size().width = NamedSizes[index].width;
        item->size().height = NamedSizes[index].height;
        item->notify();
    });
    m_combo_box = Make<Orv::SComboBox>(comboArgs);

    Orv::SButtonBox::ConstructArgs buttonArgs = EditIconButtonArgs();
    buttonArgs.MouseClick([self = ref<PaperSizeObjectItem>()](const Orv::SPointerEvent&) {
        if (PaperSizeObjectItem* item = self.get()) {
            item->toggleMode();
        }
    });
    m_mode_button = Make<Orv::SButtonBox>(buttonArgs);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    rowArgs[m_width_box];
    rowArgs[m_height_box];
    rowArgs[m_combo_box];
    rowArgs[m_mode_button];
    addToValueBox(Make<Orv::SHorizontalBox>(rowArgs));
}

void PaperSizeObjectItem::showControls(bool combo) {
    SetVisible(m_width_box, !combo);
    SetVisible(m_height_box, !combo);
    SetVisible(m_combo_box, combo);
}

void PaperSizeObjectItem::toggleMode() {
    m_custom_mode = !m_custom_mode;
    // The button is held in its "hover" state while custom mode is on, so the hover overlay marks
    // the mode.
    m_mode_button->setState(Orv::U8String(m_custom_mode ? "hover" : "normal"), m_custom_mode, false);
    showControls(!m_custom_mode);
}

void PaperSizeObjectItem::refresh(float) {
    const PaperSize& stored = size();
    if (stored == m_shown) {
        return;
    }
    m_shown = stored;
    int match = -1;
    // For example, 210 x 297 matches index 4, A4, and shows the combo; 200 x 300 matches none and
    // shows the spin boxes.
    for (int index = 0; index < NamedSizeCount; ++index) {
        if (NamedSizes[index].width == stored.width && NamedSizes[index].height == stored.height) {
            match = index;
            break;
        }
    }
    m_width_box->setValue(stored.width);
    m_height_box->setValue(stored.height);
    if (match >= 0) {
        m_combo_box->setSelectedId(static_cast<unsigned int>(match));
    }
    // Visibility follows the match here regardless of m_custom_mode, whenever the stored size
    // changes.
    showControls(match >= 0);
}

} // namespace Qvk
