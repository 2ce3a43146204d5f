// The main window's transport bar: stop, play/pause and record arming, the display panel with the clock,
// the level meters, the loop and metronome switches and the progress line, the tempo, the time signature,
// the paper-strip scale and the volume; and the handler of finished recordings.

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/mainwindow/UITimeView.h"
#include "app/pianoroll/UIEditMidiView.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/UiParts.h"
#include "app/widgets/UIProgressBar.h"
#include "app/widgets/UITimeSignature.h"
#include "app/widgets/UIVoltageDisplay.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSilder.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SComboBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSilder_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_SetBPM.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

using namespace MainWindowParts;

namespace {

// The transport bar is built with this class and starts disabled. updateMenuEnabling finds it by
// this class and enables it while a project is open.
const Orv::U8String TransportNoProjectDisable(NoProjectDisableClass);

// The project scale of each scale combo item: 0.5x, 1x, 1.5x, 2x.
constexpr int32_t ScaleOfItem[] = {50000, 100000, 150000, 200000};

// Does nothing when the args have no hover state, or when that state is not a button-box style.
void SetHoverBackground(Orv::SButtonBox::ConstructArgs& args, const Orv::SColorF& colour) {
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(colour, true);
    }
}

Orv::SWidget* MakeDivider() {
    UIDividingLine::ConstructArgs args = UIDividingLine::MakeConstructArgs();
    return Orv::ControlParts::Make<UIDividingLine>(args);
}

// Tells a running tutorial what the user did.
void Notify(const char* action) {
    if (ProgramHost* application = ProgramHost::Get()) {
        application->notifyTutorialAction(Orv::U8String(action));
    }
}

