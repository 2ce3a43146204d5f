/*
 * Builds the audio-device warning once, in onConstruct, and keeps no widget in a field, so its
 * content never changes afterwards. A blurred, half-black layer holds a centred row with a warning
 * icon and a column. The column holds the message, a retry button and a settings button. The two
 * buttons reach the program only through ProgramHost::Get() at click time, so a click does nothing
 * while no host exists.
 */
#include "app/editor/UIAudioExceptionPanel.h"

#include "app/services/ProgramHost.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIAudioExceptionPanel, Orv::SBox);
ORV_REFLECT_FIELDS(UIAudioExceptionPanel) {}

// The arguments carry a fresh SBox_Style from the start.
UIAudioExceptionPanel::ConstructArgs::ConstructArgs() {
    style = Orv::SStyleAdaper(new Orv::SBox_Style());
}

UIAudioExceptionPanel::UIAudioExceptionPanel() = default;

UIAudioExceptionPanel::~UIAudioExceptionPanel() = default;

// Returns a value already passed through construct(), for building the panel in code;
// newConstructArgs below does the same on the heap.
UIAudioExceptionPanel::ConstructArgs UIAudioExceptionPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIAudioExceptionPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The base construction runs first, so the box's own arguments are applied before any child is
// added.
void UIAudioExceptionPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    // One amber colour, shared by the icon and the message so that both read as a warning.
    const Orv::SColorF warning(1.0f, 0.67f, 0.18f, 1.0f);

    // With no application or no resource manager the image stays null, and the icon is still built
    // with that null image.
    Orv::SSvgImage* image = nullptr;
    if (Orv::SApplication* application = Orv::SApplication::Get();
        application != nullptr && application->getResourceManager() != nullptr) {
        image = application->getResourceManager()->loadSvg(Orv::U8String("resources/icon_audio_exception.svg"));
    }
    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(image, false)
        .Color(warning, false)
        .Margin(Orv::SRectF(8.0f), false);

    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(Orv::U8String("音频设备异常！"));
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(labelArgs).Color(warning, false).FontSize(20, false);

    Orv::SButton::ConstructArgs retryArgs = Orv::SButton::MakeConstructArgs();
    retryArgs.Text(Orv::U8String("尝试刷新"));
    // The host is looked up when the button is clicked, not at construction, and the handler does
    // nothing if there is none.
    retryArgs.MouseClick([](const Orv::SPointerEvent&) {
        if (ProgramHost* application = ProgramHost::Get()) {
            application->restartAudioDevice();
        }
    });
    // Only the retry button gets a border, which sets it apart from the settings button beside it.
    Orv::ControlParts::StyleOf<Orv::SButton_Style>(retryArgs)
        .Border(Orv::SRectF(1.0f), false)
        .BorderColor(Orv::SColorF(0.35f, 0.54f, 0.73f, 1.0f), false)
        .Margin(Orv::SRectF(4.0f), false);

    Orv::SButton::ConstructArgs settingsArgs = Orv::SButton::MakeConstructArgs();
    settingsArgs.Text(Orv::U8String("检查音频设置"));
    settingsArgs.MouseClick([](const Orv::SPointerEvent&) {
        if (ProgramHost* application = ProgramHost::Get()) {
            application->showAppSettingWindow();
        }
    });
    Orv::ControlParts::StyleOf<Orv::SButton_Style>(settingsArgs).Margin(Orv::SRectF(4.0f), false);

    // The column centres its three entries vertically within a 20-unit margin.
    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(columnArgs)
        .Margin(Orv::SRectF(20.0f), false)
        .VAlign(Orv::EVAlign::Center, false);
    columnArgs[Orv::ControlParts::Make<Orv::SLabel>(labelArgs)];
    columnArgs[Orv::ControlParts::Make<Orv::SButton>(retryArgs)];
    columnArgs[Orv::ControlParts::Make<Orv::SButton>(settingsArgs)];

    // The row centres the icon and the column both ways, so the notice sits in the middle of the
    // panel's area.
    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(rowArgs)
        .Margin(Orv::SRectF(4.0f), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    rowArgs[Orv::ControlParts::Make<Orv::SSvgIcon>(iconArgs)];
    rowArgs[Orv::ControlParts::Make<Orv::SVerticalBox>(columnArgs)];

    // Everything below this layer is seen through a 0.5 blur and a half-black tint, which dims
    // whatever the notice covers.
    Orv::SEffectView::ConstructArgs effectArgs = Orv::SEffectView::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SEffectView_Style>(effectArgs)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), false)
        .Blur(0.5f, false);
    // The nesting is effect view, then row, then icon and column, then label and the two buttons.
    // Only the effect view is added to the panel itself.
    effectArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(rowArgs)];
    addWidget(Orv::ControlParts::Make<Orv::SEffectView>(effectArgs));
}

} // namespace Qvk
