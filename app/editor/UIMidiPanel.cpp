/*
 * Builds and runs the piano-roll panel: a tool column on the left, then a column holding the note
 * view with its overlays, a resizable expressions lane and a horizontal scroll row. onConstruct
 * calls the three build helpers in order, stores the widgets they create in members, then links
 * the scroll bar to the view and syncs every indicator from the user preferences. After that,
 * onTick polls the view, the preferences, the player and the instrument's issue hash on each
 * frame. It restyles a widget only when a polled value differs from the copy kept in a m_shown_*
 * or m_status_* member. Preferences come from ProgramHost and may be absent, which every reader
 * treats as all flags off.
 */
#include "app/editor/UIMidiPanel.h"

#include "app/editor/UIMidiViewScrollBar.h"
#include "app/editor/UIProjectEditor.h"
#include "app/editor/UIStatusBtns.h"
#include "app/editor/UITonalitySettingPanel.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/pianoroll/UIMidiExpressionsView.h"
#include "app/pianoroll/UIMidiView.h"
#include "app/pianoroll/UIStylizedMidiView.h"
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/services/UserConfig.h"
#include "app/ui/UiParts.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBackgroundSize.h"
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
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/resource/EmbedRes.h"

#include <algorithm>
#include <vector>

namespace Qvk {

// Registers the panel with the reflection system as an SControlWidget subclass; it adds no
// reflected fields.
ORV_REFLECT_CLASS_RECORD(UIMidiPanel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIMidiPanel) {}

namespace {

// State names looked up with StateOf to give buttons their hover and press looks.
const Orv::U8String Hover("hover");
const Orv::U8String Press("press");
// Shared by the warning icon and the issue captions, so the whole issue row keeps one colour.
const Orv::SColorF IssueColour("#f7931e");

// Returns null when no ProgramHost exists. Every caller checks for null and then reads each flag
// as false, or skips the write.
UserConfig* PanelPreferences() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

// Persists the preferences after a toggle; it does nothing when there is no ProgramHost.
void SavePanelPreferences() {
    if (UserConfig* preferences = PanelPreferences()) {
        preferences->save();
    }
}

// The issue list's texts: white, 12, vertically centred.
UiParts::LabelLook IssueLabelLook() {
    // Used for the "detected" prefix, the separators and each issue caption, so the parts of the
    // row line up at one height.
    return {.fontSize = 12, .color = Orv::SColorF::White, .vAlign = Orv::EVAlign::Center};
}

// Returns null when the args have no state of that name, or when the state is not a button style,
// so callers guard every use.
Orv::SButtonBox_Style* StateOf(Orv::SButtonBox::ConstructArgs& args, const Orv::U8String& name) {
    return dynamic_cast<Orv::SButtonBox_Style*>(args.getState(name));
}

// The tool column's buttons: 24 x 24 on the chart's button colours, framed in aqua when active.
Orv::SButtonBox::ConstructArgs ToolButtonLook() {
    // The border colour is set here, but a frame only shows once updateToolButtons gives the
    // button a 1 px border. The 4 px bottom margin spaces the column; the mixer button, which is
    // last, has it cleared.
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args)
        .BackgroundColor(UiParts::ChartColor("Button.Background"), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BorderColor(Orv::SColorF::Aqua, false)
        .Width(24.0f, false)
        .Height(24.0f, false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 0.0f, 4.0f), false);
    // Hover and press only change the background, so the aqua frame stays visible in both states.
    if (auto* hover = StateOf(args, Hover)) {
        hover->BackgroundColor(UiParts::ChartColor("Button.HoverBackground"), true);
    }
    if (auto* press = StateOf(args, Press)) {
        press->BackgroundColor(UiParts::ChartColor("Button.PressBackground"), true);
    }
    return args;
}

// Scroll-row arrows: 12 wide with a transparent background. The icon is tinted light grey and
// turns white on hover.
Orv::SButtonBox::ConstructArgs ArrowButtonLook() {
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .OverlayColor(Orv::SColorF(0.8f, 0.8f, 0.8f), false)
        .Width(12.0f, false);
    if (auto* hover = StateOf(args, Hover)) {
        hover->OverlayColor(Orv::SColorF::White, true);
    }
    return args;
}

// Writes the visibility only when it differs from the current one, so the per-frame callers in
// onTick do not restyle unchanged widgets. A null widget is ignored.
void SetVisibility(Orv::SWidget* widget, Orv::EVisibility visibility) {
    if (widget != nullptr && widget->getStyle()->getVisibility() != visibility) {
        widget->getStyle()->setVisibility(visibility);
    }
}

// A single-entry list that animates the opacity property with an ease-out cubic curve. The follow
// card uses it to fade between its "normal" and "visible" states.
Orv::SArray<Orv::STransitionProperty> OpacityTransition() {
    Orv::SArray<Orv::STransitionProperty> list;
    list.append(
        Orv::STransitionProperty(Orv::U8String("opacity"), 1.0f, 0.0f, Orv::EEasingFunction::EaseOutCubic, 1.0f));
    return list;
}

} // namespace

UIMidiPanel::ConstructArgs::ConstructArgs() = default;

UIMidiPanel::UIMidiPanel() = default;

UIMidiPanel::~UIMidiPanel() = default;

