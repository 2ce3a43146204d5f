/*
 * Builds one collapsible group of the property editor. onConstruct copies the name, the start
 * state and the owning editor from the args. It then builds a column holding a heading and a
 * content box: the heading is an expand button with an icon and a label on a rounded fixed-colour
 * background. Once that content box is set, the addWidget override sends every later child into
 * it, which is how the editor's rows land inside the group. toggle flips the state, swaps the
 * icon, shows or collapses the content box, and records the state with the owner so that a rebuild
 * of the same object keeps it.
 */
#include "app/propertyeditor/UIAttributeGroup.h"

#include "app/propertyeditor/UIAttributeObject.h"
#include "app/services/AppResourceManager.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIAttributeGroup, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIAttributeGroup) {}

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

UIAttributeGroup::UIAttributeGroup() = default;

UIAttributeGroup::~UIAttributeGroup() = default;

UIAttributeGroup::ConstructArgs UIAttributeGroup::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIAttributeGroup::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Orv::U8String UIAttributeGroup::getHeading() const {
    return m_name.empty() ? Orv::U8String("常规") : m_name;
}

void UIAttributeGroup::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Args of another type leave the defaults: expanded, empty name, no owner.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_name = own->name;
        m_expanded = own->expanded;
        m_owner = own->owner;
    }

    // Content rows are indented 4 on the left, under the heading.
    Orv::SStackBox::ConstructArgs contentArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(contentArgs).Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false);
    auto* content = Make<Orv::SVerticalBox>(contentArgs);

    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(getHeading());
    StyleOf<Orv::SLabel_Style>(labelArgs).Margin(Orv::SRectF(0.0f, 2.0f, 0.0f, 0.0f), false);

    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(iconArgs).VAlign(Orv::EVAlign::Center, false);
    m_expand_icon = Make<Orv::SSvgIcon>(iconArgs);
    Orv::SButtonBox::ConstructArgs buttonArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(buttonArgs).Width(15.0f, false).Margin(Orv::SRectF(2.0f, 0.0f, 2.0f, 0.0f), false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(buttonArgs.getState(Orv::U8String("hover")))) {
        hover->OverlayColor(Orv::SColorF::Aqua, false);
    }
    // The delegate is bound to this group and calls toggle on a click.
    buttonArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIAttributeGroup* group, const Orv::SPointerEvent&) { group->toggle(); }));
    buttonArgs[m_expand_icon];

    Orv::SStackBox::ConstructArgs headingArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(headingArgs).Height(20.0f, false);
    // The button comes first in the heading, so the icon sits left of the label.
    headingArgs[Make<Orv::SButtonBox>(buttonArgs)];
    headingArgs[Make<Orv::SLabel>(labelArgs)];
    Orv::SBorder::ConstructArgs headingBorderArgs;
    StyleOf<Orv::SBorder_Style>(headingBorderArgs)
        .BackgroundColor(Orv::SColorF("#4A4D57"), false)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(2.0f), false);
    headingBorderArgs[Make<Orv::SHorizontalBox>(headingArgs)];

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    columnArgs[Make<Orv::SBorder>(headingBorderArgs)];
    columnArgs[content];
    // The group's own parts go in past the override, which sends widgets to the content box.
    Orv::SControlWidget::addWidget(Make<Orv::SVerticalBox>(columnArgs));
    // Set only after the group's own column is added. Until this point the addWidget override
    // hands every child to the base class.
    m_content_box = content;
    // Comes after m_content_box is set, because updateIcon changes both the icon and the content
    // box's visibility.
    updateIcon();
}

void UIAttributeGroup::addWidget(Orv::SWidget* child, int index, short zHint) {
    // Before onConstruct finishes, children go to the group itself.
    if (m_content_box == nullptr) {
        Orv::SControlWidget::addWidget(child, index, zHint);
        return;
    }
    // index and zHint are not used here: rows are always appended, in the order they are added.
    m_content_box->addWidget(child);
}

void UIAttributeGroup::updateIcon() {
    m_expand_icon->getStyle()->setSvg(
        LoadResourceSvg(m_expanded ? "resources/icon_expanded.svg" : "resources/icon_collapsed.svg"));
    // Collapsed hides the rows and gives up their space, so the groups below move up.
    m_content_box->getStyle()->setVisibility(m_expanded ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
}

void UIAttributeGroup::toggle() {
    m_expanded = !m_expanded;
    updateIcon();
    // A group with no owner still toggles, but its state is not recorded, so a rebuild opens it
    // expanded again.
    if (m_owner != nullptr) {
        m_owner->setExpandedStatus(m_name, m_expanded);
    }
}

} // namespace Qvk
