/*
 * Builds the splash window and runs its timing. ConstructArgs::construct gives the window a
 * transparent, topmost style and two state styles: "non-init" starts it turned back, and "hidden"
 * fades it out. onConstruct reads the done delegate from the arguments and builds the panel: the
 * light picture and a row holding the logo, then a box with the engine picture, the credit line
 * and the version. onTick counts seconds through phases 0, 2, 3 and 4. It calls the delegate once,
 * sets "hidden", and destroys the window after FadeTime.
 */
#include "app/launch/UILaunchWindow.h"

#include "app/services/ProjectTexts.h"
#include "app/ui/LogoParts.h"
#include "app/ui/UIQvLogo.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"
#include "qvkver/ApplicationVersion.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UILaunchWindow, Orv::SAbstractWindow);
ORV_REFLECT_FIELDS(UILaunchWindow) {}

using WindowLook::Eased;

namespace {

// A label that fades in after 0.2 s.
Orv::SLabel* MakeFadingLabel(const Orv::U8String& text, Orv::EHAlign align, const Orv::SRectF& margin) {
    Orv::SLabel::ConstructArgs args;
    args.Text(text);
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(args)
        .Color(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.8f), false)
        .VAlign(Orv::EVAlign::Bottom, false)
        .HAlign(align, false)
        .Margin(margin, false);
    // Without a "non-init" state the label simply shows at once.
    if (Orv::SStyle* appearing = args.getState(Orv::U8String("non-init"))) {
        static_cast<Orv::SWidget_Style*>(appearing)
            ->Opacity(0.0f, true)
            .Transition({Eased("opacity", 0.3f, 0.2f)}, true);
    }
    return Orv::ControlParts::Make<Orv::SLabel>(args);
}

} // namespace

void UILaunchWindow::ConstructArgs::construct() {
    Orv::SAbstractWindow::ConstructArgs::construct();
    title = Orv::U8String("Launch");
    auto* style = dynamic_cast<Orv::SAbstractWindow_Style*>(this->style.get());
    // If the default style is not an SAbstractWindow_Style, only the title is set and the window
    // gets none of the splash look.
    if (style == nullptr) {
        return;
    }
    style->BackgroundColor(Orv::SColorF::Transparent, true).Topmost(true, true);
    // The pivot at the bottom middle makes the -40 degree start rotation turn the window about its
    // bottom edge, and the perspective gives that turn depth.
    style->Perspective(1200.0f, true).RenderTransform_Pivot(Orv::SVec3(0.5f, 1.0f, 0.0f), true);
    if (auto* appearing = dynamic_cast<Orv::SWidget_Style*>(getState(Orv::U8String("non-init")))) {
        appearing->Opacity(0.0f, true)
            .RenderTransform_Rotation(Orv::SRotator(-40.0f, 0.0f, 0.0f), true)
            .RenderTransform_Scale(Orv::SVec3(1.0f, 1.0f, 1.0f), true)
            .Transition({Eased("opacity", 0.4f), Eased("transform", 0.8f)}, true);
    }
    if (auto* hidden = dynamic_cast<Orv::SWidget_Style*>(getState(Orv::U8String("hidden")))) {
        // The 0.5 s opacity transition matches FadeTime, so onTick destroys the window once the
        // fade has run.
        hidden->Opacity(0.0f, true).Transition({Eased("opacity", 0.5f)}, true);
    }
}

UILaunchWindow::UILaunchWindow() = default;

UILaunchWindow::~UILaunchWindow() = default;