// Does nothing without a host. The loop and metronome handlers call it after copying the player's
// flag into the user config.
void SavePreferences() {
    if (ProgramHost* application = ProgramHost::Get()) {
        application->getUserConfig().save();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Building

Orv::SWidget* UIMainWindow::buildTransportBar() {
    // The button group: stop | play | record, one rounded box.
    const auto transportButton = [this](const char* id, const char* tip, Orv::SSvgIcon* icon,
                                        void (UIMainWindow::*click)(), const Orv::SRectCornerF& corners) {
        // Each button starts from the shared template and gets its own idName, a width of 40 and
        // the corner radii passed in. Stop and record get mirrored radii and play gets none, so
        // the three read as one rounded group.
        Orv::SButtonBox::ConstructArgs args = TransportButtonTemplate();
        args.idName = Orv::U8String(id);
        Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(args).BorderRadius(corners, false).Width(40.0f, false);
        args.MouseClick(Orv::SButtonBox::ClickDelegate(
            this, [click](UIMainWindow* window, const Orv::SPointerEvent&) { (window->*click)(); }));
        args[icon];
        auto* button = Orv::ControlParts::Make<Orv::SButtonBox>(args);
        button->setToolTip(Orv::U8String(tip));
        return button;
    };
    m_stop_button =
        transportButton("button-stop", "停止(空格)", UiParts::MakeIcon("resources/icon_sequencer_reset.svg"),
                        &UIMainWindow::onStopClick, Orv::SRectCornerF(2.0f, 0.0f, 2.0f, 0.0f));
    // The play icon is kept as a member and its playing state is tinted with ThemeColor.
    m_play_icon = UiParts::MakeIcon("resources/icon_sequencer_play.svg");
    if (auto* playing = dynamic_cast<Orv::SSvgIcon_Style*>(m_play_icon->getState(Orv::U8String("playing")))) {
        playing->Color(UiParts::ChartColor("ThemeColor"), true);
    }
    m_play_button = transportButton("button-play-and-pause", "播放(空格)", m_play_icon, &UIMainWindow::onPlayPauseClick,
                                    Orv::SRectCornerF(0.0f));
    m_record_button =
        transportButton("button-record", "录制", UiParts::MakeIcon("resources/icon_sequencer_recording.svg"),
                        &UIMainWindow::onRecordClick, Orv::SRectCornerF(0.0f, 2.0f, 0.0f, 2.0f));
    // onRecordClick switches the button between this state and normal. Without a recording_enable
    // state the styling is skipped.
    if (auto* armed =
            dynamic_cast<Orv::SButtonBox_Style*>(m_record_button->getState(Orv::U8String("recording_enable")))) {
        armed->BackgroundColor(Orv::SColorF(0.9f, 0.32f, 0.31f, 1.0f), true);
        armed->OverlayColor(Orv::SColorF(1.0f, 0.84f, 0.84f, 1.0f), true);
    }
    // The record button sits inside a border given the same corner radii as the button itself. The
    // border is stored in m_record_frame.
    Orv::SBorder::ConstructArgs frameArgs = Orv::SBorder::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(frameArgs).BorderRadius(Orv::SRectCornerF(0.0f, 2.0f, 0.0f, 2.0f),
                                                                           false);
    frameArgs[m_record_button];
    m_record_frame = Orv::ControlParts::Make<Orv::SBorder>(frameArgs);

    Orv::SStackBox::ConstructArgs groupArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(groupArgs)
        .Height(23.0f, false)
        .VAlign(Orv::EVAlign::Center, false);
    groupArgs[m_stop_button];
    groupArgs[MakeDivider()];
    groupArgs[m_play_button];
    groupArgs[MakeDivider()];
    groupArgs[m_record_frame];

    Orv::SSpinBox::ConstructArgs bpmArgs = Orv::SSpinBox::MakeConstructArgs();
    // The tempo spin box allows 1 to 960 and starts at 120. Changes go to onTempoChanged.
    bpmArgs.m_minimum_value = 1;
    bpmArgs.m_maximum_value = 960;
    bpmArgs.m_value = 120;
    bpmArgs.ValueChanged(Orv::SSpinBox::ValueChangedDelegate(this, &UIMainWindow::onTempoChanged));
    auto& bpmStyle = Orv::ControlParts::StyleOf<Orv::SSpinBox_Style>(bpmArgs);
    bpmStyle.Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(2.0f, 0.0f, 2.0f, 0.0f), false)
        .BackgroundColor(UiParts::ChartColor("Button.Background"), false);
    bpmStyle.Height(20.0f, false)
        .Margin(Orv::SRectF(5.0f, 5.0f, 0.0f, 5.0f), false)
        .VAlign(Orv::EVAlign::Center, false);
    m_bpm_spin_box = Orv::ControlParts::Make<Orv::SSpinBox>(bpmArgs);
    m_bpm_spin_box->setToolTip(Orv::U8String("每分钟拍数（以四分音符一拍为准）"));

    UITimeSignature::ConstructArgs signatureArgs = UITimeSignature::MakeConstructArgs();
    auto& signatureStyle = Orv::ControlParts::StyleOf<Orv::SBorder_Style>(signatureArgs);
    signatureStyle.BorderRadius(Orv::SRectCornerF(0.0f, 2.0f, 0.0f, 2.0f), false);
    signatureStyle.Height(20.0f, false).VAlign(Orv::EVAlign::Center, false);
    signatureArgs.changed = UITimeSignature::ChangedDelegate(this, &UIMainWindow::onTimeSignatureChanged);
    m_time_signature_view = Orv::ControlParts::Make<UITimeSignature>(signatureArgs);

    // The combo box and its icon start collapsed, so only the label text area shows when the combo
    // is made visible.
    Orv::SComboBox::ConstructArgs scaleArgs = Orv::SComboBox::MakeConstructArgs();
    auto& scaleStyle = Orv::ControlParts::StyleOf<Orv::SComboBox_Style>(scaleArgs);
    scaleStyle.Border(Orv::SRectF(0.0f), false).BackgroundColor(UiParts::ChartColor("Button.Background"), false);
    scaleStyle.Height(20.0f, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false)
        .Padding(Orv::SRectF(0.0f), false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    Orv::ControlParts::StyleOf<Orv::SSvgIcon_Style>(scaleArgs.m_svg_icon_args)
        .Visibility(Orv::EVisibility::Collapsed, false);
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(scaleArgs.m_text_args)
        .Margin(Orv::SRectF(4.0f, 0.0f, 4.0f, 0.0f), false)
        .VAlign(Orv::EVAlign::Center, false);
    // The four options are appended in the same order as ScaleOfItem.
    for (const char* item : {"0.5x", "1x", "1.5x", "2x"}) {
        scaleArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String(item), Orv::U8String(), false));
    }
    scaleArgs.m_popup_width = 40.0f;
    scaleArgs.m_popup_direction = Orv::EWindowPopupDirection::BelowCenter;
    // The selected index is passed to onScaleSelected unchanged.
    scaleArgs.m_selected = Orv::SComboBox::SelectedDelegate(
        this, [](UIMainWindow* window, unsigned int item) { window->onScaleSelected(item); });
    m_scale_combo_box = Orv::ControlParts::Make<Orv::SComboBox>(scaleArgs);
    m_scale_combo_box->setToolTip(Orv::U8String(
        "缩放倍率\n(会影响到最终纸带生成结果，用途是避免直接缩放导致无法对齐节拍)\n(0.5x就等同于是以纸带上的一格"
        "作为一个四分音符)\n(1x就是默认的以纸带上的两格作为一个四分音符)\n(1.5x就等同于是以纸带上的三格作为一个四"
        "分音符)\n(2x就等同于是以纸带上的四格作为一个四分音符)"));

    // The speaker and its three waves, shown by the volume.
    Orv::SBox::ConstructArgs volumeIconArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(volumeIconArgs).VAlign(Orv::EVAlign::Center, false);
    const Orv::SRectF volumeMargin(20.0f, 0.0f, 0.0f, 0.0f);
    m_volume_mute_icon = UiParts::MakeIcon("resources/icon_volume_0.svg", {.margin = volumeMargin});
    m_volume_low_icon = UiParts::MakeIcon("resources/icon_volume_50.svg", {.margin = volumeMargin});
    m_volume_high_icon = UiParts::MakeIcon("resources/icon_volume_100.svg", {.margin = volumeMargin});
    volumeIconArgs[UiParts::MakeIcon("resources/icon_volume.svg", {.margin = volumeMargin})];
    volumeIconArgs[m_volume_mute_icon];
    volumeIconArgs[m_volume_low_icon];
    volumeIconArgs[m_volume_high_icon];

    Orv::SSilder::ConstructArgs volumeArgs = Orv::SSilder::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SSilder_Style>(volumeArgs)
        .HandleSize(Orv::SVec2(12.0f, 12.0f), false)
        .LineHeight(1.0f, false)
        .Width(90.0f, false)
        .Margin(Orv::SRectF(3.0f, 0.0f, 0.0f, 0.0f), false)
        .VAlign(Orv::EVAlign::Center, false);
    // Every sliding update calls onVolumeChanged, which also saves the user config.
    volumeArgs.sliding = Orv::SSilder::SlidingDelegate(this, &UIMainWindow::onVolumeChanged);
    m_volume_slider = Orv::ControlParts::Make<Orv::SSilder>(volumeArgs);
    m_volume_slider->setToolTip(Orv::U8String("音量"));

    Orv::SStackBox::ConstructArgs barArgs = Orv::SHorizontalBox::MakeConstructArgs();
    barArgs.className = TransportNoProjectDisable;
    // The whole bar starts disabled. updateMenuEnabling turns it on once a project is open.
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(barArgs).HAlign(Orv::EHAlign::Center, false).Enabled(false, false);
    barArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(groupArgs)];
    barArgs[buildDisplayPanel()];
    barArgs[UiParts::MakeIcon("resources/icon_bpm.svg")];
    barArgs[m_bpm_spin_box];
    barArgs[MakeDivider()];
    barArgs[m_time_signature_view];
    barArgs[m_scale_combo_box];
    barArgs[Orv::ControlParts::Make<Orv::SBox>(volumeIconArgs)];
    barArgs[m_volume_slider];
    m_transport_bar = Orv::ControlParts::Make<Orv::SHorizontalBox>(barArgs);
    return m_transport_bar;
}

