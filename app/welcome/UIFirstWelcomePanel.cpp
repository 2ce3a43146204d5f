/*
 * Plays the first-run welcome: a field backdrop with a glow, six centred lines shown one after
 * another, then a start button whose click speeds up the viewer, blurs and whitens the scene, and
 * removes the panel. onConstruct builds the widget tree once and keeps pointers to the parts the
 * script changes. onTick drives everything from two clocks. Total time holds back the first two
 * quiet seconds, and stage time, which nextStage resets unless told not to, times each step of
 * runScript's stage machine. stepVolume runs beside the script: it raises the example song that
 * openSong starts with the first line, and after the click it lowers, then restores, the player's
 * volume.
 */
#include "app/welcome/UIFirstWelcomePanel.h"

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ExampleProjectsPkgReader.h"
#include "app/services/ProgramHost.h"
#include "app/ui/WindowLook.h"
#include "app/welcome/SFWBk.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/player/Player.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIFirstWelcomePanel, Orv::SBox);
ORV_REFLECT_FIELDS(UIFirstWelcomePanel) {}

// Stage 0 shows entry 0 and the even stages 2 to 10 show entry stage / 2, so all six lines appear
// in order.
const char* const UIFirstWelcomePanel::Lines[6] = {
    "欢迎来到Quavertonwick！",     "在这里，音符与旋律交织",
    "每个人都能感受韵律的触动",    "即便你曾经怀疑自己是否拥有那份天赋",
    "让我们一起探索Quavertonwick", "释放你的灵感与创意，编织出属于你自己的音乐篇章！",
};

using WindowLook::Eased;

namespace {

const Orv::U8String NormalState("normal");
const Orv::U8String VisibleState("visible");
const Orv::U8String HiddenState("hidden");
const Orv::U8String NonInitState("non-init");

// Nothing happens during the panel's first seconds, while the field fades in.
constexpr float QuietTime = 2.0f;
// A line stays this long after it was put up; the next one comes after LineGap more.
constexpr float LineTime = 2.8f;
constexpr float LineGap = 1.0f;
// The music rises to SongVolume while the lines show, at 1 / 5 per second.
constexpr float SongVolume = 0.4f;
constexpr float SongRiseTime = 5.0f;
// After the click: down at 0.5 per second until below 0.2, a pause of 2 s, then up at 1 / 6 per second to 1.
constexpr float FallRate = 0.5f;
constexpr float LowVolume = 0.2f;
constexpr float RaisePause = 2.0f;
constexpr float RaiseTime = 6.0f;
// The viewer's speed once the start button was clicked.
constexpr float LeavingSpeed = 300.0f;

// Gives null when the state is missing or its style is of another type; every caller checks for
// that.
template <typename Style> Style* StateOf(Orv::SAbstractConstructArgs& args, const Orv::U8String& name) {
    return dynamic_cast<Style*>(args.getState(name));
}

// Fades in over 3 s, 0.2 s after the panel's first frame.
void FadeInOnFirstPaint(Orv::SAbstractConstructArgs& args) {
    if (auto* appearing = StateOf<Orv::SWidget_Style>(args, NonInitState)) {
        appearing->Opacity(0.0f, true).Transition({Eased("opacity", 3.0f, 0.2f)}, true);
    }
}

Orv::SImage* LoadPanelImage(const char* name) {
    Orv::SApplication* application = Orv::SApplication::Get();
    Orv::SResourceManager* resources = application != nullptr ? application->getResourceManager() : nullptr;
    // Gives null when there is no application or no resource manager.
    return resources != nullptr ? resources->loadImage(Orv::U8String(name)) : nullptr;
}

Orv::SSvgImage* CloseGlyph() {
    const Orv::SEmbeddedResources* resources = Orv::StyleEmbeddedResources();
    return resources != nullptr ? resources->m_WindowCloseIcon : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction

void UIFirstWelcomePanel::ConstructArgs::construct() {
    Orv::SBox::ConstructArgs::construct();
    auto& style = Orv::ControlParts::StyleOf<Orv::SBox_Style>(*this);
    // The panel's own 4 s opacity transition is what runs when the Blurring stage puts the panel
    // into its hidden state.
    style.Transition({Eased("opacity", 4.0f)}, false);
    if (auto* hidden = StateOf<Orv::SWidget_Style>(*this, HiddenState)) {
        hidden->Opacity(0.0f, true);
    }
}

UIFirstWelcomePanel::UIFirstWelcomePanel() = default;

UIFirstWelcomePanel::~UIFirstWelcomePanel() = default;

UIFirstWelcomePanel::ConstructArgs UIFirstWelcomePanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIFirstWelcomePanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIFirstWelcomePanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        // An explicit package path here takes precedence over the default one in packagePath.
        m_examples_package = own->examplesPackage;
    }

