#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/widget/SControlWidget.h"

namespace Orv {
class SSvgIcon;
class SVerticalBox;
struct SPointerEvent;
} // namespace Orv

namespace Qvk {

class UIAttributeObject;

// One collapsible group of the property editor: a heading ("常规" for the empty name) with an expand button,
// over a box of rows. Widgets added to the group go into that box. GUI thread only.
class UIAttributeGroup : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIAttributeGroup);

public:
    class ConstructArgs;

    UIAttributeGroup();
    UIAttributeGroup(const UIAttributeGroup&) = delete;
    UIAttributeGroup& operator=(const UIAttributeGroup&) = delete;
    ~UIAttributeGroup() override;
    static ConstructArgs MakeConstructArgs();

    const Orv::U8String& getName() const { return m_name; }
    // The text of the heading: the name, or "常规".
    Orv::U8String getHeading() const;
    bool isExpanded() const { return m_expanded; }
    Orv::SVerticalBox* getContentBox() const { return m_content_box; }
    Orv::SSvgIcon* getExpandIcon() const { return m_expand_icon; }
    // What a click on the expand button does: flips the state and records it with the owner.
    void toggle();

    // Appends to the content box once the group is built.
    void addWidget(Orv::SWidget* child, int index = INT32_MAX, short zHint = 0) override;

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    void updateIcon();

    Orv::U8String m_name;
    bool m_expanded = true;
    Orv::SSvgIcon* m_expand_icon = nullptr;
    Orv::SVerticalBox* m_content_box = nullptr;
    UIAttributeObject* m_owner = nullptr; // not owned: the editor that made the group
};

class UIAttributeGroup::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    Orv::U8String name;
    bool expanded = true;
    UIAttributeObject* owner = nullptr;
};

} // namespace Qvk