Orv::SWidget* UIMainWindow::buildDisplayPanel() {
    UITimeView::ConstructArgs clockArgs = UITimeView::MakeConstructArgs();
    // The clock is given the main window.
    clockArgs.mainWindow = this;
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(clockArgs)
        .Cursor(Orv::EWidgetCursor::SizeLeftRight, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    Orv::SBox::ConstructArgs clockBoxArgs = Orv::SBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(clockBoxArgs)
        .Margin(Orv::SRectF(0.0f, 0.0f, 8.0f, 2.0f), false)
        .HClamp(Orv::EClamp::NoClamp, false)
        .VClamp(Orv::EClamp::NoClamp, false);
    clockBoxArgs[Orv::ControlParts::Make<UITimeView>(clockArgs)];

    // The output meters, left then right.
    Orv::SStackBox::ConstructArgs metersArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(metersArgs)
        .Height(23.0f, false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 45.0f, 0.0f), false);
    // With no player the two meters are built without a source.
    Player* player = AppHost::Get().getPlayer();
    // Side 0 is the left channel and side 1 the right. Only the left meter gets a 1-pixel right
    // margin, which forms the gap between the bars.
    for (int side = 0; side < 2; ++side) {
        UIVoltageDisplay::ConstructArgs meterArgs = UIVoltageDisplay::MakeConstructArgs();
        if (player != nullptr) {
            meterArgs.source = side == 0 ? &player->getMainVoltageLeft() : &player->getMainVoltageRight();
        }
        Orv::ControlParts::StyleOf<Orv::SBox_Style>(meterArgs)
            .Width(2.0f, false)
            .VAlign(Orv::EVAlign::Center, false)
            .Margin(Orv::SRectF(0.0f, 0.0f, side == 0 ? 1.0f : 0.0f, 0.0f), false);
        metersArgs[Orv::ControlParts::Make<UIVoltageDisplay>(meterArgs)];
    }

    Orv::SLabel::ConstructArgs unitsArgs = Orv::SLabel::MakeConstructArgs();
    unitsArgs.Text(Orv::U8String("M:S:CS"));
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(unitsArgs)
        .FontSize(8, false)
        .VAlign(Orv::EVAlign::Bottom, false)
        .Margin(Orv::SRectF(7.0f, 0.0f, 0.0f, 4.0f), false);

    // The metronome and loop icons are kept as members so updateToggleButtons can recolour them.
    m_metronome_icon = UiParts::MakeIcon("resources/icon_sequencer_metronome_frame_1.svg");
    Orv::SButtonBox::ConstructArgs metronomeArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(metronomeArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .Padding(Orv::SRectF(2.0f), false)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 10.0f, 0.0f), false);
    SetHoverBackground(metronomeArgs, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f));
    metronomeArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIMainWindow* window, const Orv::SPointerEvent&) { window->onMetronomeClick(); }));
    metronomeArgs[m_metronome_icon];
    auto* metronome = Orv::ControlParts::Make<Orv::SButtonBox>(metronomeArgs);
    metronome->setToolTip(Orv::U8String("节拍器"));

    m_loop_icon = UiParts::MakeIcon("resources/icon_sequencer_loop.svg");
    Orv::SButtonBox::ConstructArgs loopArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(loopArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .Padding(Orv::SRectF(2.0f, 0.0f, 2.0f, 0.0f), false)
        .Height(15.0f, false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Top, false);
    SetHoverBackground(loopArgs, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f));
    loopArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIMainWindow* window, const Orv::SPointerEvent&) { window->onLoopClick(); }));
    loopArgs[m_loop_icon];
    auto* loop = Orv::ControlParts::Make<Orv::SButtonBox>(loopArgs);
    loop->setToolTip(Orv::U8String("循环"));
    Orv::SStackBox::ConstructArgs loopRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SStackBox_Style>(loopRowArgs).Margin(Orv::SRectF(5.0f, 3.0f, 0.0f, 0.0f), false);
    loopRowArgs[loop];

    // A 1-pixel line anchored to the bottom of the display panel.
    UIProgressBar::ConstructArgs progressArgs = UIProgressBar::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SBox_Style>(progressArgs).Height(1.0f, false).VAlign(Orv::EVAlign::Bottom, false);
    m_progress_bar = Orv::ControlParts::Make<UIProgressBar>(progressArgs);

    Orv::SBorder::ConstructArgs displayArgs = Orv::SBorder::MakeConstructArgs();
    // The panel clips its children to its 4-pixel rounded corners, so the progress line and meters
    // do not paint past the edge.
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(displayArgs)
        .BackgroundColor(Orv::SColorF(0.05f, 0.05f, 0.05f, 1.0f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .Width(200.0f, false)
        .Margin(Orv::SRectF(15.0f, 2.0f, 15.0f, 2.0f), false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .ClipRadius(Orv::SRectCornerF(4.0f), false);
    displayArgs[Orv::ControlParts::Make<Orv::SBox>(clockBoxArgs)];
    displayArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(metersArgs)];
    displayArgs[Orv::ControlParts::Make<Orv::SLabel>(unitsArgs)];
    displayArgs[metronome];
    displayArgs[Orv::ControlParts::Make<Orv::SHorizontalBox>(loopRowArgs)];
    displayArgs[m_progress_bar];
    m_display_panel = Orv::ControlParts::Make<Orv::SBorder>(displayArgs);
    return m_display_panel;
}

// ---------------------------------------------------------------------------------------------------------
// The controls' look

void UIMainWindow::updateToggleButtons() {
    // Without a player nothing is touched. Otherwise the slider takes the player's volume, and
    // each switch icon takes ThemeColor when on and Icon when off.
    const Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return;
    }
    m_volume_slider->setValue(player->getVolume());
    const Orv::SColorF on = UiParts::ChartColor("ThemeColor");
    const Orv::SColorF off = UiParts::ChartColor("Icon");
    m_metronome_icon->getStyle()->setColor(player->isMetronomeEnabled() ? on : off);
    m_loop_icon->getStyle()->setColor(player->isLoopEnabled() ? on : off);
}

