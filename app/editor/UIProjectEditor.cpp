/*
 * Builds the project editor's content. A row holds the MIDI, channel and virtual keyboard panels
 * stacked on the left and the 180-wide track panel on the right, with an info card and an
 * audio-problem card layered over it. On construction it installs the project's track and channel
 * change callbacks, which reach the panels only through weak references, and records itself in
 * ListeningEditor. onDestruct removes those callbacks only while this editor still owns them and
 * the project is the same one. Each tick shows the audio card when the player's audio device is
 * not working. It also stores the panel switches in the preferences and keeps at most one drawing
 * generator window open.
 */
#include "app/editor/UIProjectEditor.h"

#include "app/editor/UIAudioExceptionPanel.h"
#include "app/editor/UIInfoPanel.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIVirtualKeyboardPanel.h"
#include "app/generator/UIDrawingGeneratorWindow.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/services/Tutorial.h"
#include "app/services/WindowPlacement.h"
#include "app/tracks/UITrackPanel.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIProjectEditor, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIProjectEditor) {}

namespace {

// The editor whose panels the project's callbacks reach; one at a time.
UIProjectEditor* ListeningEditor = nullptr;

// Null both for an empty reference and for a widget that is already destroyed, so callers never
// touch a torn-down panel or window.
template <typename W> W* Alive(const Orv::SWidgetRef<W>& ref) {
    W* widget = ref.get();
    return widget != nullptr && !widget->isDestroyed() ? widget : nullptr;
}

// Every entry lasts 0.3 s with no delay. Opacity always eases out cubically, transform uses the
// given easing, and visibility is added only when asked for, which the hidden state does.
Orv::SArray<Orv::STransitionProperty> Transitions(Orv::EEasingFunction transform, bool visibility) {
    Orv::SArray<Orv::STransitionProperty> list;
    list.append(Orv::STransitionProperty(Orv::U8String("opacity"), 0.3f, 0.0f, Orv::EEasingFunction::EaseOutCubic));
    list.append(Orv::STransitionProperty(Orv::U8String("transform"), 0.3f, 0.0f, transform));
    if (visibility) {
        list.append(
            Orv::STransitionProperty(Orv::U8String("visibility"), 0.3f, 0.0f, Orv::EEasingFunction::EaseOutCubic));
    }
    return list;
}

// The state name shared by construction, toggleInfoPanel and hideInfoPanel to hide the info card.
const Orv::U8String HiddenState("hidden");

} // namespace

UIProjectEditor::ConstructArgs::ConstructArgs() {
    style = Orv::SStyleAdaper(new Orv::SControlWidget_Style());
}

UIProjectEditor::UIProjectEditor() = default;

// Clears the global if it still points here, so it never names a freed editor.
UIProjectEditor::~UIProjectEditor() {
    if (ListeningEditor == this) {
        ListeningEditor = nullptr;
    }
}

UIProjectEditor::ConstructArgs UIProjectEditor::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIProjectEditor::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The panels must exist before listenToProject captures them and before rebuildTracks runs.
// m_last_audio_device_ok = 0xFF matches neither 0 nor 1, so the first tick always sets the audio
// card's visibility.
void UIProjectEditor::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_main_window = own->mainWindow;
    }
    Editor* editor = AppHost::Get().getEditor();
    Project* project = editor != nullptr ? editor->getProject() : nullptr;

    addWidget(buildPanels());
    if (project != nullptr) {
        listenToProject(*project);
    }
    buildInfoPanel(project);
    m_track_panel->rebuildTracks();
    buildAudioExceptionPanel();
    m_last_audio_device_ok = 0xFF;
}

void UIProjectEditor::listenToProject(Project& project) {
    // The callbacks outlive this editor's panels (the project stays when the editor goes): they hold weak
    // references, and the editor takes them back when it is destroyed.
    const Orv::SWidgetRef<UITrackPanel> tracks(m_track_panel);
    const Orv::SWidgetRef<UIChannelPanel> channels(m_channel_panel);
    project.setTracksChangedCallBack([tracks]() {
        if (UITrackPanel* panel = Alive(tracks)) {
            panel->rebuildTracks();
        }
    });
    // A channel change refreshes the channel panel and then rebuilds the tracks. Each step is
    // skipped if its panel is gone.
    project.setChannelsChangedCallBack([tracks, channels]() {
        if (UIChannelPanel* panel = Alive(channels)) {
            panel->refresh();
        }
        if (UITrackPanel* panel = Alive(tracks)) {
            panel->rebuildTracks();
        }
    });
    // Remembered so onDestruct can tell whether the callbacks are still on this project.
    m_listened_project = &project;
    ListeningEditor = this;
}