// Returns args already filled by construct(), so callers can style them straight away.
UIMidiPanel::ConstructArgs UIMidiPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

// Heap-allocated args for the framework's generic construction path; the caller takes ownership of
// the returned pointer.
Orv::SAbstractConstructArgs* UIMidiPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The track comes from the app-wide editor rather than from m_editor. It is null when no editor
// exists.
Track* UIMidiPanel::getEditTrack() const {
    const Editor* editor = AppHost::Get().getEditor();
    return editor != nullptr ? editor->getEditTrack() : nullptr;
}

// The base class is constructed first, so that addWidget below has a ready container. Args of
// another type leave m_editor null, and each editor call in this file checks for that.
void UIMidiPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_editor = own->editor;
    }
    // The root row holds the tool column and then the main column. Both fill, so the note view
    // gets all the space the fixed-size parts leave over.
    Orv::SStackBox::ConstructArgs rootArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(rootArgs).Fill(true, false);
    rootArgs[buildToolColumn()];

    Orv::SStackBox::ConstructArgs mainArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(mainArgs).Fill(true, false);
    // The order of these calls sets the top-to-bottom stacking: the view area, the expressions
    // lane, then the scroll row.
    mainArgs[buildViewArea()];
    mainArgs[buildLane()];
    mainArgs[buildScrollRow()];
    rootArgs[Orv::ControlParts::Make<Orv::SVerticalBox>(mainArgs)];
    addWidget(Orv::ControlParts::Make<Orv::SHorizontalBox>(rootArgs));

    // Both widgets exist only after buildViewArea and buildScrollRow have run, so this link must
    // come after the build calls.
    m_scroll_bar->midiView = m_midi_view;
    const UserConfig* preferences = PanelPreferences();
    // Follow mode starts off when preferences are missing.
    autoFollow = preferences != nullptr && preferences->autoFollow;
    // The update calls run after every widget they touch has been built. Each also checks its own
    // pointers for null.
    updateToolButtons();
    updateAutoFollowButton();
    updateApnIndicator();
    updateApnButton();
    // Starts the player with out-of-range notes not voiced. setShowAllKeys later ties this same
    // flag to the all-keys toggle.
    if (Player* player = AppHost::Get().getPlayer()) {
        player->setOutOfRangeNoteCanVocal(false);
    }
    const Orv::SApplication* application = Orv::SApplication::Get();
    // A missing application counts as DPI 1. Below 1.25 the normal follow-card image is used; at
    // 1.25 and above, for example 1.5, the high-DPI one is used.
    const float dpi = application != nullptr ? application->getDpi() : 1.0f;
    if (EmbedRes* images = EmbedRes::Get()) {
        m_follow_card->getStyle()->setBackgroundImage(dpi < 1.25f ? images->panelImage : images->panelImageHighDpi);
    }
    // The preference can start the panel with the draw tool. updateToolButtons runs a second time
    // so that the frame moves from the select button to the draw button.
    if (preferences != nullptr && preferences->defaultToolDrawNote) {
        tool = 1;
        updateToolButtons();
    }
}

Orv::SWidget* UIMidiPanel::buildToolColumn() {
    // Each action is a captureless lambda that receives the panel through the delegate, so the
    // buttons capture no state of their own.
    const auto makeToolButton = [this](const char* icon, const char* tip, auto action) {
        Orv::SButtonBox::ConstructArgs args = ToolButtonLook();
        args.toolTip = Orv::U8String(tip);
        args.MouseClick(Orv::SButtonBox::ClickDelegate(this, action));
        args[UiParts::MakeIcon(icon)];
        return Orv::ControlParts::Make<Orv::SButtonBox>(args);
    };
    m_select_tool_button =
        makeToolButton("resources/icon_tool_cursor.svg", "选择", [](UIMidiPanel* panel, const Orv::SPointerEvent&) {
            panel->tool = 0;
            panel->updateToolButtons();
        });
    m_draw_tool_button =
        makeToolButton("resources/icon_tool_pen.svg",
                       "画笔(F)\n(右键可快捷返回光标工具)\nTip:推荐光标模式下双击或按住Alt可进行快速绘制",
                       [](UIMidiPanel* panel, const Orv::SPointerEvent&) {
                           panel->tool = 1;
                           panel->updateToolButtons();
                       });
    // The button toggles the all-keys mode through setShowAllKeys, which also updates the player
    // and recentres the view.
    m_all_keys_button = makeToolButton(
        "resources/icon_edit_fullrange.svg", "全键编辑模式(V)",
        [](UIMidiPanel* panel, const Orv::SPointerEvent&) { panel->setShowAllKeys(!panel->showAllKeys); });
    m_virtual_keyboard_button =
        makeToolButton("resources/icon_edit_virtual_keyboard.svg",
                       "虚拟MIDI键盘\n(可以使用电脑键盘充当虚拟MIDI键盘)\nTip: "
                       "启用后重叠的独立快捷键将会被覆盖！不过可以关闭键盘弹奏功能只做显示用途",
                       [](UIMidiPanel* panel, const Orv::SPointerEvent&) {
                           // Visibility is set to the opposite of the saved flag, and to visible
                           // when there are no preferences. The flag itself is changed by the
                           // editor, since updateToolButtons re-reads it afterwards to draw the
                           // frame.
                           const UserConfig* preferences = PanelPreferences();
                           if (panel->m_editor != nullptr) {
                               panel->m_editor->setVirtualKeyboardPanelVisible(preferences == nullptr ||
                                                                               !preferences->virtualKeyboardEnabled);
                           }
                           SavePanelPreferences();
                           panel->updateToolButtons();
                       });
    m_mixer_button =
        makeToolButton("resources/icon_edit_channels.svg", "混音器", [](UIMidiPanel* panel, const Orv::SPointerEvent&) {
            // Works like the keyboard toggle, but without saving the preferences afterwards.
            const UserConfig* preferences = PanelPreferences();
            if (panel->m_editor != nullptr) {
                panel->m_editor->setChannelPanelVisible(preferences == nullptr || !preferences->channelPanelEnabled);
            }
            panel->updateToolButtons();
        });
    // The last button in the column gets no bottom margin, so the column ends flush.
    m_mixer_button->getStyle()->setMargin(Orv::SRectF(0.0f));

    Orv::SBox::ConstructArgs spacerArgs = Orv::SBox::MakeConstructArgs();
    // A zero-size spacer that fills the column. It pushes the all-keys, keyboard and mixer buttons
    // to the bottom, while the two tool buttons stay at the top.
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(spacerArgs).Fill(true, false).Width(0.0f, false).Height(0.0f, false);

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(columnArgs).Margin(Orv::SRectF(4.0f, 0.0f, 4.0f, 0.0f), false);
    columnArgs[m_select_tool_button];
    columnArgs[m_draw_tool_button];
    columnArgs[Orv::ControlParts::Make<Orv::SBox>(spacerArgs)];
    columnArgs[m_all_keys_button];
    columnArgs[m_virtual_keyboard_button];
    columnArgs[m_mixer_button];
    return Orv::ControlParts::Make<Orv::SVerticalBox>(columnArgs);
}