UIMainWindow::VolumeLayers UIMainWindow::VolumeLayersFor(float volume) {
    // The waves swell with the volume along a gentle curve (computed in double with the float exponent).
    const double exponent = static_cast<double>(0.6f);
    const double v = volume;
    VolumeLayers layers;
    // The mute layer is fully opaque at or below 0.01 and hidden above.
    layers.mute = v <= 0.01 ? 1.0f : 0.0f;
    // Below 0.25 the base 2v−0.5 would be negative, which pow with a fractional exponent does not
    // handle, so the result is 0.5 directly. The floor is 0.5. For example, v = 0.3 gives 0.1^0.6
    // ≈ 0.25, so the value is 0.5. At v = 0.75 the base is 1 and the value is 1.
    const double low = v < 0.25 ? 0.5 : std::max(std::pow(2.0 * v - 0.5, exponent), 0.5);
    layers.low = static_cast<float>(std::min(low, 1.0));
    // Zero up to and including 0.5, then it grows to 1 at full volume. For example, v = 0.75 gives
    // 0.5^0.6 ≈ 0.66.
    layers.high = v > 0.5 ? static_cast<float>(std::min(std::pow(2.0 * (v - 0.5), exponent), 1.0)) : 0.0f;
    return layers;
}

void UIMainWindow::updateVolumeIcon() {
    const Player* player = AppHost::Get().getPlayer();
    // With no player the layers are computed for 1.0: mute 0, low 1 and high 1.
    const VolumeLayers layers = VolumeLayersFor(player != nullptr ? player->getVolume() : 1.0f);
    m_volume_mute_icon->getStyle()->setOpacity(layers.mute);
    m_volume_low_icon->getStyle()->setOpacity(layers.low);
    m_volume_high_icon->getStyle()->setOpacity(layers.high);
}

