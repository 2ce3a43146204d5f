#pragma once

#include "orvgui/style/SBorder_Style.h"

namespace Orv {

class SSvgImage;

// Style of check boxes: the three images stacked into the mark (background, border, check mark), none
// owned; by default the widget library's embedded check box icons.
class SCheckBox_Style : public SBorder_Style {
    ORV_REFLECT_BODY(SCheckBox_Style);

public:
    SCheckBox_Style();
    // Copies every member, the owner widget and the property marks included.
    SCheckBox_Style(const SCheckBox_Style& other);
    SCheckBox_Style& operator=(const SCheckBox_Style& other);
    ~SCheckBox_Style() override;

    // Per property: the fluent setter (marks the property with `modified`, stores, returns the style),
    // the plain setter (pins the property, ends its transition, stores, invalidates the owner) and the getter.
    SCheckBox_Style& BackgroundIcon(SSvgImage* value, bool modified);
    void setBackgroundIcon(SSvgImage* value);
    SSvgImage* getBackgroundIcon() const { return m_BackgroundIcon; }
    SCheckBox_Style& BorderIcon(SSvgImage* value, bool modified);
    void setBorderIcon(SSvgImage* value);
    SSvgImage* getBorderIcon() const { return m_BorderIcon; }
    SCheckBox_Style& CheckedIcon(SSvgImage* value, bool modified);
    void setCheckedIcon(SSvgImage* value);
    SSvgImage* getCheckedIcon() const { return m_CheckedIcon; }

protected:
    SStyle* clone() const override;
    void assignment(const SStyle* other) override;

    SSvgImage* m_BackgroundIcon;
    SSvgImage* m_BorderIcon;
    SSvgImage* m_CheckedIcon;
};

} // namespace Orv