    // The blue glow over the field.
    Orv::SBorder::ConstructArgs lightArgs;
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(lightArgs)
        .BackgroundImage(LoadPanelImage("resources/texture_init_bk_light.png"), false)
        .BackgroundImageTint(true, false)
        .BackgroundColor(Orv::SColorF("#004dff"), false)
        .BackgroundSize(Orv::SBackgroundSize(Orv::SBackgroundSize::Fill), false)
        .Border(Orv::SRectF(0.0f), false)
        .Opacity(0.4f, false);
    FadeInOnFirstPaint(lightArgs);

    SFWBk::ConstructArgs backgroundArgs = SFWBk::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(backgroundArgs).Opacity(1.0f, false);
    FadeInOnFirstPaint(backgroundArgs);
    // Kept so that the start click can change the viewer's speed.
    m_background = Orv::ControlParts::Make<SFWBk>(backgroundArgs);

    // A line fades in within 1 s while it shrinks from 1.2 to its size over 4 s, and fades out again.
    Orv::SLabel::ConstructArgs labelArgs;
    // Stays empty until showLine sets the first line.
    labelArgs.Text(Orv::U8String(""));
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(labelArgs)
        .FontSize(23, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .RenderTransform_Scale(Orv::SVec3(1.2f, 1.2f, 1.2f), false)
        .Opacity(0.0f, false)
        .Transition({Eased("opacity", 1.0f), Eased("transform", 4.0f)}, false);
    if (auto* visible = StateOf<Orv::SLabel_Style>(labelArgs, VisibleState)) {
        visible->Opacity(1.0f, true)
            .RenderTransform_Scale(Orv::SVec3(1.0f, 1.0f, 1.0f), true)
            .RenderTransform_Rotation(Orv::SRotator(0.0f, 0.0f, 0.0f), true);
    }
    m_message_label = Orv::ControlParts::Make<Orv::SLabel>(labelArgs);

    Orv::SLabel::ConstructArgs startTextArgs;
    startTextArgs.Text(Orv::U8String("开启"));
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(startTextArgs)
        .FontSize(15, false)
        .Margin(Orv::SRectF(25.0f, 6.0f, 25.0f, 6.0f), false);
    Orv::SButtonBox::ConstructArgs startArgs;
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(startArgs)
        .BorderRadius(Orv::SRectCornerF(50.0f), false)
        .BackgroundColor(Orv::SColorF("#0096ff"), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Visibility(Orv::EVisibility::Hidden, false)
        .Transition({Eased("opacity", 1.0f), Eased("background-color", 1.0f)}, false);
    if (auto* hidden = StateOf<Orv::SButtonBox_Style>(startArgs, HiddenState)) {
        hidden->Opacity(0.0f, true);
    }
    if (auto* hover = StateOf<Orv::SButtonBox_Style>(startArgs, Orv::U8String("hover"))) {
        hover->BackgroundColor(Orv::SColorF("#a66aff"), true);
    }
    // The delegate holds the panel pointer and forwards the click to onStartButtonClick.
    startArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIFirstWelcomePanel* panel, const Orv::SPointerEvent&) { panel->onStartButtonClick(); }));
    startArgs[Orv::ControlParts::Make<Orv::SLabel>(startTextArgs)];
    m_start_button = Orv::ControlParts::Make<Orv::SButtonBox>(startArgs);

    Orv::SBox::ConstructArgs buttonRowArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(buttonRowArgs).Margin(Orv::SRectF(0.0f, 150.0f, 0.0f, 0.0f), false);
    buttonRowArgs[m_start_button];

    Orv::SBox::ConstructArgs contentArgs = Orv::SBox::MakeConstructArgs();
    // The glow, the field, the line label and the button row are added in this order.
    contentArgs[Orv::ControlParts::Make<Orv::SBorder>(lightArgs)];
    contentArgs[m_background];
    contentArgs[m_message_label];
    contentArgs[Orv::ControlParts::Make<Orv::SBox>(buttonRowArgs)];
    m_content_box = Orv::ControlParts::Make<Orv::SBox>(contentArgs);

    // Blurs the scene and whitens it when leaving; never in the pointer's way.
    Orv::SEffectView::ConstructArgs blurArgs = Orv::SEffectView::MakeConstructArgs();
    // Stays transparent until the Clicked stage sets its visible state. Its 3 s fade is done by
    // the time Blurring waits 4 s.
    Orv::ControlParts::StyleOf<Orv::SEffectView_Style>(blurArgs)
        .Blur(0.5f, false)
        .BackgroundColor(Orv::SColorF::White, false)
        .Opacity(0.0f, false)
        .Visibility(Orv::EVisibility::HitTestInvisible, false)
        .Transition({Eased("opacity", 3.0f)}, false);
    if (auto* visible = StateOf<Orv::SEffectView_Style>(blurArgs, VisibleState)) {
        visible->Opacity(1.0f, true);
    }
    m_blur_overlay = Orv::ControlParts::Make<Orv::SEffectView>(blurArgs);

    Orv::SBorder::ConstructArgs coverArgs;
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(coverArgs)
        .BackgroundColor(Orv::SColorF::White, false)
        .Border(Orv::SRectF(0.0f), false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    m_white_cover = Orv::ControlParts::Make<Orv::SBorder>(coverArgs);

    Orv::SSvgIcon::ConstructArgs crossArgs = Orv::SSvgIcon::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(crossArgs)
        .Svg(CloseGlyph(), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    Orv::SButtonBox::ConstructArgs closeArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(closeArgs)
        .Padding(Orv::SRectF(15.0f), false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false);
    if (auto* hover = StateOf<Orv::SButtonBox_Style>(closeArgs, Orv::U8String("hover"))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 0.0f, 0.0f, 0.3f), true);
    }
    if (auto* press = StateOf<Orv::SButtonBox_Style>(closeArgs, Orv::U8String("press"))) {
        press->BackgroundColor(Orv::SColorF(1.0f, 0.0f, 0.0f, 0.2f), true);
    }
    closeArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIFirstWelcomePanel* panel, const Orv::SPointerEvent&) { panel->onCloseButtonClick(); }));
    closeArgs[Orv::ControlParts::Make<Orv::SSvgIcon>(crossArgs)];
    m_close_button = Orv::ControlParts::Make<Orv::SButtonBox>(closeArgs);

    Orv::SBorder::ConstructArgs sceneArgs;
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(sceneArgs)
        .BackgroundColor(Orv::SColorF("#141822"), false)
        .Border(Orv::SRectF(0.0f), false);
    sceneArgs[m_content_box];
    sceneArgs[m_blur_overlay];
    sceneArgs[m_white_cover];
    // The close button comes after the overlays, and the overlays never take hit tests, so it
    // stays clickable throughout.
    sceneArgs[m_close_button];
    addWidget(Orv::ControlParts::Make<Orv::SBorder>(sceneArgs));

    // Puts the button into the hidden state, whose opacity is 0, until stage 11.
    m_start_button->setState(HiddenState, true, true);
}