void UIMainWindow::buildCountInLabels() {
    // Detaching alone would leave the last count-in's labels alive: they go with the end of the frame.
    const Orv::SArray<Orv::SWidget*> previous = m_count_in_labels->getChildren();
    for (Orv::SWidget* label : previous) {
        label->destroyAll(false);
    }
    const Player* player = AppHost::Get().getPlayer();
    // With no player, or zero beats from getReadyBear, no labels are added. Otherwise labels 1 to
    // the beat count are added in order.
    const int beats = player != nullptr ? player->getReadyBear() : 0;
    for (int beat = 1; beat <= beats; ++beat) {
        Orv::SLabel::ConstructArgs args = Orv::SLabel::MakeConstructArgs();
        args.Text(Orv::U8String::Format("%d", beat));
        Orv::ControlParts::StyleOf<Orv::SLabel_Style>(args)
            .Color(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), false)
            .FontSize(30, false)
            .Margin(Orv::SRectF(10.0f), false);
        m_count_in_labels->addWidget(Orv::ControlParts::Make<Orv::SLabel>(args));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Handlers

UIEditMidiView* UIMainWindow::editingView() const {
    // The same project editor, MIDI panel and edit view chain as the menu code uses, stopping at
    // the first null link.
    const UIProjectEditor* editor = getProjectEditor();
    const UIMidiPanel* panel = editor != nullptr ? editor->getMidiPanel() : nullptr;
    return panel != nullptr ? panel->getEditView() : nullptr;
}

void UIMainWindow::focusEditingView() {
    // With no project editor open, focus is left where it is.
    if (getProjectEditor() == nullptr) {
        return;
    }
    // The view passes the keys it leaves to the window, so the shortcuts keep working after a click here.
    if (UIEditMidiView* view = editingView()) {
        view->focus(false);
    } else {
        focus(false);
    }
}

void UIMainWindow::followPlayCursorAfterStop() {
    ProgramHost* application = ProgramHost::Get();
    // Scrolls only when the host exists and the user config has autoFollow on, and only if there
    // is an edit view.
    if (application == nullptr || !application->getUserConfig().autoFollow) {
        return;
    }
    if (UIEditMidiView* view = editingView()) {
        view->scrollToPlayCursor(true, 0.25f);
    }
}

void UIMainWindow::onPlayPauseClick() {
    Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return;
    }
    // Pausing and playing each report a different tutorial action. A forced-no auto-save is
    // requested before playback starts. Focus returns to the edit view either way.
    if (player->isPlaying()) {
        player->pause();
        Notify("sequencer-pause");
    } else {
        if (ProgramHost* application = ProgramHost::Get()) {
            application->autoSave(AutoSaver::Force::No);
        }
        player->play();
        Notify("sequencer-play");
    }
    focusEditingView();
}

