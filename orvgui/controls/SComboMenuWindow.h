#pragma once

#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {

class SComboBox;
class SComboMenuWindow_Style;
class SVerticalBox;

// The pop-up list of a combo box: one button row per option, the selected option's row pinned to its
// "selected" look. Built from the options as they are when it opens; it fades in and slides 5 units into
// place over a quarter of a second. It refers to its combo box without owning it, and does nothing with a
// combo box that has been destroyed. GUI thread only.
class SComboMenuWindow : public SPopupWindow {
    ORV_REFLECT_BODY(SComboMenuWindow);

public:
    class ConstructArgs;

    SComboMenuWindow();
    ~SComboMenuWindow() override;
    // Default arguments: a default SComboMenuWindow_Style, not resizable, not focusable, a "non-init" look.
    static ConstructArgs MakeConstructArgs();

    SComboMenuWindow_Style* getStyle() const;
    SComboMenuWindow_Style* getState(const U8String& name);

    // The box of rows, one per option in option order.
    SVerticalBox* getRows() const { return m_rows; }
    // The combo box that opened the list; null once it is destroyed.
    SComboBox* getComboBox() const;

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(SAbstractConstructArgs* args) override;

private:
    SStyle* newStyle(SStyle* source) override;

    SVerticalBox* m_rows = nullptr;
    SWidgetRef<SComboBox> m_combo_box; // not owned
};

class SComboMenuWindow::ConstructArgs : public SPopupWindow::ConstructArgs {
public:
    // The main style is a default SComboMenuWindow_Style.
    ConstructArgs();
    // The pop-up window's hook, then setupDefaultStyle.
    void construct() override;
    // Not resizable, not focusable, and the opening state "non-init": transparent and 5 units higher, eased
    // into the normal look over 0.25 s.
    void setupDefaultStyle();

    SComboBox* m_combo_box = nullptr;
};

} // namespace Orv