Orv::SWidget* UIMidiPanel::buildViewArea() {
    UIStylizedMidiView::ConstructArgs viewArgs = UIStylizedMidiView::MakeConstructArgs();
    viewArgs.midiPanel = this;
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(viewArgs)
        .Fill(true, false)
        .Clip(Orv::EClipType::ClipToBounds, false);
    // m_edit_view and m_midi_view point to the same widget. The typed pointer keeps the edit-view
    // calls available, and the general pointer is the one used for scrolling and layout.
    m_edit_view = Orv::ControlParts::Make<UIStylizedMidiView>(viewArgs);
    m_midi_view = m_edit_view;
    Orv::SStackBox::ConstructArgs viewBoxArgs = Orv::SVerticalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(viewBoxArgs).Fill(true, false);
    viewBoxArgs[m_midi_view];

    UITonalitySettingPanel::ConstructArgs tonalityArgs = UITonalitySettingPanel::MakeConstructArgs();
    // It starts collapsed. onTick overwrites the margin each frame so that the panel sits just
    // under the status buttons.
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(tonalityArgs)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Width(250.0f, false)
        .Height(150.0f, false)
        .Margin(Orv::SRectF(100.0f, 100.0f, 0.0f, 0.0f), false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    m_tonality_setting_panel = Orv::ControlParts::Make<UITonalitySettingPanel>(tonalityArgs);

    UIStatusBtns::ConstructArgs statusArgs = UIStatusBtns::MakeConstructArgs();
    statusArgs.midiPanel = this;
    // The top margin set here is replaced by onTick, which follows the view's row area.
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(statusArgs)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(20.0f), false)
        .Height(24.0f, false);
    m_status_btns = Orv::ControlParts::Make<UIStatusBtns>(statusArgs);

    Orv::SButtonBox::ConstructArgs followArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(followArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .Margin(Orv::SRectF(4.0f, 4.0f, 5.0f, 5.0f), false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Top, false);
    if (auto* hover = StateOf(followArgs, Hover)) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), true);
    }
    followArgs.toolTip = Orv::U8String("自动跟随时间线");
    // The toggle is saved at once, so follow mode survives a restart. onTick reads autoFollow to
    // decide whether to show the follow card.
    followArgs.MouseClick(Orv::SButtonBox::ClickDelegate(this, [](UIMidiPanel* panel, const Orv::SPointerEvent&) {
        panel->autoFollow = !panel->autoFollow;
        if (UserConfig* preferences = PanelPreferences()) {
            preferences->autoFollow = panel->autoFollow;
            preferences->save();
        }
        panel->updateAutoFollowButton();
    }));
    followArgs[UiParts::MakeIcon("resources/icon_midi_edit_view_auto_follow.svg",
                                 {.margin = Orv::SRectF(0.0f, 0.0f, 2.0f, 0.0f)})];
    m_auto_follow_button = Orv::ControlParts::Make<Orv::SButtonBox>(followArgs);

    // The bottom strip: APN toggle and grid controls on the left, info and issues on the right.
    Orv::SBorder::ConstructArgs glowArgs = Orv::SBorder::MakeConstructArgs();
    // The glow behind the APN label: a light texture tinted translucent cyan, stretched to 60 x
    // 30. updateApnIndicator shows it only while the preference is on.
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(glowArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundImage(LoadResourceImage("resources/texture_light.png"), false)
        .BackgroundColor(Orv::SColorF(0.0f, 1.0f, 1.0f, 0.4f), false)
        .BackgroundImageTint(true, false)
        .BackgroundRepeat(Orv::EBackgroundRepeat::NoRepeat, false)
        .BackgroundSize(Orv::SBackgroundSize(Orv::SBackgroundSize::Fill), false)
        .Margin(Orv::SRectF(0.0f), false)
        .Width(60.0f, false)
        .Height(30.0f, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    m_apn_glow = Orv::ControlParts::Make<Orv::SBorder>(glowArgs);
    Orv::SLabel::ConstructArgs apnLabelArgs = Orv::SLabel::MakeConstructArgs();
    apnLabelArgs.Text(Orv::U8String("APN"));
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(apnLabelArgs)
        .Color(Orv::SColorF::Aqua, false)
        .FontSize(10, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    m_apn_label = Orv::ControlParts::Make<Orv::SLabel>(apnLabelArgs);
    Orv::SButtonBox::ConstructArgs apnArgs = Orv::SButtonBox::MakeConstructArgs();
    // NoClamp on both axes lets the 60 x 30 glow spread past the 45-wide button.
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(apnArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(2.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .HAlign(Orv::EHAlign::Left, false)
        .Width(45.0f, false)
        .Margin(Orv::SRectF(2.0f, 0.0f, 0.0f, 0.0f), false)
        .HClamp(Orv::EClamp::NoClamp, false)
        .VClamp(Orv::EClamp::NoClamp, false);
    if (auto* hover = StateOf(apnArgs, Hover)) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.3f), true);
    }
    apnArgs.toolTip = Orv::U8String("显示实际音高名称");
    // Only flips and saves the preference. The label colour and the glow change a frame later,
    // when onTick sees the new value.
    apnArgs.MouseClick(Orv::SButtonBox::ClickDelegate(this, [](UIMidiPanel*, const Orv::SPointerEvent&) {
        if (UserConfig* preferences = PanelPreferences()) {
            preferences->tonicNoteName = !preferences->tonicNoteName;
            preferences->save();
        }
    }));
    apnArgs[m_apn_glow];
    apnArgs[m_apn_label];
    m_apn_button = Orv::ControlParts::Make<Orv::SButtonBox>(apnArgs);
    Orv::SBox::ConstructArgs apnBoxArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(apnBoxArgs).Width(55.0f, false);
    apnBoxArgs[m_apn_button];

    Orv::SStackBox::ConstructArgs gridRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(gridRowArgs)
        .Margin(Orv::SRectF(0.0f, 2.0f, 0.0f, 0.0f), false)
        .VAlign(Orv::EVAlign::Top, false)
        .Height(18.0f, false);
    gridRowArgs[Orv::ControlParts::Make<Orv::SBox>(apnBoxArgs)];
    gridRowArgs[buildGridButton()];
    gridRowArgs[buildGridComboBox()];

    Orv::SButtonBox::ConstructArgs infoArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(infoArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .OverlayColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(0.0f, 3.0f, 4.0f, 0.0f), false);
    if (auto* hover = StateOf(infoArgs, Hover)) {
        hover->OverlayColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 1.0f), true);
    }
    // The info panel belongs to the editor. Without an editor the click does nothing.
    infoArgs.MouseClick(Orv::SButtonBox::ClickDelegate(this, [](UIMidiPanel* panel, const Orv::SPointerEvent&) {
        if (panel->m_editor != nullptr) {
            panel->m_editor->toggleInfoPanel();
        }
    }));
    infoArgs[UiParts::MakeIcon("resources/icon_info.svg")];

    Orv::SStackBox::ConstructArgs listArgs = Orv::SHorizontalBox::MakeConstructArgs();
    m_issue_list = Orv::ControlParts::Make<Orv::SHorizontalBox>(listArgs);
    Orv::SSvgIcon::ConstructArgs warningArgs = Orv::SSvgIcon::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(warningArgs)
        .Svg(LoadResourceSvg("resources/icon_warning.svg"), false)
        .Color(IssueColour, false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 2.0f, 0.0f), false)
        .VAlign(Orv::EVAlign::Center, false);
    Orv::SStackBox::ConstructArgs issueRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    // Collapsed until updateIssueIndicator finds at least one issue that is not ignored. The 28 px
    // right margin keeps the row clear of the info button.
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(issueRowArgs)
        .Visibility(Orv::EVisibility::Collapsed, false)
        .Margin(Orv::SRectF(0.0f, 2.0f, 28.0f, 0.0f), false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false);
    issueRowArgs[Orv::ControlParts::Make<Orv::SSvgIcon>(warningArgs)];
    issueRowArgs[m_issue_list];
    m_issue_row = Orv::ControlParts::Make<Orv::SHorizontalBox>(issueRowArgs);

    Orv::SBorder::ConstructArgs stripArgs = Orv::SBorder::MakeConstructArgs();
    // A transparent background at first. onTick switches it to black while the rows can scroll
    // vertically.
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(stripArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .VAlign(Orv::EVAlign::Bottom, false)
        .Height(22.0f, false);
    stripArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(gridRowArgs)];
    stripArgs[Orv::ControlParts::Make<Orv::SButtonBox>(infoArgs)];
    stripArgs[m_issue_row];
    m_bottom_strip = Orv::ControlParts::Make<Orv::SBorder>(stripArgs);

    Orv::SBorder::ConstructArgs cardArgs = Orv::SBorder::MakeConstructArgs();
    // The follow card is fully transparent and ignores hit tests, so it never blocks clicks on the
    // view. Switching it to "visible" fades it to 0.85 opacity through the transition.
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(cardArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundSize(Orv::SBackgroundSize(Orv::SBackgroundSize::Fill), false)
        .Width(168.0f, false)
        .Height(60.0f, false)
        .VAlign(Orv::EVAlign::Bottom, false)
        .HAlign(Orv::EHAlign::Center, false)
        .Margin(Orv::SRectF(10.0f), false)
        .Opacity(0.0f, false)
        .Visibility(Orv::EVisibility::HitTestInvisible, false)
        .Transition(OpacityTransition(), false);
    if (auto* visible = dynamic_cast<Orv::SBorder_Style*>(cardArgs.getState(Orv::U8String("visible")))) {
        visible->Opacity(0.85f, true);
    }
    m_follow_card = Orv::ControlParts::Make<Orv::SBorder>(cardArgs);

    // The area's children share one cell, which is clipped with rounded corners. The overlays sit
    // on the view through their own alignment and margins.
    Orv::SBorder::ConstructArgs areaArgs = Orv::SBorder::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(areaArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF("#1c1d21"), false)
        .BackgroundSize(Orv::SBackgroundSize(Orv::SBackgroundSize::Cover), false)
        .BackgroundHAlign(Orv::EHAlign::Center, false)
        .BackgroundVAlign(Orv::EVAlign::Bottom, false)
        .Fill(true, false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(4.0f), false)
        .HClamp(Orv::EClamp::NoClamp, false)
        .VClamp(Orv::EClamp::NoClamp, false);
    areaArgs[Orv::ControlParts::Make<Orv::SVerticalBox>(viewBoxArgs)];
    areaArgs[m_tonality_setting_panel];
    areaArgs[m_status_btns];
    areaArgs[m_auto_follow_button];
    areaArgs[m_bottom_strip];
    areaArgs[m_follow_card];
    return Orv::ControlParts::Make<Orv::SBorder>(areaArgs);
}

