/*
 * Builds the look of a placeholder panel from two sets of construct arguments. A label carrying
 * the class name is nested in a dim, rounded, bordered frame, and the frame is added to the panel.
 */
#include "app/editor/PanelPlaceholder.h"

#include "orvgui/controls/ControlParts.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk::PanelPlaceholder {

void AddNameLabel(Orv::SWidget& panel, const char* className) {
    Orv::SBorder::ConstructArgs frameArgs = Orv::SBorder::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(frameArgs)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.04f), false)
        .Border(Orv::SRectF(1.0f), false)
        .BorderColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.15f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false);
    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(Orv::U8String(className));
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(labelArgs)
        .Color(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    // The label is made and placed as the frame's child before the frame is made, so the frame is
    // built already holding it.
    frameArgs[Orv::ControlParts::Make<Orv::SLabel>(labelArgs)];
    panel.addWidget(Orv::ControlParts::Make<Orv::SBorder>(frameArgs));
}

} // namespace Qvk::PanelPlaceholder
