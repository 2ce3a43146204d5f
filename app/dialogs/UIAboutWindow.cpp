/*
 * Builds and opens the about card. Open keeps at most one card by destroying the window held in a
 * function-local reference. It then makes a new UIAboutWindow through the class factory, fixes its
 * size, centres it over the main window, and constructs and shows it. onConstruct assembles the
 * widget tree: a rounded card holding a glow, a drag area, a row of the logo beside a column
 * (engine picture, credit line, contact line), and a close button. Parts animate in through their
 * "non-init" state on the first paint, with no per-frame code.
 */
#include "app/dialogs/UIAboutWindow.h"

#include "app/services/ProjectTexts.h"
#include "app/services/WindowPlacement.h"
#include "app/ui/LogoParts.h"
#include "app/ui/UIQvLogo.h"
#include "app/ui/UiParts.h"
#include "app/ui/WindowLook.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAppWindowHitArea.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkver/ApplicationVersion.h"

namespace Qvk {

// Reflection record for the class, with SAbstractWindow as its base and no reflected fields. Open
// looks the class up by the name "UIAboutWindow".
ORV_REFLECT_CLASS_RECORD(UIAboutWindow, Orv::SAbstractWindow);
ORV_REFLECT_FIELDS(UIAboutWindow) {}

using WindowLook::Eased;

namespace {

// White at 80% opacity, used for the credit, version and contact labels.
const Orv::SColorF TextColor(1.0f, 1.0f, 1.0f, 0.8f);

// The about window the help menu opened last; one for the whole program.
Orv::SWidgetRef<UIAboutWindow>& OpenedWindow() {
    // Made on first use and shared by Open and GetOpened. It is returned by reference, so an
    // assignment in Open is seen by GetOpened.
    static Orv::SWidgetRef<UIAboutWindow> opened;
    return opened;
}

// The style of the arguments' "non-init" state, the pose a part starts from on the first paint.
Orv::SWidget_Style* Appearing(Orv::SAbstractConstructArgs& args) {
    // Null when the arguments have no such state or it is not a widget style. Callers then leave
    // the part without its entry animation.
    return dynamic_cast<Orv::SWidget_Style*>(args.getState(Orv::U8String("non-init")));
}

// A part that fades in over 0.3 s after 0.2 s.
void FadeIn(Orv::SAbstractConstructArgs& args) {
    if (Orv::SWidget_Style* appearing = Appearing(args)) {
        appearing->Opacity(0.0f, true).Transition({Eased("opacity", 0.3f, 0.2f)}, true);
    }
}

// An empty box that takes the room left in its row.
Orv::SBox* MakeSpacer() {
    Orv::SBox::ConstructArgs args = Orv::SBox::MakeConstructArgs();
    // Fill makes the box take the width left in its row, which pushes the controls after it to the
    // far end. A height of 0 keeps it from adding height.
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(args).Fill(true, false).Height(0.0f, false);
    return Orv::ControlParts::Make<Orv::SBox>(args);
}

Orv::SResourceManager* Resources() {
    Orv::SApplication* application = Orv::SApplication::Get();
    // Null without a running application; onConstruct then gives the close icon no picture.
    return application != nullptr ? application->getResourceManager() : nullptr;
}

} // namespace

void UIAboutWindow::ConstructArgs::construct() {
    // Base defaults are applied first, then the program's look for this window, so the look's
    // values win.
    Orv::SAbstractWindow::ConstructArgs::construct();
    WindowLook::Apply("UIAboutWindow", *this);
}

UIAboutWindow::UIAboutWindow() = default;

UIAboutWindow::~UIAboutWindow() = default;

// Returns the arguments by value. newConstructArgs below is the heap form that Open uses and then
// frees.
UIAboutWindow::ConstructArgs UIAboutWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIAboutWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

UIAboutWindow* UIAboutWindow::Open(Orv::SAbstractWindow* mainWindow) {
    Orv::SWidgetRef<UIAboutWindow>& opened = OpenedWindow();
    // Destroying the previous card first keeps a single about window open. This step is skipped
    // when the reference is empty or that window is already destroyed.
    if (UIAboutWindow* old = opened.get(); old != nullptr && !old->isDestroyed()) {
        old->destroyAll(false);
    }
    Orv::SClass* windowClass = Orv::SClassFactory::GetClass("UIAboutWindow");
    auto* window = windowClass != nullptr ? dynamic_cast<UIAboutWindow*>(windowClass->newInstance()) : nullptr;
    // Null when the factory cannot make the class; any previously open card is already destroyed
    // by this point.
    if (window == nullptr) {
        return nullptr;
    }
    Orv::SAbstractConstructArgs* args = window->newConstructArgs();
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        // The size is set first, since the centred position is computed from it. Turning AutoSize
        // off keeps this fixed 565 x 260 size instead of one measured from the content.
        own->size = Orv::SVec2(Width, Height);
        own->position = GetCenteredWindowPosition(own->size, mainWindow);
        own->parentWindow = mainWindow;
        if (auto* style = dynamic_cast<Orv::SAbstractWindow_Style*>(own->style.get())) {
            style->AutoSize(false, true);
        }
    }
    window->construct(args);
    // These arguments came from newConstructArgs on the heap and are freed once construction has
    // run.
    delete args;
    // Remembered so that GetOpened returns it and the next Open replaces it.
    opened = window;
    window->show(Orv::EWindowShowMode::Normal);
    return window;
}

