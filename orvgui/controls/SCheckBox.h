#pragma once

#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/widget/SLabel.h"

#include <memory>

namespace Orv {

class SButtonBox;
class SCheckBox_Style;

// The toolkit's check box: a square mark of three stacked SVG icons (background, border, check mark)
// followed by a text label. A left click on the mark or the text toggles the state, shows or hides the
// check mark and calls onChecked, then the checked delegate; setChecked from code calls neither. The box
// itself is a plain box: an inner button box holds everything, takes the pointer and pins the icons'
// "hover" and "press" states. GUI thread only.
class SCheckBox : public SBox {
    ORV_REFLECT_BODY(SCheckBox);

public:
    class ConstructArgs;
    using CheckedDelegate = SDelegate<void(bool)>;

    SCheckBox();
    // Default arguments: a default SCheckBox_Style, the text "CheckBox", unchecked.
    static ConstructArgs MakeConstructArgs();
    ~SCheckBox() override;

    // Stores the state and shows or hides the check mark; calls neither onChecked nor the delegate.
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    // Creates the delegate when there is none, then copies `delegate` into it.
    void setCheckedEvent(const CheckedDelegate& delegate);

    SLabel* getLabel() const { return m_label; }
    SSvgIcon* getBackgroundIcon() const { return m_icon_background; }
    SSvgIcon* getBorderIcon() const { return m_icon_border; }
    SSvgIcon* getCheckedIcon() const { return m_icon_checked; }
    SButtonBox* getButton() const { return m_button; }

    SCheckBox_Style* getStyle() const;
    SCheckBox_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

    // After every change by a click, with the new state; nothing here, for subclasses.
    virtual void onChecked(bool checked);

protected:
    // Builds the tree: button box > horizontal box > (background icon > border icon > check mark), label.
    void onConstruct(SAbstractConstructArgs* args) override;
    // Hands the style's three images to the icons, so that images set by a style sheet reach them.
    void onStyleUpdate() override;
    // A left click on the inner button box: toggles, then onChecked and the delegate.
    virtual void onClick();
    // Shows the check mark when checked, hides it (keeping its room) otherwise.
    void updateChecked();
    // onChecked with the state, then the delegate when it is bound.
    void notifyChecked();

private:
    SStyle* newStyle(SStyle* source) override;
    // The three icons to `state`, pinned against pointer-driven switches ("normal" releases them).
    void setIconState(const char* state);

    bool m_checked = false;
    SLabel* m_label = nullptr;
    SSvgIcon* m_icon_background = nullptr;
    SSvgIcon* m_icon_border = nullptr;
    SSvgIcon* m_icon_checked = nullptr;
    SButtonBox* m_button = nullptr;
    std::unique_ptr<CheckedDelegate> m_checked_event; // created at construction or on first assignment
};

class SCheckBox::ConstructArgs : public SBox::ConstructArgs {
public:
    // The main style is a default SCheckBox_Style; the icons get their chart colours and states.
    ConstructArgs();

    ConstructArgs& Text(const U8String& text) {
        m_text = text;
        return *this;
    }
    ConstructArgs& Checked(bool checked) {
        m_checked = checked;
        return *this;
    }
    ConstructArgs& CheckedEvent(const CheckedDelegate& delegate) {
        m_checked_event = delegate;
        return *this;
    }

    SLabel::ConstructArgs m_label;
    SSvgIcon::ConstructArgs m_icon_background;
    SSvgIcon::ConstructArgs m_icon_border;
    SSvgIcon::ConstructArgs m_icon_checked;
    U8String m_text;
    bool m_checked = false;
    CheckedDelegate m_checked_event;
};

} // namespace Orv
