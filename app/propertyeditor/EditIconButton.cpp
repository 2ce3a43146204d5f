/*
 * Builds, without creating the button, the construct arguments of the edit button shared by the
 * paper size and sound range rows.
 */
#include "app/propertyeditor/EditIconButton.h"

#include "app/services/AppResourceManager.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"

namespace Qvk {

Orv::SButtonBox::ConstructArgs EditIconButtonArgs() {
    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(LoadResourceSvg("resources/icon_edit.svg"), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    Orv::SButtonBox::ConstructArgs buttonArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(buttonArgs).Width(22.0f, false);
    // The overlay is set only when the arguments hold a "hover" state of the button box style;
    // otherwise the button gets no hover tint.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(buttonArgs.getState(Orv::U8String("hover")))) {
        hover->OverlayColor(Orv::SColorF::Aqua, false);
    }
    buttonArgs[Orv::ControlParts::Make<Orv::SSvgIcon>(iconArgs)];
    return buttonArgs;
}

} // namespace Qvk