UIAboutWindow* UIAboutWindow::GetOpened() {
    return OpenedWindow().get();
}

Orv::U8String UIAboutWindow::VersionText() {
    const Version version = ApplicationVersion::GetVersion();
    // Example: version 2.10.3 gives "2.10.3"; the parts are printed with %d and no padding.
    return Orv::U8String::Format("%d.%d.%d", version.major, version.minor, version.patch);
}

Orv::SWindowStyle UIAboutWindow::makeNativeWindowStyle() {
    Orv::SWindowStyle native;
    native.native_frame = false;
    native.shadow = false;
    native.resizable = false;
    native.topmost = false;
    native.blur_behind = true;
    return native;
}

void UIAboutWindow::onTick(float seconds) {
    (void)seconds;
}

void UIAboutWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SAbstractWindow::onConstruct(args);
    Orv::SResourceManager* resources = Resources();

    // The glow behind everything, in the card's rounded shape.
    Orv::SBorder::ConstructArgs glowArgs = LogoParts::LightArgs(Orv::SBackgroundSize::Contain);

    // The whole card moves the window; what lies above it lets the pointer through, except the buttons.
    Orv::SAppWindowHitArea::ConstructArgs dragArgs = Orv::SAppWindowHitArea::MakeConstructArgs();
    // With the Caption hit kind, a press on this area is treated as a press on the title bar.
    dragArgs.kind = static_cast<int>(Orv::SAppWindow::HitArea::Caption);

    // The logo drops 40 units while it fades in.
    UIQvLogo::ConstructArgs logoArgs = UIQvLogo::MakeConstructArgs();
    // Hit-test invisible, so presses on the logo fall through to the drag area beneath it.
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(logoArgs)
        .Perspective(1200.0f, false)
        .Width(150.0f, false)
        .Height(150.0f, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(10.0f, 40.0f, 0.0f, 0.0f), false)
        .Visibility(Orv::EVisibility::HitTestInvisible, false);
    if (Orv::SWidget_Style* appearing = Appearing(logoArgs)) {
        // The start pose is transparent, with the second margin value at 0 instead of 40. Opacity
        // eases over 0.7 s and margin over 1.0 s, both after a 0.2 s delay.
        appearing->Opacity(0.0f, true)
            .Margin(Orv::SRectF(10.0f, 0.0f, 0.0f, 0.0f), true)
            .Transition({Eased("opacity", 0.7f, 0.2f), Eased("margin", 1.0f, 0.2f)}, true);
    }
    m_logo = Orv::ControlParts::Make<UIQvLogo>(logoArgs);

    // The engine's logo picture tilts up into place.
    Orv::SBorder::ConstructArgs pictureArgs = LogoParts::EnginePictureArgs(Orv::EVAlign::Top);

    Orv::SStackBox::ConstructArgs creditArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(creditArgs).Margin(Orv::SRectF(7.0f, 0.0f, 10.0f, 0.0f), false);
    FadeIn(creditArgs);
    // Right-aligned and placed after a spacer, so the version sits at the right end of the credit
    // row.
    m_version_label = UiParts::MakeLabel(VersionText(), {.color = TextColor, .hAlign = Orv::EHAlign::Right});
    creditArgs.PushChild(0)[UiParts::MakeLabel(Orv::U8String(ProjectTexts::CreditLine), {.color = TextColor})]
        .PushChild(0)[MakeSpacer()]
        .PushChild(0)[m_version_label];

    Orv::SLabel::ConstructArgs linkTextArgs;
    linkTextArgs.Text(Orv::U8String("官网"));
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(linkTextArgs).FontSize(11, false);
    Orv::SButtonBox::ConstructArgs linkArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(linkArgs)
        .Cursor(Orv::EWidgetCursor::Hand, false)
        .Margin(Orv::SRectF(5.0f, 0.0f, 10.0f, 0.0f), false);
    if (auto* hover = dynamic_cast<Orv::SWidget_Style*>(linkArgs.getState(Orv::U8String("hover")))) {
        hover->OverlayColor(Orv::SColorF::Aqua, true);
    }
    linkArgs.MouseClick([](const Orv::SPointerEvent&) {
        // Opens the project page through the shell; without a running application the click does
        // nothing.
        if (Orv::SApplication* application = Orv::SApplication::Get()) {
            application->shellExecute(ProjectTexts::ProjectPage());
        }
    });
    linkArgs[Orv::ControlParts::Make<Orv::SLabel>(linkTextArgs)];
    m_link_button = Orv::ControlParts::Make<Orv::SButtonBox>(linkArgs);

    Orv::SStackBox::ConstructArgs contactArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(contactArgs).Margin(Orv::SRectF(7.0f, 0.0f, 0.0f, 0.0f), false);
    // The contact row uses the same FadeIn timing as the credit row, so the two appear together.
    FadeIn(contactArgs);
    contactArgs.PushChild(0)[UiParts::MakeLabel(ProjectTexts::ContactAddress(), {.color = TextColor})]
        .PushChild(0)[MakeSpacer()]
        .PushChild(0)[m_link_button];

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(columnArgs)
        .Fill(true, false)
        .HClamp(Orv::EClamp::NoClamp, false)
        .Margin(Orv::SRectF(0.0f, 50.0f, 34.0f, 30.0f), false);
    columnArgs.PushChild(0)[Orv::ControlParts::Make<Orv::SBorder>(pictureArgs)]
        .PushChild(0)[Orv::ControlParts::Make<Orv::SHorizontalBox>(creditArgs)]
        .PushChild(0)[Orv::ControlParts::Make<Orv::SHorizontalBox>(contactArgs)];

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    rowArgs.PushChild(0)[m_logo].PushChild(0)[Orv::ControlParts::Make<Orv::SVerticalBox>(columnArgs)];

    Orv::SSvgIcon::ConstructArgs closeIconArgs = Orv::SSvgIcon::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(closeIconArgs)
        .Svg(resources != nullptr ? resources->loadSvg(Orv::U8String("resources/icon_close.svg")) : nullptr, false);
    Orv::SButtonBox::ConstructArgs closeArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(closeArgs)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(10.0f), false)
        .OverlayColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), false);
    if (auto* hover = dynamic_cast<Orv::SWidget_Style*>(closeArgs.getState(Orv::U8String("hover")))) {
        hover->OverlayColor(Orv::SColorF("#ff9c9c"), true);
    }
    // Captures this. The button sits inside this window's own tree, and a click destroys the
    // window together with all its parts.
    closeArgs.MouseClick([this](const Orv::SPointerEvent&) { destroyAll(false); });
    closeArgs[Orv::ControlParts::Make<Orv::SSvgIcon>(closeIconArgs)];
    m_close_button = Orv::ControlParts::Make<Orv::SButtonBox>(closeArgs);

    Orv::SBorder::ConstructArgs cardArgs;
    // The margins leave a see-through band inside the window around the card, with 70 on one side
    // and 20 on the others. The corners are rounded with radius 15.
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(cardArgs)
        .BackgroundColor(Orv::SColorF("#1d242d"), false)
        .BorderRadius(Orv::SRectCornerF(15.0f), false)
        .Border(Orv::SRectF(0.0f), false)
        .Margin(Orv::SRectF(20.0f, 70.0f, 20.0f, 20.0f), false);
    // Order matters here. The glow comes first, then the drag area over it, then the logo row and
    // close button, so those lie above the drag area.
    cardArgs.PushChild(0)[Orv::ControlParts::Make<Orv::SBorder>(glowArgs)]
        .PushChild(0)[Orv::ControlParts::Make<Orv::SAppWindowHitArea>(dragArgs)]
        .PushChild(0)[Orv::ControlParts::Make<Orv::SHorizontalBox>(rowArgs)]
        .PushChild(0)[m_close_button];
    auto* card = Orv::ControlParts::Make<Orv::SBorder>(cardArgs);
    // Added as the window's content, so the card and every part inside it belong to the window
    // from this point on.
    addWidget(card);
    // Without a compositor the see-through margin would show black: the window is cut to the card.
    setOpaquePanel(card);
}

} // namespace Qvk