Orv::SWidget* UIMidiPanel::buildLane() {
    // A 5 px strip above the lane that shows a vertical-resize cursor. Its down, move and up
    // handlers carry out the drag.
    Orv::SButtonBox::ConstructArgs handleArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(handleArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .Cursor(Orv::EWidgetCursor::SizeTopBottom, false)
        .Height(5.0f, false);
    if (auto* hover = StateOf(handleArgs, Hover)) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), true);
    }
    handleArgs.mouseDown = Orv::SControlWidget::PointerDelegate(
        this, [](UIMidiPanel* panel, const Orv::SPointerEvent& event) { panel->laneMouseDown(event); });
    handleArgs.mouseMove = Orv::SControlWidget::PointerDelegate(
        this, [](UIMidiPanel* panel, const Orv::SPointerEvent& event) { panel->laneMouseMove(event); });
    handleArgs.mouseUp = Orv::SControlWidget::PointerDelegate(
        this, [](UIMidiPanel* panel, const Orv::SPointerEvent&) { panel->m_resizing_lane = false; });
    m_lane_handle = Orv::ControlParts::Make<Orv::SButtonBox>(handleArgs);

    UIMidiExpressionsView::ConstructArgs laneArgs = UIMidiExpressionsView::MakeConstructArgs();
    laneArgs.midiPanel = this;
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(laneArgs).Clip(Orv::EClipType::ClipToBounds, false);
    m_expressions_view = Orv::ControlParts::Make<UIMidiExpressionsView>(laneArgs);

    Orv::SBorder::ConstructArgs boxArgs = Orv::SBorder::MakeConstructArgs();
    // The 50 px height here is only the starting value. laneMouseMove replaces it while the handle
    // is dragged.
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(boxArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF("#1c1d21"), false)
        .Height(50.0f, false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(4.0f), false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 0.0f, 2.0f), false);
    boxArgs[m_expressions_view];
    m_expressions_box = Orv::ControlParts::Make<Orv::SBorder>(boxArgs);

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    columnArgs[m_lane_handle];
    columnArgs[m_expressions_box];
    return Orv::ControlParts::Make<Orv::SVerticalBox>(columnArgs);
}

