/*
 * Builds the drawing generator window. Its construct args get the window look during construction.
 * onConstruct adds one generator panel once the base window is set up, and the close button closes
 * the window through the dialog helper.
 */
#include "app/generator/UIDrawingGeneratorWindow.h"

#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/ui/DialogLook.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIDrawingGeneratorWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIDrawingGeneratorWindow) {}

void UIDrawingGeneratorWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    // The look comes after the base defaults, so it wins where both set a value.
    setupDefaultStyle();
}

void UIDrawingGeneratorWindow::ConstructArgs::setupDefaultStyle() {
    WindowLook::Apply("UIDrawingGeneratorWindow", *this);
}

UIDrawingGeneratorWindow::UIDrawingGeneratorWindow() = default;

UIDrawingGeneratorWindow::~UIDrawingGeneratorWindow() = default;

UIDrawingGeneratorWindow::ConstructArgs UIDrawingGeneratorWindow::MakeConstructArgs() {
    ConstructArgs args;
    // Both ways of making args run construct, so every set of args carries the look.
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIDrawingGeneratorWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIDrawingGeneratorWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    // The base window is set up before the panel, made with its own default args, joins the
    // window's tree.
    Orv::SWindow::onConstruct(args);
    UIDrawingGeneratorPanel::ConstructArgs panelArgs = UIDrawingGeneratorPanel::MakeConstructArgs();
    m_panel = Orv::ControlParts::Make<UIDrawingGeneratorPanel>(panelArgs);
    addWidget(m_panel);
}

void UIDrawingGeneratorWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