// The channel and keyboard panels start visible only when their preference is on; without a
// ProgramHost both start collapsed. The MIDI panel and the track panel fill the space left. Each
// panel is stored in its member for the toggles and the callbacks.
Orv::SWidget* UIProjectEditor::buildPanels() {
    const UserConfig* preferences = ProgramHost::Get() != nullptr ? &ProgramHost::Get()->getUserConfig() : nullptr;
    const bool channelPanel = preferences != nullptr && preferences->channelPanelEnabled;
    const bool keyboardPanel = preferences != nullptr && preferences->virtualKeyboardEnabled;
    const Orv::SRectF gapBelow(0.0f, 0.0f, 0.0f, 4.0f);

    UIMidiPanel::ConstructArgs midiArgs = UIMidiPanel::MakeConstructArgs();
    midiArgs.editor = this;
    Orv::ControlParts::StyleOf<Orv::SWidget_Style>(midiArgs).Fill(true, false).Margin(gapBelow, false);
    m_midi_panel = Orv::ControlParts::Make<UIMidiPanel>(midiArgs);

    UIChannelPanel::ConstructArgs channelArgs = UIChannelPanel::MakeConstructArgs();
    channelArgs.editor = this;
    Orv::ControlParts::StyleOf<Orv::SWidget_Style>(channelArgs)
        .Height(200.0f, false)
        .Margin(gapBelow, false)
        .Visibility(channelPanel ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed, false);
    m_channel_panel = Orv::ControlParts::Make<UIChannelPanel>(channelArgs);

    UIVirtualKeyboardPanel::ConstructArgs keyboardArgs = UIVirtualKeyboardPanel::MakeConstructArgs();
    keyboardArgs.editor = this;
    Orv::ControlParts::StyleOf<Orv::SWidget_Style>(keyboardArgs)
        .Height(55.0f, false)
        .Margin(gapBelow, false)
        .Visibility(keyboardPanel ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed, false);
    m_virtual_keyboard_panel = Orv::ControlParts::Make<UIVirtualKeyboardPanel>(keyboardArgs);

    UITrackPanel::ConstructArgs trackArgs = UITrackPanel::MakeConstructArgs();
    trackArgs.editor = this;
    Orv::ControlParts::StyleOf<Orv::SWidget_Style>(trackArgs).Fill(true, false);
    m_track_panel = Orv::ControlParts::Make<UITrackPanel>(trackArgs);

    // The left column fills the row's width; the right column is fixed at 180.
    Orv::SStackBox::ConstructArgs leftArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(leftArgs).Fill(true, false);
    leftArgs[m_midi_panel];
    leftArgs[m_channel_panel];
    leftArgs[m_virtual_keyboard_panel];

    Orv::SStackBox::ConstructArgs rightArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(rightArgs).Width(180.0f, false);
    rightArgs[m_track_panel];

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(rowArgs).Fill(true, false);
    rowArgs[Orv::ControlParts::Make<Orv::SVerticalBox>(leftArgs)];
    rowArgs[Orv::ControlParts::Make<Orv::SVerticalBox>(rightArgs)];

    Orv::SStackBox::ConstructArgs rootArgs = Orv::SVerticalBox::MakeConstructArgs();
    rootArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(rowArgs)];
    return Orv::ControlParts::Make<Orv::SVerticalBox>(rootArgs);
}

// The card is built in the hidden state: transparent, scaled to 0.8, moved and rotated away. It is
// switched to "normal", after a refresh, only when the project asks for it on opening and no
// tutorial runs.
void UIProjectEditor::buildInfoPanel(const Project* project) {
    UIInfoPanel::ConstructArgs infoArgs = UIInfoPanel::MakeConstructArgs();
    infoArgs.editor = this;
    auto& base = Orv::ControlParts::StyleOf<Orv::SBorder_Style>(infoArgs);
    base.HAlign(Orv::EHAlign::Center, false).VAlign(Orv::EVAlign::Center, false);
    base.Perspective(1000.0f, false).RenderTransform_Rotation(Orv::SRotator(0.0f, 0.0f, 0.0f), false);
    base.Opacity(1.0f, false).Transition(Transitions(Orv::EEasingFunction::EaseOutCubic, false), false);
    if (auto* hidden = dynamic_cast<Orv::SBorder_Style*>(infoArgs.getState(HiddenState))) {
        hidden->Opacity(0.0f, true)
            .RenderTransform_Scale(Orv::SVec3(0.8f, 0.8f, 0.8f), true)
            .RenderTransform_Translation(Orv::SVec3(100.0f, 100.0f, 100.0f), true)
            .RenderTransform_Rotation(Orv::SRotator(10.0f, 30.0f, 0.0f), true)
            .Visibility(Orv::EVisibility::Hidden, true)
            .Transition(Transitions(Orv::EEasingFunction::EaseInCubic, true), true);
    }
    m_info_panel = Orv::ControlParts::Make<UIInfoPanel>(infoArgs);
    addWidget(m_info_panel);
    m_info_panel->setState(HiddenState, true, true);
    // A running tutorial keeps the panel hidden.
    if (project != nullptr && project->getShowInfoOnOpening() && GTutorial == nullptr) {
        m_info_panel->refresh();
        m_info_panel->setState(Orv::U8String("normal"), false, true);
    }
}