Orv::SWidget* UIMidiPanel::buildScrollRow() {
    // direction is captured by value, so each arrow keeps its own code: 1 for left and 2 for
    // right. scrollOneBeat and the hold timer in onTick both read this code.
    const auto makeArrow = [this](const char* icon, int32_t direction) {
        Orv::SButtonBox::ConstructArgs args = ArrowButtonLook();
        args.mouseDown = Orv::SControlWidget::PointerDelegate(
            this, [direction](UIMidiPanel* panel, const Orv::SPointerEvent& event) {
                // Only a left press starts the hold and scrolls one beat at once. onTick then
                // repeats the scroll while m_scroll_hold_direction stays 1 or 2.
                if (event.m_button == Orv::EMouseButton::Left) {
                    panel->m_scroll_hold_direction = direction;
                    panel->scrollOneBeat(direction);
                }
            });
        // Any release stops the repeat. It also calls focus(false) on the view.
        args.mouseUp = Orv::SControlWidget::PointerDelegate(this, [](UIMidiPanel* panel, const Orv::SPointerEvent&) {
            panel->m_scroll_hold_direction = 0;
            if (panel->m_midi_view != nullptr) {
                panel->m_midi_view->focus(false);
            }
        });
        args[UiParts::MakeIcon(icon)];
        return Orv::ControlParts::Make<Orv::SButtonBox>(args);
    };
    m_left_arrow = makeArrow("resources/icon_scroll_bar_left.svg", 1);
    m_right_arrow = makeArrow("resources/icon_scroll_bar_right.svg", 2);

    UIMidiViewScrollBar::ConstructArgs barArgs = UIMidiViewScrollBar::MakeConstructArgs();
    // The bar fills the space between the two 12-wide arrows.
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(barArgs).Margin(Orv::SRectF(1.0f), false).Fill(true, false);
    m_scroll_bar = Orv::ControlParts::Make<UIMidiViewScrollBar>(barArgs);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    rowArgs[m_left_arrow];
    rowArgs[m_scroll_bar];
    rowArgs[m_right_arrow];

    Orv::SBorder::ConstructArgs borderArgs = Orv::SBorder::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(borderArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(Orv::SColorF("#303233"), false)
        .Height(12.0f, false)
        .Margin(Orv::SRectF(0.0f, 2.0f, 0.0f, 1.0f), false);
    borderArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(rowArgs)];
    return Orv::ControlParts::Make<Orv::SBorder>(borderArgs);
}