UILaunchWindow::ConstructArgs UILaunchWindow::MakeConstructArgs() {
    ConstructArgs args;
    // construct applies the splash look, so these arguments already carry it.
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UILaunchWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Orv::SWindowStyle UILaunchWindow::makeNativeWindowStyle() {
    Orv::SWindowStyle native;
    native.native_frame = false;
    native.frame = false;
    native.taskbar = false;
    // Clicks go through to whatever lies below the splash.
    native.mouse_transparent = true;
    native.topmost = true;
    native.shadow = false;
    native.resizable = false;
    return native;
}

void UILaunchWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SAbstractWindow::onConstruct(args);
    // Arguments of another type leave m_done_delegate unbound, and onTick then skips the call.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_done_delegate = own->doneDelegate;
    }

    // The version is shown as major.minor.patch, e.g. "2.4.1".
    const Version version = ApplicationVersion::GetVersion();
    // The logo drops 40 units while it fades in.
    UIQvLogo::ConstructArgs logoArgs = UIQvLogo::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(logoArgs)
        .Perspective(1200.0f, false)
        .Margin(Orv::SRectF(10.0f, 40.0f, 0.0f, 0.0f), false)
        .Width(150.0f, false);
    if (auto* appearing = dynamic_cast<Orv::SWidget_Style*>(logoArgs.getState(Orv::U8String("non-init")))) {
        appearing->Opacity(0.0f, true)
            .Margin(Orv::SRectF(10.0f, 0.0f, 0.0f, 0.0f), true)
            .Transition({Eased("opacity", 0.7f, 0.2f), Eased("margin", 1.0f, 0.2f)}, true);
    }

    // The engine's picture tilts up into place above the texts.
    Orv::SBorder::ConstructArgs pictureArgs = LogoParts::EnginePictureArgs(Orv::EVAlign::Center);

    Orv::SBox::ConstructArgs textArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(textArgs)
        .Fill(true, false)
        .HClamp(Orv::EClamp::NoClamp, false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 0.0f, 12.0f), false);
    // The picture is the box's first child, and the two labels follow it.
    textArgs[Orv::ControlParts::Make<Orv::SBorder>(pictureArgs)];
    m_credit_label = MakeFadingLabel(Orv::U8String(ProjectTexts::CreditLine), Orv::EHAlign::Left,
                                     Orv::SRectF(5.0f, 0.0f, 0.0f, 24.0f));
    m_version_label = MakeFadingLabel(Orv::U8String::Format("%d.%d.%d", version.major, version.minor, version.patch),
                                      Orv::EHAlign::Right, Orv::SRectF(0.0f, 0.0f, 30.0f, 24.0f));
    textArgs[m_credit_label];
    textArgs[m_version_label];

    // The soft light behind the logo, tinted violet.
    Orv::SBorder::ConstructArgs textureArgs = LogoParts::LightArgs(Orv::SBackgroundSize::Fill);

    Orv::SHorizontalBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    // m_logo keeps a pointer to the widget, and rowArgs takes it as the row's first child, ahead
    // of the text box.
    m_logo = Orv::ControlParts::Make<UIQvLogo>(logoArgs);
    rowArgs[m_logo];
    rowArgs[Orv::ControlParts::Make<Orv::SBox>(textArgs)];

    Orv::SBorder::ConstructArgs panelArgs;
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(panelArgs)
        .BackgroundColor(Orv::SColorF("#1d242d"), false)
        .BorderRadius(Orv::SRectCornerF(25.0f), false)
        .Border(Orv::SRectF(0.0f), false)
        .Margin(Orv::SRectF(20.0f, 70.0f, 20.0f, 20.0f), false);
    panelArgs[Orv::ControlParts::Make<Orv::SBorder>(textureArgs)];
    panelArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(rowArgs)];
    auto* panel = Orv::ControlParts::Make<Orv::SBorder>(panelArgs);
    addWidget(panel);
    // Without a compositor the see-through margin would show black: the window is cut to the panel.
    setOpaquePanel(panel);
}

void UILaunchWindow::onTick(float seconds) {
    // Example with 0.5 s ticks: elapsed reaches 0.5, 1.0, 1.5 (not yet above ShowTime) and then
    // 2.0, when the delegate runs. The next tick counts 0, and the one after it exceeds HoldTime.
    if (m_skip_next_tick) {
        // These seconds were spent in the done delegate (the launch check may wait for the network): the
        // hold and the fade count from its return.
        m_skip_next_tick = false;
        seconds = 0.0f;
    }
    m_elapsed += seconds;
    switch (m_phase) {
    case 0:
        if (m_elapsed > ShowTime) {
            m_elapsed = 0.0f;
            m_phase = 2;
            // Set before the delegate runs, so its run time is dropped even if the delegate
            // returns late.
            m_skip_next_tick = true;
            if (m_done_delegate.isBound()) {
                // The delegate is called through a local copy of m_done_delegate.
                const DoneDelegate done = m_done_delegate;
                done();
            }
        }
        break;
    case 2:
        if (m_elapsed > HoldTime) {
            // Entering "hidden" starts the fade-out transition set in construct.
            setState(Orv::U8String("hidden"), false, false);
            m_elapsed = 0.0f;
            m_phase = 3;
        }
        break;
    case 3:
        if (m_elapsed > FadeTime) {
            m_elapsed = 0.0f;
            m_phase = 4;
            // Phase 4 matches no case, so later ticks do nothing.
            destroyAll(false);
        }
        break;
    default:
        break;
    }
}

} // namespace Qvk