// ---------------------------------------------------------------------------------------------------------
// Buttons

void UIFirstWelcomePanel::onStartButtonClick() {
    // Stops the song's rise so that it does not work against the fall that mode 1 starts.
    m_music_started = false;
    m_volume_mode = 1;
    m_stage = Clicked;
    // Resets the stage clock so that Blurring's 4 s and FadingOut's 8 s count from the click.
    m_stage_time = 0.0f;
    if (m_background != nullptr) {
        // Raises the forward speed from the default 20 to 300 world units per second.
        m_background->setForwardSpeed(LeavingSpeed);
    }
}

void UIFirstWelcomePanel::onCloseButtonClick() {
    Orv::SAbstractWindow* root = getRootWindow();
    Orv::SAppWindow* native = root != nullptr ? root->getAppWindow() : nullptr;
    if (native != nullptr) {
        // Posted like the system's close command: the window's own closing path decides.
        native->postClose();
    }
}

// ---------------------------------------------------------------------------------------------------------
// The script

void UIFirstWelcomePanel::onTick(float seconds) {
    Orv::SBox::onTick(seconds);
    m_total_time += seconds;
    // During the first 2 s neither the stage clock, the volume nor the script moves.
    if (m_total_time <= QuietTime) {
        return;
    }
    m_stage_time += seconds;
    stepVolume(seconds);
    runScript();
}

void UIFirstWelcomePanel::stepVolume(float seconds) {
    Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return;
    }
    if (m_music_started) {
        // Rises at 0.2 per second, so it takes 2 s to go from 0 to 0.4.
        player->setVolume(std::min(player->getVolume() + seconds / SongRiseTime, SongVolume));
    }
    // Mode 0 or below means the start button has not been clicked.
    if (m_volume_mode <= 0) {
        return;
    }
    if (m_volume_mode == 1) {
        // Falls at 0.5 per second, so going from 0.4 to below 0.2 takes just over 0.4 s.
        player->setVolume(std::max(player->getVolume() - seconds * FallRate, 0.0f));
    } else {
        // m_raise_delay counts the time spent in mode 2. The volume rises only after 2 s there,
        // taking about 4.8 s to go from 0.2 to 1.
        if (m_raise_delay > RaisePause) {
            player->setVolume(std::min(player->getVolume() + seconds / RaiseTime, 1.0f));
        }
        m_raise_delay += seconds;
    }
    // Tested after every step, so the switch to mode 2 happens in the same tick the volume drops
    // below 0.2. In mode 2 it only sets the same value again.
    if (player->getVolume() < LowVolume) {
        m_volume_mode = 2;
    }
}