void UIMidiPanel::laneMouseDown(const Orv::SPointerEvent& event) {
    // Only the left button starts a resize, so other presses on the handle leave m_resizing_lane
    // unchanged.
    if (event.m_button != Orv::EMouseButton::Left) {
        return;
    }
    // The handle moves with the lane's height: the window's y is the steady reference.
    m_resize_start = m_expressions_box->getStyle()->getHeight() + event.m_client_position.y;
    m_resizing_lane = true;
}

void UIMidiPanel::laneMouseMove(const Orv::SPointerEvent& event) {
    if (!m_resizing_lane) {
        return;
    }
    // With a start of 450, moving to y 380 gives 70. Moving to y 500 gives -50, which is clamped
    // up to 10, and anything past 200 stops at 200.
    const float height = std::clamp(m_resize_start - event.m_client_position.y, 10.0f, 200.0f);
    m_expressions_box->getStyle()->setHeight(height);
}

void UIMidiPanel::scrollOneBeat(int32_t direction) {
    const Project* project = AppHost::Get().getProject();
    // Without a view or an open project there is nothing to scroll.
    if (m_midi_view == nullptr || project == nullptr) {
        return;
    }
    // One beat in view units is PPQ times the horizontal zoom. With PPQ 480 and zoom 0.1 that is
    // 48.
    const float beat = static_cast<float>(project->getPPQ()) * m_midi_view->zoom.x;
    // Direction 1 adds a beat to the offset; any other value subtracts one. The vertical offset is
    // kept as it is.
    const float x = m_midi_view->offset.x + (direction == 1 ? beat : -beat);
    m_midi_view->setOffset(Orv::SVec2(x, m_midi_view->offset.y));
}

void UIMidiPanel::updateToolButtons() {
    const UserConfig* preferences = PanelPreferences();
    // The style is cast without a check, so this relies on each button's style being a border
    // style. A 1 px border shows the aqua frame from ToolButtonLook, and 0 hides it.
    const auto frame = [](Orv::SButtonBox* button, bool on) {
        if (button != nullptr) {
            static_cast<Orv::SBorder_Style*>(button->getStyle())->setBorder(Orv::SRectF(on ? 1.0f : 0.0f));
        }
    };
    // The two tool frames follow the tool index, so exactly one of them is framed while tool is 0
    // or 1. The other frames follow their own flags.
    frame(m_select_tool_button, tool == 0);
    frame(m_draw_tool_button, tool == 1);
    frame(m_all_keys_button, showAllKeys);
    frame(m_mixer_button, preferences != nullptr && preferences->channelPanelEnabled);
    frame(m_virtual_keyboard_button, preferences != nullptr && preferences->virtualKeyboardEnabled);
}

void UIMidiPanel::updateAutoFollowButton() {
    if (m_auto_follow_button != nullptr) {
        // Aqua while following is on, white while it is off.
        m_auto_follow_button->getStyle()->setOverlayColor(autoFollow ? Orv::SColorF::Aqua : Orv::SColorF::White);
    }
}

void UIMidiPanel::setShowAllKeys(bool on) {
    // The all-keys mode and the player's out-of-range voicing are set together. The view then
    // recentres, because the range of keys shown changes.
    showAllKeys = on;
    if (Player* player = AppHost::Get().getPlayer()) {
        player->setOutOfRangeNoteCanVocal(on);
    }
    if (m_midi_view != nullptr) {
        m_midi_view->centerOnVisibleKeys();
    }
    updateToolButtons();
}

