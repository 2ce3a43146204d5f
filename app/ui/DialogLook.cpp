/*
 * Each helper sets one thing on a dialog's construction args or window style, or performs the
 * close and parent refocus that dialogs share.
 */
#include "app/ui/DialogLook.h"

#include "app/ui/WindowLook.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/SWindow_Style.h"

namespace Qvk::DialogLook {

void MakeFocusable(Orv::SControlWidget::ConstructArgs& args) {
    args.focusable = true;
}

void NoMaximizeOrMinimize(Orv::SWindow_Style& style) {
    style.AllowMaximize(false, true).AllowMinimize(false, true);
}

void SetWindowIcon(Orv::SWindow_Style& style) {
    Orv::SApplication* application = Orv::SApplication::Get();
    // Without an application or resource manager the style is left without an icon.
    if (application == nullptr || application->getResourceManager() == nullptr) {
        return;
    }
    style.SvgIcon(application->getResourceManager()->loadSvg(Orv::U8String(WindowLook::IconPath)), true);
}

void CloseDialog(Orv::SAbstractWindow& window) {
    window.destroyAll(false);
}

void FocusParent(Orv::SAbstractWindow* parent) {
    if (parent != nullptr && !parent->isDestroyed()) {
        parent->focus(false);
    }
}

} // namespace Qvk::DialogLook