// Focus moves to the edit view before the player stops. The held virtual keys are released after
// the stop, then the tutorial is notified.
void UIMainWindow::onStopClick() {
    // Keys held on the computer keyboard are released by the stop as well: the player silences every note.
    focusEditingView();
    if (Player* player = AppHost::Get().getPlayer()) {
        player->stop();
    }
    releaseHeldVirtualKeys();
    Notify("sequencer-stop");
}

void UIMainWindow::onRecordClick() {
    Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return;
    }
    // The arming changes only while stopped; the button shows the flag as it is.
    if (!player->isPlaying()) {
        player->setRecordEnabled(!player->isRecordEnabled());
    }
    m_record_button->setState(Orv::U8String(player->isRecordEnabled() ? "recording_enable" : "normal"), true, false);
    focusEditingView();
    Notify("sequencer-record");
}

void UIMainWindow::onTempoChanged(int32_t bpm) {
    Editor* editor = AppHost::Get().getEditor();
    Project* project = AppHost::Get().getProject();
    if (editor == nullptr || project == nullptr) {
        return;
    }
    // The spin box's int is compared as a float with the project's tempo. An equal value, such as
    // 120 against 120.0, issues no command and keeps the ignored issue.
    const auto tempo = static_cast<float>(bpm);
    if (tempo == project->getBpm()) {
        return;
    }
    editor->executeCommand(CMD_SetBPM(tempo), true);
    // A tempo problem the user chose to ignore is reported again for the new tempo.
    project->removeIgnoreIssue(Orv::U8String("issue-bpm"));
}

