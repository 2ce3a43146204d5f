#pragma once

#include "orvcore/container/SArray.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SLabel.h"

#include <memory>

namespace Orv {

class SComboBox_Style;

// The drop-down selector: a border showing the selected option's name and a down arrow. A left press
// opens a pop-up list (SComboMenuWindow) with one row per option; choosing a row selects that option,
// calls the selection delegate with its index and closes the list. A second press while the list is open
// only closes it. Options come from the construction arguments, from code or from the `Option` child
// elements of the combo box's widget XML element. GUI thread only.
class SComboBox : public SBorder {
    ORV_REFLECT_BODY(SComboBox);

public:
    class ConstructArgs;
    using SelectedDelegate = SDelegate<void(unsigned int)>;

    SComboBox();
    // Default arguments: a default SComboBox_Style, focusable, a "hover" state.
    static ConstructArgs MakeConstructArgs();
    // Closes its list when the list is still open.
    ~SComboBox() override;

    // Appends a copy and shows the selection again.
    void addOption(const SComboBoxOption& option);
    // Removes every option; the selected index stays, so the label becomes empty.
    void clearOptions();
    const SArray<SComboBoxOption>& getOptions() const { return m_options; }

    unsigned int getSelectedId() const { return m_selected_id; }
    // The option at the selected index, or null when the index is not below the option count.
    SComboBoxOption* getSelectedOption();
    // Stores the index and shows the selection; never calls the selection delegate.
    void setSelectedId(unsigned int id);
    // Creates the delegate when there is none, then copies `delegate` into it.
    void setSelected(const SelectedDelegate& delegate);

    SLabel* getText() const { return m_text; }
    SSvgIcon* getSvgIcon() const { return m_svg_icon; }
    SComboBox_Style* getStyle() const;
    SComboBox_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    friend class SComboMenuWindow;

    // Builds the label and the arrow icon in a horizontal box, then takes the selection from the options.
    void onConstruct(SAbstractConstructArgs* args) override;
    void onDestruct() override;
    // A left press closes the open pop-up and opens this list, unless the closed pop-up was this box's own
    // list; other buttons go on to the widgets below.
    SEventReply onMouseDown(const SPointerEvent& event) override;
    void onLostFocus() override;

    // Flags the option at the selected index (clearing every other) and shows its name, or empties the
    // label when the index is out of range.
    void updateSelect();
    // Builds a new list window and hands it to the GUI application's pop-up handling.
    void popup();
    // What the list calls when a row is chosen: selects it, calls the delegate, closes the list.
    void chooseOption(unsigned int index);

private:
    SStyle* newStyle(SStyle* source) override;
    XMLVirtualElement isEnableXMLVirtualElement() override;
    void onXMLVirtualElementBuilded() override;
    // The index of the last option flagged selected, or `fallback` when none is.
    unsigned int lastFlagged(unsigned int fallback) const;

    float m_popup_width = 0.0f;
    float m_popup_max_height = 0.0f;
    EWindowPopupDirection m_popup_direction = EWindowPopupDirection::BelowLeft;
    unsigned int m_selected_id = 0;
    SArray<SComboBoxOption> m_options;
    SLabel* m_text = nullptr;
    SSvgIcon* m_svg_icon = nullptr;
    std::unique_ptr<SelectedDelegate> m_selected; // created on first assignment
};

class SComboBox::ConstructArgs : public SBorder::ConstructArgs {
public:
    // The main style is a default SComboBox_Style; the label keeps 4 units right of it, the icon 4 around.
    ConstructArgs();
    // The border's hook, then setupDefaultStyle.
    void construct() override;
    // Focusable, and the "hover" look: border 1, the chart's hover colours, the background eased over 0.2 s.
    void setupDefaultStyle();

    EWindowPopupDirection m_popup_direction = EWindowPopupDirection::BelowLeft;
    SLabel::ConstructArgs m_text_args;
    SSvgIcon::ConstructArgs m_svg_icon_args;
    SArray<SComboBoxOption> m_options;
    float m_popup_width = 0.0f;      // 0: the combo box's own width
    float m_popup_max_height = 0.0f; // 0: no limit
    SelectedDelegate m_selected;
};

} // namespace Orv
