#include "app/mainwindow/OpenProjectByDialog.h"

#include "app/services/ProgramHost.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Qvk {

void OpenProjectByDialog(Orv::SControlWidget* widget) {
    ProgramHost* application = ProgramHost::Get();
    if (application == nullptr) {
        return;
    }
    // The dialog runs frames while it waits, and an opened project rebuilds the main window's work area:
    // the widget may be gone afterwards.
    const Orv::SWidgetRef<Orv::SControlWidget> caller(widget);
    const Orv::U8String path =
        application->openFileDialog(Orv::U8String("打开"), Orv::U8String("工程文件(*.qvp,*.viza)|*.qvp;*.viza|"));
    if (!path.empty()) {
        application->openProject(path, false);
    }
    Orv::SControlWidget* const back = caller.get();
    if (back == nullptr || back->isDestroyed()) {
        return;
    }
    if (Orv::SAbstractWindow* root = back->getRootWindow(); root != nullptr && root->getAppWindow() != nullptr) {
        root->getAppWindow()->activate();
    }
    application->setFocus(back, false);
}

} // namespace Qvk