// Collapsed at first, 300 × 140, centred at the top 80 down and clipped to rounded corners. onTick
// shows it when the audio device fails.
void UIProjectEditor::buildAudioExceptionPanel() {
    UIAudioExceptionPanel::ConstructArgs args = UIAudioExceptionPanel::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(args)
        .Visibility(Orv::EVisibility::Collapsed, false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(10.0f), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(0.0f, 80.0f, 0.0f, 0.0f), false)
        .Width(300.0f, false)
        .Height(140.0f, false);
    m_audio_exception_panel = Orv::ControlParts::Make<UIAudioExceptionPanel>(args);
    addWidget(m_audio_exception_panel);
}

// Closes the generator window and the project settings window before touching the callbacks.
void UIProjectEditor::onDestruct() {
    if (UIDrawingGeneratorWindow* window = Alive(m_generator_window)) {
        window->destroyAll(false);
    }
    m_generator_window = nullptr;
    if (ProgramHost* application = ProgramHost::Get()) {
        application->closeProjectSettingWindow();
    }
    // Only while the callbacks are still this editor's (a later editor may have set its own already), and
    // only on the project they were set on (a project replaced in the meantime took them along).
    Editor* editor = AppHost::Get().getEditor();
    if (ListeningEditor == this && editor != nullptr && editor->getProject() == m_listened_project &&
        m_listened_project != nullptr) {
        m_listened_project->setTracksChangedCallBack({});
        m_listened_project->setChannelsChangedCallBack({});
    }
    if (ListeningEditor == this) {
        ListeningEditor = nullptr;
    }
    m_listened_project = nullptr;
    Orv::SControlWidget::onDestruct();
}

// ok is 1 only with a player whose audio device works. No player counts as 0, which shows the
// card. The style is touched only when ok changes.
void UIProjectEditor::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    const Player* player = AppHost::Get().getPlayer();
    const uint8_t ok = player != nullptr && player->isAudioDeviceWorkNoraml() ? 1 : 0;
    if (ok == m_last_audio_device_ok) {
        return;
    }
    m_last_audio_device_ok = ok;
    m_audio_exception_panel->getStyle()->setVisibility(ok != 0 ? Orv::EVisibility::Collapsed
                                                               : Orv::EVisibility::Visible);
}

// Any press on the editor hides the info card unless the pointer is over it.
Orv::SEventReply UIProjectEditor::onMouseDown(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseDown(event);
    hideInfoPanel();
    return {};
}

// The voltage display is cleared before the panel changes. The choice is written to the
// preferences and saved at once.
void UIProjectEditor::setChannelPanelVisible(bool show) {
    if (Player* player = AppHost::Get().getPlayer()) {
        player->clearVoltageVisualization();
    }
    m_channel_panel->getStyle()->setVisibility(show ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
    if (ProgramHost* application = ProgramHost::Get()) {
        application->getUserConfig().channelPanelEnabled = show;
        application->getUserConfig().save();
    }
}

void UIProjectEditor::setVirtualKeyboardPanelVisible(bool show) {
    m_virtual_keyboard_panel->getStyle()->setVisibility(show ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
    if (ProgramHost* application = ProgramHost::Get()) {
        application->getUserConfig().virtualKeyboardEnabled = show;
        application->getUserConfig().save();
    }
}

// The card is refreshed even when it is about to be hidden.
void UIProjectEditor::toggleInfoPanel() {
    m_info_panel->refresh();
    const bool shown = m_info_panel->getCurrentState() != HiddenState;
    if (shown) {
        m_info_panel->setState(HiddenState, true, false);
    } else {
        m_info_panel->setState(Orv::U8String("normal"), false, false);
    }
}

// Leaves the card up while the pointer is over it.
void UIProjectEditor::hideInfoPanel() {
    if (m_info_panel->getCurrentState() != HiddenState && !m_info_panel->isMouseEnter()) {
        m_info_panel->setState(HiddenState, true, false);
    }
}

// If the window is still alive, it is activated and restored unless maximized. Otherwise a new
// 1000 × 720 window is made, centred on the main frame (or on nothing without a ProgramHost), with
// the root window as its parent.
void UIProjectEditor::showDrawingGeneratorWindow() {
    if (UIDrawingGeneratorWindow* window = Alive(m_generator_window)) {
        if (Orv::SAppWindow* native = window->getAppWindow()) {
            native->activate();
            if (!native->isMaximized()) {
                native->restore();
            }
        }
        return;
    }
    ProgramHost* application = ProgramHost::Get();
    UIDrawingGeneratorWindow::ConstructArgs args = UIDrawingGeneratorWindow::MakeConstructArgs();
    args.size = Orv::SVec2(1000.0f, 720.0f);
    args.position =
        GetCenteredWindowPosition(args.size, application != nullptr ? application->getMainFrame() : nullptr);
    args.parentWindow = getRootWindow();
    auto* window = dynamic_cast<UIDrawingGeneratorWindow*>(UIDrawingGeneratorWindow::StaticClass()->newInstance());
    window->construct(&args);
    m_generator_window = window;
    window->show(Orv::EWindowShowMode::Normal);
}

} // namespace Qvk

namespace Qvk {

// Null once the window has been destroyed.
UIDrawingGeneratorWindow* UIProjectEditor::getDrawingGeneratorWindow() const {
    return Alive(m_generator_window);
}

} // namespace Qvk