void UIMainWindow::onTimeSignatureChanged(int16_t beatsPerBar, ENoteType beatUnit) {
    Project* project = AppHost::Get().getProject();
    if (project == nullptr) {
        return;
    }
    {
        // The metronome reads the metre on the device thread.
        const PlayerLock lock(AppHost::Get().getPlayer());
        // Both setters run inside one lock scope, so a reader holding the same lock sees the old
        // metre or the new one, never a mix.
        project->setBeatsPerBar(beatsPerBar);
        project->markModified();
        project->setStepsPerBar(beatUnit);
        project->markModified();
    }
    // Focus goes back to the window after the lock is released.
    focus(false);
}

void UIMainWindow::onScaleSelected(uint32_t item) {
    Project* project = AppHost::Get().getProject();
    if (project == nullptr) {
        return;
    }
    {
        const PlayerLock lock(AppHost::Get().getPlayer());
        // An index past the four entries falls back to 100000, the 1x value. Reordering happens
        // under the same lock as the scale change.
        project->setScale(item < std::size(ScaleOfItem) ? ScaleOfItem[item] : 100000);
        project->reorder();
    }
    focus(false);
}

// Each call sets the player's volume when there is a player, stores the value as mainVolume and
// saves the config. It then refreshes the wave icon from the player's volume.
void UIMainWindow::onVolumeChanged(float volume) {
    if (Player* player = AppHost::Get().getPlayer()) {
        player->setVolume(volume);
    }
    if (ProgramHost* application = ProgramHost::Get()) {
        application->getUserConfig().mainVolume = volume;
        application->getUserConfig().save();
    }
    updateVolumeIcon();
}

// The config takes the player's flag as it reads after toggling. Without a player nothing is
// toggled or saved, and updateToggleButtons then returns at once.
void UIMainWindow::onLoopClick() {
    if (Player* player = AppHost::Get().getPlayer()) {
        player->setLoopEnabled(!player->isLoopEnabled());
        if (ProgramHost* application = ProgramHost::Get()) {
            application->getUserConfig().loopEnabled = player->isLoopEnabled();
        }
        SavePreferences();
    }
    updateToggleButtons();
}

void UIMainWindow::onMetronomeClick() {
    if (Player* player = AppHost::Get().getPlayer()) {
        player->setMetronomeEnabled(!player->isMetronomeEnabled());
        if (ProgramHost* application = ProgramHost::Get()) {
            application->getUserConfig().metronomeEnabled = player->isMetronomeEnabled();
        }
        SavePreferences();
    }
    updateToggleButtons();
}

// Installs the player's callback for finished recordings. The callback holds a widget reference
// instead of this. It adds a non-empty batch of notes to the editor's edit track as one
// CMD_NewNote, and repaints only a window that still exists.
void UIMainWindow::listenToRecordings() {
    Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return;
    }
    const Orv::SWidgetRef<UIMainWindow> self(this);
    player->setConfirmRecordingCallBack([self](Orv::SArray<Track::RawNoteData>& notes) {
        UIMainWindow* window = self.get();
        Editor* editor = AppHost::Get().getEditor();
        // With no editor or no open project, the recorded notes are dropped.
        if (editor == nullptr || editor->getProject() == nullptr) {
            return;
        }
        if (Track* track = editor->getEditTrack(); track != nullptr && !notes.empty()) {
            editor->executeCommand(CMD_NewNote(track, notes), true);
        }
        // The reference may come back null, or the window may already be destroyed. The repaint is
        // then skipped, but the notes were still added.
        if (window != nullptr && !window->isDestroyed()) {
            window->invalidate(Orv::EInvalidFlag::Paint);
        }
    });
}

} // namespace Qvk