void UIMidiPanel::closeTonalitySettingPanel() {
    SetVisibility(m_tonality_setting_panel, Orv::EVisibility::Collapsed);
}

void UIMidiPanel::hideInfoPanel() {
    if (m_editor != nullptr) {
        m_editor->hideInfoPanel();
    }
}

// The button shows only while the rows overflow vertically. It can be clicked only while the view
// is transposed.
void UIMidiPanel::updateApnButton() {
    if (m_apn_button == nullptr || m_midi_view == nullptr) {
        return;
    }
    SetVisibility(m_apn_button,
                  m_midi_view->isVerticallyScrollable() ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
    const bool enabled = m_midi_view->isTransposed();
    // The enabled state is written only on change, matching SetVisibility.
    if (m_apn_button->getStyle()->getEnabled() != enabled) {
        m_apn_button->getStyle()->setEnabled(enabled);
    }
}

void UIMidiPanel::updateApnIndicator() {
    const UserConfig* preferences = PanelPreferences();
    // The label is aqua and the glow is shown while the preference is on. Both are plain again
    // when it is off or when there are no preferences.
    const bool on = preferences != nullptr && preferences->tonicNoteName;
    if (m_apn_label != nullptr) {
        m_apn_label->getStyle()->setColor(on ? Orv::SColorF::Aqua : Orv::SColorF::White);
    }
    SetVisibility(m_apn_glow, on ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
}

void UIMidiPanel::updateIssueIndicator() {
    // The update is skipped until the panel is in a window and the list exists. onTick calls it
    // again on the next hash change.
    if (getRootWindow() == nullptr || m_issue_list == nullptr) {
        return;
    }
    Project* project = AppHost::Get().getProject();
    const Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    std::vector<Instrument::Issue> counting;
    if (instrument != nullptr) {
        for (const Instrument::Issue& issue : instrument->getIssues()) {
            // Issues the project has marked as ignored are left out of both the count and the
            // list.
            if (!project->hasIgnoreIssues(issue.id)) {
                counting.push_back(issue);
            }
        }
    }
    SetVisibility(m_issue_row, counting.empty() ? Orv::EVisibility::Collapsed : Orv::EVisibility::Visible);
    // The old entries are rebuilt each time. The loop ends only once destroying a child removes it
    // from the list.
    while (!m_issue_list->getChildren().empty()) {
        m_issue_list->getChild(0)->destroyAll(false);
    }
    if (counting.empty()) {
        return;
    }
    // The row reads: the prefix, then the captions joined by the separator label.
    m_issue_list->addWidget(UiParts::MakeLabel(Orv::U8String("检测到："), IssueLabelLook()));
    bool first = true;
    for (const Instrument::Issue& issue : counting) {
        if (!first) {
            m_issue_list->addWidget(UiParts::MakeLabel(Orv::U8String("、"), IssueLabelLook()));
        }
        first = false;
        Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
        Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args)
            .Border(Orv::SRectF(0.0f), false)
            .BackgroundColor(Orv::SColorF::Transparent, false)
            .Cursor(Orv::EWidgetCursor::Hand, false)
            .OverlayColor(IssueColour, false);
        if (auto* hover = StateOf(args, Hover)) {
            hover->OverlayColor(Orv::SColorF::Red, true);
        }
        // Each handler gets its own copy of the issue, so it does not depend on the instrument's
        // list after that list changes.
        const Instrument::Issue copy = issue;
        args.MouseClick(Orv::SButtonBox::ClickDelegate(this, [copy](UIMidiPanel* panel, const Orv::SPointerEvent&) {
            // An ignorable value of 0 means selecting the flagged notes. Any other value opens a
            // message that offers to ignore the issue.
            if (copy.ignorable == 0) {
                Player* player = AppHost::Get().getPlayer();
                ProgramHost* application = ProgramHost::Get();
                // If the player's check is off, it is turned on and saved, the status buttons are
                // refreshed and a tip is shown. Only then does the selection run.
                if (player != nullptr && !player->isNonVocalizableCheckEnabled()) {
                    player->setNonVocalizableCheck(true);
                    if (UserConfig* preferences = PanelPreferences()) {
                        preferences->nonVocalizableCheck = true;
                        preferences->save();
                    }
                    panel->m_status_btns->updateButtons();
                    if (application != nullptr) {
                        application->showMainWindowTip(Orv::U8String("问题音符检查功能未开启，已启用检查功能"), 0,
                                                       2.0f);
                    }
                }
                // The view's own selection: the selected tracks' flagged notes among the keys shown and
                // inside the loop area, with its tip when there are none.
                if (UIEditMidiView* view = panel->getEditView()) {
                    view->selectNotes(4, copy.noteFlag);
                }
                if (!copy.description.empty() && application != nullptr) {
                    application->showMainWindowTip(copy.description, 0, 2.0f);
                }
                return;
            }
            ProgramHost* application = ProgramHost::Get();
            if (application == nullptr) {
                return;
            }
            // The answer ignores the issue in the open project even when the panel has gone meanwhile.
            const Orv::SDelegate<void()> refresh(panel, &UIMidiPanel::updateIssueIndicator);
            application->showMessage(Orv::U8String("说明"), copy.description, 0, 6, 1,
                                     MessageDelegate([refresh, copy](int result) {
                                         // Only result 0 adds the issue to the project's ignore
                                         // list and rebuilds the row. Any other answer leaves
                                         // everything as it was.
                                         if (result != 0) {
                                             return;
                                         }
                                         if (Project* open = AppHost::Get().getProject()) {
                                             open->addIgnoreIssue(copy.id);
                                         }
                                         refresh();
                                     }));
        }));
        // The caption shows in the issue colour through the button's overlay, and turns red on
        // hover.
        Orv::SLabel* title = UiParts::MakeLabel(issue.caption, IssueLabelLook());
        args[title];
        m_issue_list->addWidget(Orv::ControlParts::Make<Orv::SButtonBox>(args));
    }
}

void UIMidiPanel::onLayoutUpdated() {
    Orv::SControlWidget::onLayoutUpdated();
    // The view is centred on its keys only after the first layout, when its size is known. The
    // flag stops later layouts from recentring it.
    if (!m_first_layout_done && m_midi_view != nullptr) {
        m_midi_view->centerOnVisibleKeys();
        m_first_layout_done = true;
    }
}

void UIMidiPanel::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    if (m_midi_view == nullptr) {
        return;
    }
    const bool scrollable = m_midi_view->isVerticallyScrollable();
    // The status buttons and the note-name settings under them: below the band or above the rows.
    const float statusHeight = m_status_btns->getGeometry().getSize().y;
    // While the rows can scroll, the buttons sit 7 below the view's vertical margin: a margin of
    // 30 gives 37. Otherwise they sit 7 above the first row: row y 100 with a 24-high bar gives
    // 69.
    const float top = scrollable ? m_midi_view->getVerticalMargin() + 7.0f
                                 : m_midi_view->mapToView(Orv::SVec2(0.0f, 0.0f)).y - statusHeight - 7.0f;
    if (top != m_status_top || statusHeight != m_status_height) {
        m_status_top = top;
        m_status_height = statusHeight;
        // The buttons' top margin never goes below 10. The settings panel uses the top value
        // before that clamp, placed one bar-height lower, so that it starts under the buttons.
        m_status_btns->getStyle()->setMargin(Orv::SRectF(0.0f, std::max(top, 10.0f), 10.0f, 0.0f));
        m_tonality_setting_panel->getStyle()->setMargin(Orv::SRectF(0.0f, statusHeight + top, 10.0f, 0.0f));
    }
    // The APN button shows with overflowing rows, over a black strip.
    if (static_cast<uint8_t>(scrollable) != m_shown_scrollable) {
        m_shown_scrollable = static_cast<uint8_t>(scrollable);
        updateApnButton();
        m_bottom_strip->getStyle()->setBackgroundColor(scrollable ? Orv::SColorF::Black : Orv::SColorF::Transparent);
    }
    const bool transposed = m_midi_view->isTransposed();
    if (static_cast<uint8_t>(transposed) != m_shown_transposed) {
        m_shown_transposed = static_cast<uint8_t>(transposed);
        updateApnButton();
    }
    const UserConfig* preferences = PanelPreferences();
    // A change made by the APN button shows up here, which is how its indicator gets refreshed.
    const uint8_t apn = preferences != nullptr && preferences->tonicNoteName ? 1 : 0;
    if (apn != m_shown_apn) {
        m_shown_apn = apn;
        updateApnIndicator();
    }
    // A held arrow keeps scrolling after half a second.
    if (m_scroll_hold_direction == 1 || m_scroll_hold_direction == 2) {
        m_scroll_hold_time += seconds;
        // After half a second of holding, a beat scrolls on each frame whose elapsed time in
        // hundredths is a multiple of 5. For example, 0.55 s scrolls and 0.57 s does not, so the
        // rate depends on which frames fall on those values.
        if (m_scroll_hold_time > 0.5f && static_cast<int>(m_scroll_hold_time * 100.0f) % 5 == 0) {
            scrollOneBeat(m_scroll_hold_direction);
        }
    } else {
        m_scroll_hold_time = 0.0f;
    }
    // Issues.
    const Project* project = AppHost::Get().getProject();
    const Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    // A missing project or instrument counts as hash 0, and the row is rebuilt only when the hash
    // moves.
    const int32_t hash = instrument != nullptr ? instrument->getIssuesHash() : 0;
    if (hash != m_shown_issues_hash) {
        m_shown_issues_hash = hash;
        updateIssueIndicator();
    }
    // Follow mode.
    const Player* player = AppHost::Get().getPlayer();
    // Follow mode is active only while the player is playing and autoFollow is on.
    const uint8_t following = player != nullptr && player->isPlaying() && autoFollow ? 1 : 0;
    if (following != m_shown_following) {
        m_shown_following = following;
        // While following, the status buttons and the bottom strip collapse and the card fades in.
        // They return when playback stops or following is switched off.
        const Orv::EVisibility overlays = following != 0 ? Orv::EVisibility::Collapsed : Orv::EVisibility::Visible;
        SetVisibility(m_status_btns, overlays);
        SetVisibility(m_bottom_strip, overlays);
        m_follow_card->setState(Orv::U8String(following != 0 ? "visible" : "normal"), true, false);
    }
    // This runs on every frame, after the cached checks above.
    followDisplaySettings();
}

} // namespace Qvk