void UIFirstWelcomePanel::nextStage(bool resetTime) {
    // The stages are consecutive integers, and this walks them one at a time.
    ++m_stage;
    if (resetTime) {
        m_stage_time = 0.0f;
    }
}

void UIFirstWelcomePanel::showLine(const char* text) {
    m_message_label->setText(Orv::U8String(text));
    m_message_label->setState(VisibleState, true, false);
}

void UIFirstWelcomePanel::runScript() {
    switch (m_stage) {
    // The first line appears 1 s into stage time, which is 3 s after the panel's first tick. The
    // song starts at the same moment.
    case Waiting:
        if (m_stage_time > LineGap) {
            openSong();
            showLine(Lines[0]);
            nextStage();
        }
        return;
    case 1:
    case 3:
    case 5:
    case 7:
    case 9:
        // Odd stages: once a line has been up for 2.8 s, the normal state fades it out.
        if (m_stage_time > LineTime) {
            m_message_label->setState(NormalState, true, false);
            nextStage();
        }
        return;
    case 2:
    case 4:
    case 6:
    case 8:
    case 10:
        if (m_stage_time > LineGap) {
            // For example, stage 2 shows entry 1 and stage 10 shows entry 5.
            showLine(Lines[m_stage / 2]);
            nextStage();
        }
        return;
    case 11:
        if (m_stage_time > LineTime) {
            m_start_button->setState(NormalState, true, false);
            m_start_button->getStyle()->setVisibility(Orv::EVisibility::Visible);
            // Leaves the stage clock running.
            nextStage(false);
        }
        return;
    case Clicked:
        // Lasts a single tick: it starts the blur overlay's fade-in and moves on.
        m_blur_overlay->setState(VisibleState, true, false);
        nextStage();
        return;
    case Blurring:
        // 4 s after the click, the blur is swapped for the white cover, the panel's 4 s fade-out
        // starts and the content is hidden.
        if (m_stage_time > 4.0f) {
            m_blur_overlay->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
            m_white_cover->getStyle()->setVisibility(Orv::EVisibility::Visible);
            setState(HiddenState, true, false);
            m_content_box->getStyle()->setVisibility(Orv::EVisibility::Hidden);
            nextStage(false);
        }
        return;
    case FadingOut:
        // Because Blurring did not reset the clock, 8 s after the click is 4 s after the fade-out
        // began, which is the length of the panel's opacity transition.
        if (m_stage_time > 8.0f) {
            // Gone is set before destroying, so no later tick can come back into this case.
            m_stage = Gone;
            destroyAll(false);
        }
        return;
    default:
        return;
    }
}

Orv::U8String UIFirstWelcomePanel::packagePath() const {
    if (!m_examples_package.empty()) {
        return m_examples_package;
    }
    const ProgramHost* application = ProgramHost::Get();
    // The default path is resolved only when the host's resource manager is an AppResourceManager.
    // Otherwise the bare default path is used.
    if (const auto* resources = application != nullptr
                                    ? dynamic_cast<const AppResourceManager*>(application->getResourceManager())
                                    : nullptr) {
        return resources->resolve(Orv::U8String(ExampleProjectsPkgReader::DefaultPath));
    }
    return Orv::U8String(ExampleProjectsPkgReader::DefaultPath);
}

void UIFirstWelcomePanel::openSong() {
    ProgramHost* application = ProgramHost::Get();
    if (application == nullptr) {
        return;
    }
    ExampleProjectsPkgReader package(packagePath());
    const ExampleProjectsPkgReader::File* entry = package.findFile(Orv::U8String(SongName));
    // If the song is not found, nothing plays and m_music_started stays false, so stepVolume never
    // raises the volume.
    if (entry == nullptr) {
        return;
    }
    const ExampleProjectsPkgReader::File song = *entry;
    application->openExampleProject(song);
    UIProjectEditor* projectEditor = application->getProjectEditor();
    Player* player = AppHost::Get().getPlayer();
    // The project stays open, but without an editor or a player the music is not started.
    if (projectEditor == nullptr || player == nullptr) {
        return;
    }
    if (UIMidiPanel* midiPanel = projectEditor->getMidiPanel()) {
        // Makes the MIDI panel follow playback.
        midiPanel->autoFollow = true;
        midiPanel->updateAutoFollowButton();
    }
    player->play();
    // Set to 0 right after play, so that stepVolume raises the song from silence.
    player->setVolume(0.0f);
    m_music_started = true;
}

} // namespace Qvk
