#include "app/mainwindow/UIMainWindow.h"

#include "app/mainwindow/UIMainWindow_Style.h"
#include "app/shell/Application.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/reflect/SReflect.h"
#include "qvkcore/util/Util.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIMainWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIMainWindow) {}

UIMainWindow::ConstructArgs::ConstructArgs() {
    style = Orv::SStyleAdaper(new UIMainWindow_Style());
}

void UIMainWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    setupDefaultStyle();
}

void UIMainWindow::ConstructArgs::setupDefaultStyle() {
    title = Orv::U8String("Quavertonwick");
    auto* windowStyle = dynamic_cast<Orv::SWindow_Style*>(style.get());
    if (windowStyle == nullptr) {
        return;
    }
    Orv::SSvgImage* icon = nullptr;
    if (Orv::SApplication* application = Orv::SApplication::Get();
        application != nullptr && application->getResourceManager() != nullptr) {
        icon = application->getResourceManager()->loadSvg(Orv::U8String("resources/icon_window_logo_2.svg"));
    }
    windowStyle->SvgIcon(icon, true);
    windowStyle->MinWindowSize(Orv::SVec2(1000.0f, 500.0f), true);
    windowStyle->AllowFileDrop(true, true);
}

UIMainWindow::UIMainWindow() = default;

UIMainWindow::~UIMainWindow() = default;

UIMainWindow::ConstructArgs UIMainWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

UIMainWindow_Style* UIMainWindow::getStyle() const {
    return dynamic_cast<UIMainWindow_Style*>(getStyleRaw());
}

Orv::SAbstractConstructArgs* UIMainWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Orv::SStyle* UIMainWindow::newStyle(Orv::SStyle* source) {
    if (const auto* own = dynamic_cast<const UIMainWindow_Style*>(source)) {
        return adoptStyle(new UIMainWindow_Style(*own));
    }
    auto* style = new UIMainWindow_Style();
    if (const auto* window = dynamic_cast<const Orv::SWindow_Style*>(source)) {
        static_cast<Orv::SWindow_Style&>(*style) = *window;
    }
    return adoptStyle(style);
}

void UIMainWindow::updateWindowTitle() {
    const Application* application = Application::Get();
    setTitle(TitleFor(application != nullptr ? application->getCurrentProjectPath() : Orv::U8String()));
}

Orv::U8String UIMainWindow::TitleFor(const Orv::U8String& projectPath) {
    if (projectPath.empty()) {
        return Orv::U8String("Quavertonwick");
    }
    return Util::ExtractFileNameFromPath(projectPath, true) + Orv::U8String(" - Quavertonwick");
}

void UIMainWindow::onCloseButtonClick() {
    if (Orv::SApplication* application = Orv::SApplication::Get()) {
        application->exit();
    }
}

} // namespace Qvk
