/*
 * Small helpers that give the program's dialogs one shared look and behaviour. Each one edits the
 * construct arguments or window style it is handed, builds a one-unit coloured line, or destroys a
 * window. They keep no state of their own, so they can be called in any order while arguments are
 * being filled.
 */
#include "app/dialogs/DialogLook.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SBorder.h"

namespace Qvk::DialogLook {

void MakeFocusable(Orv::SControlWidget::ConstructArgs& args) {
    args.focusable = true;
}

void NoMaximizeOrMinimize(Orv::SWindow_Style& style) {
    style.AllowMaximize(false, true).AllowMinimize(false, true);
}

void SetWindowIcon(Orv::SWindow_Style& style) {
    Orv::SApplication* application = Orv::SApplication::Get();
    // Without a running application or its resource manager, the style keeps whatever icon it
    // already had.
    if (application == nullptr || application->getResourceManager() == nullptr) {
        return;
    }
    style.SvgIcon(application->getResourceManager()->loadSvg(Orv::U8String(WindowIconFile)), true);
}

Orv::SWidget* MakeDividingLine(const Orv::SColorF& color) {
    // FIXME: the program's dividing line widget (one device pixel at any display scale) takes this place.
    Orv::SBorder::ConstructArgs args;
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(args)
        .BackgroundColor(color, false)
        .Border(Orv::SRectF(0.0f), false)
        .Height(1.0f, false);
    return Orv::ControlParts::Make<Orv::SBorder>(args);
}

void CloseDialog(Orv::SAbstractWindow& window) {
    window.destroyAll(false);
}

} // namespace Qvk::DialogLook
