/*
 * Builds construct arguments for two bordered pictures: the embedded engine logo, and a light
 * texture loaded through the application's resource manager. Each function fills the base style
 * first, with the modified flag false. When the arguments carry a "non-init" state, it then sets
 * that state's opacity (and, for the logo, its pose) with the modified flag true, along with the
 * transitions that animate the part from that state on the first paint. The results are plain
 * argument values that the caller builds widgets from.
 */
#include "app/ui/LogoParts.h"

#include "app/ui/WindowLook.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/image/SImage.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/math/SRotator.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/style/SBorder_Style.h"
#include "qvkeditor/resource/EmbedRes.h"

namespace Qvk::LogoParts {

namespace {

// The style of the arguments' "non-init" state, the pose a part starts from on the first paint.
Orv::SWidget_Style* Appearing(Orv::SAbstractConstructArgs& args) {
    // Null when the arguments have no such state, or when it is not a widget style; both callers
    // then skip the animation and the part simply appears.
    return dynamic_cast<Orv::SWidget_Style*>(args.getState(Orv::U8String("non-init")));
}

} // namespace

Orv::SBorder::ConstructArgs EnginePictureArgs(Orv::EVAlign valign) {
    Orv::SImage* picture = EmbedRes::Get()->logoImage;
    // With no logo image the size falls to 0 by 0, so the border takes no room; a 200 by 100
    // picture gives 90 by 45 units.
    const float width = picture != nullptr ? static_cast<float>(picture->getWidth()) * 0.45f : 0.0f;
    const float height = picture != nullptr ? static_cast<float>(picture->getHeight()) * 0.45f : 0.0f;
    Orv::SBorder::ConstructArgs args;
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(args)
        .BackgroundImage(picture, false)
        .BackgroundSize(Orv::SBackgroundSize(Orv::SBackgroundSize::Contain), false)
        .Border(Orv::SRectF(0.0f), false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(valign, false)
        .Width(width, false)
        .Height(height, false)
        .Margin(Orv::SRectF(5.0f, 0.0f, 0.0f, 0.0f), false)
        .Visibility(Orv::EVisibility::HitTestInvisible, false);
    // The transform transition waits 0.2 s and runs 0.8 s, while the opacity starts at once and
    // takes 0.3 s, so the fade finishes before the turn is well under way.
    if (Orv::SWidget_Style* appearing = Appearing(args)) {
        appearing->Opacity(0.0f, true)
            .RenderTransform_Translation(Orv::SVec3(0.0f, 0.0f, -20.0f), true)
            .RenderTransform_Rotation(Orv::SRotator(40.0f, 0.0f, 0.0f), true)
            .RenderTransform_Pivot(Orv::SVec3(1.0f, 1.0f, 1.0f), true)
            .Transition({WindowLook::Eased("opacity", 0.3f), WindowLook::Eased("transform", 0.8f, 0.2f)}, true);
    }
    return args;
}

Orv::SBorder::ConstructArgs LightArgs(int32_t size) {
    Orv::SApplication* application = Orv::SApplication::Get();
    // Without an application or resource manager, the part is still built, with a null background
    // image.
    Orv::SResourceManager* resources = application != nullptr ? application->getResourceManager() : nullptr;
    Orv::SBorder::ConstructArgs args;
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(args)
        .BackgroundImage(resources != nullptr ? resources->loadImage(Orv::U8String("resources/texture_logo_light.png"))
                                              : nullptr,
                         false)
        .BackgroundImageTint(true, false)
        .BackgroundColor(Orv::SColorF("#d179ff"), false)
        .BackgroundSize(Orv::SBackgroundSize(size), false)
        .Border(Orv::SRectF(0.0f), false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(15.0f), false)
        .Opacity(0.3f, false);
    // Only opacity is animated here: it goes from 0 up to the base style's 0.3 over 0.3 s,
    // starting 0.2 s after the first paint.
    if (Orv::SWidget_Style* appearing = Appearing(args)) {
        appearing->Opacity(0.0f, true).Transition({WindowLook::Eased("opacity", 0.3f, 0.2f)}, true);
    }
    return args;
}

} // namespace Qvk::LogoParts
