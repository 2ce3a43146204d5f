/*
 * Builders for the start panel's parts: a button template whose hover state changes only the
 * background, list-row labels bounded in length before layout, and unread badges. The badges
 * follow the running application's usage record.
 */
#include "app/dialogs/StartPanelParts.h"

#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/ui/UiParts.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk::StartPanelParts {

Orv::SButtonBox::ConstructArgs ButtonTemplate(float radius, const Orv::SColorF& background,
                                              const Orv::SColorF& hoverBackground) {
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args)
        .BorderRadius(Orv::SRectCornerF(radius), false)
        .BackgroundColor(background, false);
    // Taken after the base properties, so the state starts from them.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(hoverBackground, true);
    }
    return args;
}

Orv::SLabel* MakeRowLabel(const Orv::U8String& text, const Orv::SRectF& margin) {
    // The overflow rule drops one character per layout pass: a very long text would take it seconds.
    Orv::SLabel* label = UiParts::MakeLabel(
        text.len() > MaxRowCharacters ? text.substring(0, MaxRowCharacters) + Orv::U8String("..") : text,
        {.margin = margin});
    label->getStyle()->setTextOverflow(Orv::ETextOverflow::Ellipsis);
    return label;
}

bool IsRead(const char* key) {
    ProgramHost* application = ProgramHost::Get();
    // False when no ProgramHost is running, so the badges stay visible until a usage record can be
    // read.
    return application != nullptr && application->getUsageInfo().isMarkedAsRead(Orv::U8String(key));
}

Orv::SSvgIcon* MakeBadge(const char* key, const char* otherKey) {
    // Both keys must be read to hide the badge. With `key` read and `otherKey` unread, the badge
    // stays visible.
    const bool read = IsRead(key) && (otherKey == nullptr || IsRead(otherKey));
    Orv::SSvgIcon::ConstructArgs args = Orv::SSvgIcon::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(args)
        .Svg(LoadResourceSvg("resources/icon_badge.svg"), false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(0.0f, 0.0f, -6.0f, 0.0f), false)
        .Visibility(read ? Orv::EVisibility::Collapsed : Orv::EVisibility::Visible, false);
    return Orv::ControlParts::Make<Orv::SSvgIcon>(args);
}

} // namespace Qvk::StartPanelParts
