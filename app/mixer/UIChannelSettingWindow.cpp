/*
 * A modal-style window that edits one channel of the open project: volume and pan knobs, timbre,
 * note trigger mode, whether the channel takes part in generation, transpose and the key range
 * shown on a MIDI keyboard. onConstruct accepts the channel only if the open project holds it
 * under its id, builds the rows, then loads the channel's values into the controls. From then on,
 * each tick re-checks that the channel is still in the same project and destroys the window if
 * not; otherwise it pulls the timbre name, volume and pan from the channel. User edits go straight
 * to the channel, mostly under a PlayerLock, and then repaint the main window. Widget callbacks
 * hold a weak reference to the window, so they do nothing once it is gone.
 */
#include "app/mixer/UIChannelSettingWindow.h"

#include "app/mixer/MixingRules.h"
#include "app/mixer/UIChannel.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/DialogLook.h"
#include "app/ui/UiParts.h"
#include "app/ui/WindowLook.h"
#include "app/widgets/UIKnob.h"
#include "app/widgets/UIMidiKeyboard.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SCheckBox.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SComboBoxOption.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIChannelSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UIChannelSettingWindow) {}

// Shown by onTransposeGuardClicked before the transpose box of a preset project can be reached.
const char* const UIChannelSettingWindow::TransposeWarning =
    "当前预设工程，如果无特殊需求，不了解用法的情况下不建议调整此处的移调配置！确定要调整吗？";
// Shown by onInheritBoxChanged when range inheritance is switched off in a preset project.
const char* const UIChannelSettingWindow::InheritRangeWarning =
    "当前预设工程不建议关闭音域继承！\n音域继承的作用：开启了的话就会使用工程乐器配置中的固定音域配置，无法调整；"
    "关闭继承就会变为使用通道自己独立的音域配置，可以自定义。\n但是对于当前乐器其出厂音域是固定的，如果擅自调整会"
    "图纸导致实际演奏出来与软件不同甚至根本无法使用！\n*如果无特殊需求，不了解用法的情况下请勿随意调整！确定要关闭吗？";

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The volume knob runs from 0 to the mixing rules' fader maximum; the pan knob from 0 to 1.
constexpr float VolumeMaximum = MixingRules::FaderMaximum;
constexpr int MiddleC = 60;

// Null without a project or when its instrument is not a FixedInstrument; only such projects show
// the inherit box and have an instrument range to copy.
FixedInstrument* FixedInstrumentOf(const Project* project) {
    return project != nullptr ? dynamic_cast<FixedInstrument*>(project->getInstrument()) : nullptr;
}

// Checked by the transpose guard and the inherit warning; null project or instrument counts as not
// preset.
bool IsPresetProject(const Project* project) {
    return project != nullptr && project->getInstrument() != nullptr && project->getInstrument()->isPreset();
}

// Collapsed rather than hidden, so the widget gives up its space, and the layout is redone.
void SetShown(Orv::SWidget* widget, bool shown) {
    widget->getStyle()->setVisibility(shown ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
    widget->invalidate(Orv::EInvalidFlag::Layout);
}

// A row of the window: a horizontal box with a margin of 2.
Orv::SHorizontalBox* MakeRow(std::initializer_list<Orv::SWidget*> children) {
    // Each child goes in with a slot argument of 0, in the order given.
    Orv::SStackBox::ConstructArgs args = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(args).Margin(Orv::SRectF(2.0f), false);
    for (Orv::SWidget* child : children) {
        args.PushChild(0)[child];
    }
    return Make<Orv::SHorizontalBox>(args);
}

// Every knob is 30 by 30 with a minimum of 0; `released` may be an empty delegate, as for the pan
// knob.
UIKnob* MakeKnob(float defaultValue, float maximum, const UIKnob::ValueChangedDelegate& changed,
                 const Orv::SControlWidget::PointerDelegate& released) {
    UIKnob::ConstructArgs args = UIKnob::MakeConstructArgs();
    args.defaultValue = defaultValue;
    args.minimum = 0.0f;
    args.maximum = maximum;
    args.valueChanged = changed;
    args.mouseUp = released;
    StyleOf<Orv::SControlWidget_Style>(args)
        .Width(30.0f, false)
        .Height(30.0f, false)
        .VAlign(Orv::EVAlign::Center, false);
    return Make<UIKnob>(args);
}

// A preset project's warning: "确定" (0) or "取消" (1, also the default and what closing the window counts as).
void AskWarning(const char* text, const MessageDelegate& result) {
    // Without a host no message is shown and `result` is never called.
    ProgramHost* application = ProgramHost::Get();
    if (application == nullptr) {
        return;
    }
    application->showMessage(Orv::U8String("警告"), Orv::U8String(text), 1, 1, 1, result, nullptr,
                             MessageClose::SecondButton);
}

// The knob's normalised position for a value of its range.
float PositionOf(const UIKnob& knob, float value) {
    // A zero range gives 0 instead of dividing by zero. For a knob from 0 to 2, a value of 0.5
    // gives 0.25.
    const float range = knob.getMaximum() - knob.getMinimum();
    return range != 0.0f ? (value - knob.getMinimum()) / range : 0.0f;
}

} // namespace

// Applies the window look registered under the class name after the base defaults, so the look can
// override them.
void UIChannelSettingWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UIChannelSettingWindow", *this);
}

UIChannelSettingWindow::UIChannelSettingWindow() = default;

UIChannelSettingWindow::~UIChannelSettingWindow() = default;

// Both factories run construct() so the window look is applied to every set of arguments.
UIChannelSettingWindow::ConstructArgs UIChannelSettingWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIChannelSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIChannelSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    // Arguments of another type leave every member unset, so getChannel returns null and the body
    // is skipped.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_channel_ui = own->channelUI;
        m_parent = own->parentWindow;
        Project* project = AppHost::Get().getProject();
        // Only a channel of the open project is taken; otherwise the window stays empty and closes.
        if (own->channel != nullptr && project != nullptr &&
            project->getChannel(own->channel->getId()) == own->channel) {
            m_project = project;
            m_channel = own->channel;
            // The id and project are kept with the pointer so getChannel can later tell whether
            // this same channel is still in this same project.
            m_channel_id = own->channel->getId();
        }
    }
    // From here the channel is known to be live; each build method may read it.
    Channel* channel = getChannel();
    if (channel == nullptr) {
        return;
    }
    // `guarded`: a preset project whose channel is not transposed starts with the transpose box
    // covered by the guard; a channel already transposed shows it open.
    const bool fixedInstrument = FixedInstrumentOf(m_project) != nullptr;
    const bool guarded = channel->getTranspose() == 0 && IsPresetProject(m_project);

    Orv::SBox::ConstructArgs fillerArgs = Orv::SBox::MakeConstructArgs();
    // A filler that takes the free height, pushing the range panel to the bottom.
    StyleOf<Orv::SBox_Style>(fillerArgs).Fill(true, false);

    Orv::SStackBox::ConstructArgs contentArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(contentArgs).Margin(Orv::SRectF(5.0f), false);
    contentArgs.PushChild(0)[buildKnobRow()]
        .PushChild(0)[buildTimbreRow()]
        .PushChild(0)[buildTriggerModeRow(*channel)]
        .PushChild(0)[buildGenerationRow(*channel)]
        .PushChild(0)[Make<Orv::SBox>(fillerArgs)]
        .PushChild(0)[buildRangePanel(*channel, fixedInstrument, guarded)];
    addWidget(Make<Orv::SVerticalBox>(contentArgs));

    // Done after the widgets exist; the combo ids 0 to 2 are the trigger mode values cast to
    // unsigned.
    m_trigger_mode_box->setSelectedId(static_cast<unsigned int>(channel->getNoteTriggerMode()));
    m_transpose_box->setValue(channel->getTranspose());
    // The first frame always puts the volume knob where the channel is.
    m_shown_volume = FLT_MAX;
    // Loads the marks, transpose highlight and sum from the channel; refreshRangeSum runs again
    // inside it.
    refreshKeyboard();
    refreshRangeSum();
}

Orv::SWidget* UIChannelSettingWindow::buildKnobRow() {
    // A weak reference: each callback checks get() so input that arrives after the window is
    // destroyed touches nothing.
    const Orv::SWidgetRef<UIChannelSettingWindow> self(this);
    // The volume knob starts at 1 and reports fader positions; onVolumeChanged maps them to a
    // channel volume.
    m_volume_knob = MakeKnob(1.0f, VolumeMaximum, UIKnob::ValueChangedDelegate([self](float value) {
                                 if (self.get() != nullptr) {
                                     self->onVolumeChanged(value);
                                 }
                             }),
                             Orv::SControlWidget::PointerDelegate([self](const Orv::SPointerEvent&) {
                                 if (self.get() != nullptr) {
                                     self->onVolumeReleased();
                                 }
                             }));
    // Pan is written to the channel directly, without a PlayerLock, and the knob starts centred at
    // 0.5.
    m_pan_knob = MakeKnob(0.5f, 1.0f, UIKnob::ValueChangedDelegate([self](float value) {
                              if (self.get() == nullptr) {
                                  return;
                              }
                              if (Channel* channel = self->getChannel()) {
                                  channel->setPan(value);
                              }
                          }),
                          Orv::SControlWidget::PointerDelegate());

    Orv::SStackBox::ConstructArgs knobsArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(knobsArgs).Margin(Orv::SRectF(2.0f), false);
    knobsArgs.PushChild(0)[UiParts::MakeLabel("音量:", {.margin = Orv::SRectF(4.0f), .vAlign = Orv::EVAlign::Center})]
        .PushChild(0)[m_volume_knob]
        .PushChild(0)[UiParts::MakeLabel("声相:", {.margin = Orv::SRectF(4.0f), .vAlign = Orv::EVAlign::Center})]
        .PushChild(0)[m_pan_knob];
    Orv::SBorder::ConstructArgs panelArgs = Orv::SBorder::MakeConstructArgs();
    // A faint rounded panel behind the two knobs.
    StyleOf<Orv::SBorder_Style>(panelArgs)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .Border(Orv::SRectF(0.0f), false);
    panelArgs[Make<Orv::SHorizontalBox>(knobsArgs)];
    return MakeRow({Make<Orv::SBorder>(panelArgs)});
}

Orv::SWidget* UIChannelSettingWindow::buildTimbreRow() {
    const Orv::SWidgetRef<UIChannelSettingWindow> self(this);
    Orv::SButton::ConstructArgs timbreArgs = Orv::SButton::MakeConstructArgs();
    const Orv::SColorF grey(0.15f, 0.15f, 0.15f);
    StyleOf<Orv::SButton_Style>(timbreArgs)
        .BackgroundColor(grey, false)
        .Clip(Orv::EClipType::ClipToBounds, false)
        .VAlign(Orv::EVAlign::Center, false);
    // Hover and press get the same grey, so the timbre button does not change look when touched;
    // it opens the chooser on mouse down rather than on click.
    for (const char* state : {"hover", "press"}) {
        if (auto* style = dynamic_cast<Orv::SButton_Style*>(timbreArgs.getState(Orv::U8String(state)))) {
            style->BackgroundColor(grey, true);
        }
    }
    timbreArgs.mouseDown = Orv::SControlWidget::PointerDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() != nullptr) {
            self->openTimbreChooser();
        }
    });
    // Its label text is filled later by updateTimbreText each tick.
    m_timbre_button = Make<Orv::SButton>(timbreArgs);

    Orv::SButton::ConstructArgs resetArgs = Orv::SButton::MakeConstructArgs();
    resetArgs.Text(Orv::U8String("重置为默认"));
    StyleOf<Orv::SButton_Style>(resetArgs).Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false);
    // Resetting writes straight to the channel, without a PlayerLock or a confirmation.
    resetArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() == nullptr) {
            return;
        }
        // An empty timbre: the channel follows the instrument's.
        if (Channel* channel = self->getChannel()) {
            channel->setTimbre(Timbre());
        }
    }));
    m_reset_timbre_button = Make<Orv::SButton>(resetArgs);
    return MakeRow({UiParts::MakeLabel("音色:", {.margin = Orv::SRectF(0.0f), .vAlign = Orv::EVAlign::Center}),
                    m_timbre_button, m_reset_timbre_button});
}

Orv::SWidget* UIChannelSettingWindow::buildTriggerModeRow(const Channel&) {
    const Orv::SWidgetRef<UIChannelSettingWindow> self(this);
    Orv::SComboBox::ConstructArgs modeArgs = Orv::SComboBox::MakeConstructArgs();
    // The option ids 0, 1 and 2 are the position of each name, matching the ENoteTriggerMode
    // values the selection casts them to.
    const char* const names[] = {"继承", "Pizzicato", "Sustain"};
    for (int id = 0; id < 3; ++id) {
        modeArgs.m_options.append(Orv::SComboBoxOption(Orv::U8String(names[id]), Orv::U8String::FromInt32(id), false));
    }
    modeArgs.m_selected = Orv::SComboBox::SelectedDelegate([self](unsigned int id) {
        // Ids above 2 have no mode and are ignored.
        if (self.get() == nullptr || id > 2) {
            return;
        }
        if (Channel* channel = self->getChannel()) {
            // The player is locked while the mode changes, so playback does not read a
            // half-changed channel.
            const PlayerLock lock(AppHost::Get().getPlayer());
            channel->setNoteTriggerMode(static_cast<ENoteTriggerMode>(id));
        }
    });
    m_trigger_mode_box = Make<Orv::SComboBox>(modeArgs);
    return MakeRow({UiParts::MakeLabel("音符触发模式：", {.margin = Orv::SRectF(0.0f), .vAlign = Orv::EVAlign::Center}),
                    m_trigger_mode_box});
}

Orv::SWidget* UIChannelSettingWindow::buildGenerationRow(const Channel& channel) {
    const Orv::SWidgetRef<UIChannelSettingWindow> self(this);
    Orv::SCheckBox::ConstructArgs boxArgs = Orv::SCheckBox::MakeConstructArgs();
    // The box starts from the channel's current flag; changes go to onGenerationChanged.
    boxArgs.Text(Orv::U8String()).Checked(channel.isParticipateGenerate());
    boxArgs.CheckedEvent(Orv::SCheckBox::CheckedDelegate([self](bool checked) {
        if (self.get() != nullptr) {
            self->onGenerationChanged(checked);
        }
    }));
    StyleOf<Orv::SWidget_Style>(boxArgs).VAlign(Orv::EVAlign::Center, false);
    m_generation_box = Make<Orv::SCheckBox>(boxArgs);
    return MakeRow({UiParts::MakeLabel("参与图纸生成：", {.margin = Orv::SRectF(0.0f), .vAlign = Orv::EVAlign::Center}),
                    m_generation_box});
}

Orv::SWidget* UIChannelSettingWindow::buildRangePanel(const Channel& channel, bool fixedInstrument, bool guarded) {
    const Orv::SWidgetRef<UIChannelSettingWindow> self(this);
    // Read once here; later changes of inheritance update the hint and keyboard through
    // applyInheritRange.
    const bool inherit = channel.isInheritRange();

    // Header: "音域：", the hint, "继承", "移调：" and the transpose box under its guard.
    Orv::SLabel::ConstructArgs hintArgs = Orv::SLabel::MakeConstructArgs();
    hintArgs.Text(Orv::U8String("（按住Ctrl+鼠标左键添加、按住Ctrl+鼠标右键移除）"));
    StyleOf<Orv::SLabel_Style>(hintArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .Visibility(inherit ? Orv::EVisibility::Collapsed : Orv::EVisibility::Visible, false);
    m_range_hint = Make<Orv::SLabel>(hintArgs);
    Orv::SBox::ConstructArgs hintBoxArgs = Orv::SBox::MakeConstructArgs();
    // The box takes the spare width of the header while asking for no height.
    StyleOf<Orv::SBox_Style>(hintBoxArgs).Fill(true, false).Height(0.0f, false);
    hintBoxArgs[m_range_hint];

    Orv::SCheckBox::ConstructArgs inheritArgs = Orv::SCheckBox::MakeConstructArgs();
    inheritArgs.Text(Orv::U8String("继承")).Checked(inherit);
    inheritArgs.CheckedEvent(Orv::SCheckBox::CheckedDelegate([self](bool checked) {
        if (self.get() != nullptr) {
            self->onInheritBoxChanged(checked);
        }
    }));
    StyleOf<Orv::SWidget_Style>(inheritArgs)
        .Margin(Orv::SRectF(0.0f, 0.0f, 4.0f, 0.0f), false)
        .VAlign(Orv::EVAlign::Center, false)
        .Visibility(fixedInstrument ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed, false);
    m_inherit_box = Make<Orv::SCheckBox>(inheritArgs);

    Orv::SSpinBox::ConstructArgs transposeArgs = Orv::SSpinBox::MakeConstructArgs();
    // The spin box allows -128 to 128 semitones; each change goes to onTransposeChanged.
    transposeArgs.m_minimum_value = -128;
    transposeArgs.m_maximum_value = 128;
    transposeArgs.m_single_step = 1;
    transposeArgs.ValueChanged(Orv::SSpinBox::ValueChangedDelegate([self](int32_t value) {
        if (self.get() != nullptr) {
            self->onTransposeChanged(value);
        }
    }));
    StyleOf<Orv::SWidget_Style>(transposeArgs).HAlign(Orv::EHAlign::Center, false);
    m_transpose_box = Make<Orv::SSpinBox>(transposeArgs);

    // The guard takes the cell's size without enlarging it, and keeps the box out of reach until confirmed.
    Orv::SButtonBox::ConstructArgs guardArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(guardArgs)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.1f), false)
        .DefaultDesiredSize(Orv::SVec2(0.0f, 0.0f), false)
        .Visibility(guarded ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed, false);
    // Hover and press keep the same shade so the guard looks like a still veil over the box.
    for (const char* state : {"hover", "press"}) {
        if (auto* style = dynamic_cast<Orv::SButtonBox_Style*>(guardArgs.getState(Orv::U8String(state)))) {
            style->BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.1f), true);
        }
    }
    guardArgs.MouseClick(Orv::SButtonBox::ClickDelegate([self](const Orv::SPointerEvent&) {
        if (self.get() != nullptr) {
            self->onTransposeGuardClicked();
        }
    }));
    m_transpose_guard = Make<Orv::SButtonBox>(guardArgs);
    Orv::SBox::ConstructArgs transposeCellArgs = Orv::SBox::MakeConstructArgs();
    // The guard is pushed after the spin box, in the same cell, so it sits over it until hidden.
    transposeCellArgs.PushChild(0)[m_transpose_box].PushChild(0)[m_transpose_guard];

    Orv::SLabel* rangeLabel = UiParts::MakeLabel("音域：", {.margin = Orv::SRectF(0.0f)});
    rangeLabel->getStyle()->setHAlign(Orv::EHAlign::Center);
    Orv::SStackBox::ConstructArgs headerArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(headerArgs).Margin(Orv::SRectF(0.0f, 0.0f, 0.0f, 2.0f), false);
    headerArgs.PushChild(0)[rangeLabel]
        .PushChild(0)[Make<Orv::SBox>(hintBoxArgs)]
        .PushChild(0)[m_inherit_box]
        .PushChild(0)[UiParts::MakeLabel("移调：", {.margin = Orv::SRectF(0.0f), .vAlign = Orv::EVAlign::Center})]
        .PushChild(0)[Make<Orv::SBox>(transposeCellArgs)];

    // The keyboard in its horizontal view, with the range sum badge over its top-left corner.
    UIMidiKeyboard::ConstructArgs keyboardArgs = UIMidiKeyboard::MakeConstructArgs();
    // Mark mode 0 while inheriting, 1 for an own range; refreshKeyboard resets it from the
    // channel.
    keyboardArgs.markMode = inherit ? 0 : 1;
    // Pressed keys sound on this channel through onKey; marks set with Ctrl and the mouse go to
    // onMark.
    keyboardArgs.keyDelegate = UIMidiKeyboard::KeyDelegate([self](int key, float velocity, bool pressed) {
        if (self.get() != nullptr) {
            self->onKey(key, velocity, pressed);
        }
    });
    keyboardArgs.markDelegate = UIMidiKeyboard::MarkDelegate([self](int key, int8_t mark) {
        if (self.get() != nullptr) {
            self->onMark(key, mark);
        }
    });
    StyleOf<Orv::SControlWidget_Style>(keyboardArgs).Width(1200.0f, false).HAlign(Orv::EHAlign::Center, false);
    m_keyboard = Make<UIMidiKeyboard>(keyboardArgs);
    Orv::SBox::ConstructArgs keyboardBoxArgs = Orv::SBox::MakeConstructArgs();
    // The 1200-wide keyboard sits in a scroll view 100 high; onLayoutUpdated centres it once.
    StyleOf<Orv::SBox_Style>(keyboardBoxArgs).Fill(true, false).HClamp(Orv::EClamp::Position, false);
    keyboardBoxArgs[m_keyboard];
    Orv::SScrollBox::ConstructArgs viewArgs = Orv::SScrollBox::MakeConstructArgs();
    viewArgs.ScrollDirection(Orv::SScrollBox::ScrollHorizontal);
    StyleOf<Orv::SScrollBox_Style>(viewArgs).Height(100.0f, false);
    viewArgs[Make<Orv::SBox>(keyboardBoxArgs)];
    m_keyboard_view = Make<Orv::SScrollBox>(viewArgs);

    Orv::SLabel::ConstructArgs sumArgs = Orv::SLabel::MakeConstructArgs();
    // The badge starts at "0" until refreshRangeSum writes the count of marked keys.
    sumArgs.Text(Orv::U8String("0"));
    StyleOf<Orv::SLabel_Style>(sumArgs)
        .FontSize(20, false)
        .Shadow(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), false)
        .Margin(Orv::SRectF(4.0f), false);
    m_range_sum_label = Make<Orv::SLabel>(sumArgs);
    Orv::SBorder::ConstructArgs badgeArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(badgeArgs)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f), false)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(0.0f, 0.0f, 4.0f, 4.0f), false)
        .Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false)
        .HAlign(Orv::EHAlign::Left, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Visibility(Orv::EVisibility::HitTestInvisible, false);
    badgeArgs[m_range_sum_label];
    Orv::SBox::ConstructArgs keyboardCellArgs = Orv::SBox::MakeConstructArgs();
    keyboardCellArgs.PushChild(0)[m_keyboard_view].PushChild(0)[Make<Orv::SBorder>(badgeArgs)];

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    columnArgs.PushChild(0)[Make<Orv::SHorizontalBox>(headerArgs)].PushChild(0)[Make<Orv::SBox>(keyboardCellArgs)];
    Orv::SBorder::ConstructArgs panelArgs = Orv::SBorder::MakeConstructArgs();
    StyleOf<Orv::SBorder_Style>(panelArgs)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.05f), false)
        .Border(Orv::SRectF(0.0f), false)
        .Padding(Orv::SRectF(5.0f), false);
    panelArgs[Make<Orv::SVerticalBox>(columnArgs)];
    return Make<Orv::SBorder>(panelArgs);
}

// --- The channel --------------------------------------------------------------------------------------------

UIChannel* UIChannelSettingWindow::getChannelUI() const {
    // The strip is held weakly and may also be destroyed but not yet released; both count as gone.
    UIChannel* strip = m_channel_ui.get();
    return strip != nullptr && !strip->isDestroyed() ? strip : nullptr;
}

Channel* UIChannelSettingWindow::getChannel() const {
    // The live project is fetched each time: a project closed or replaced since construction makes
    // the channel unreachable.
    Project* project = AppHost::Get().getProject();
    if (m_channel == nullptr || project == nullptr || project != m_project) {
        return nullptr;
    }
    // A channel removed from the project, or an id now used by another channel object, both give
    // null. For example, deleting the channel and adding a new one under the same id fails the
    // pointer check.
    return project->getChannel(m_channel_id) == m_channel ? m_channel : nullptr;
}

void UIChannelSettingWindow::openTimbreChooser() {
    UIChannel* strip = getChannelUI();
    Channel* channel = getChannel();
    // The strip must still show this channel; then its own method opens the chooser, which the
    // panel keeps one of.
    if (strip != nullptr && channel != nullptr && strip->getChannel() == channel) {
        strip->openTimbreChooseWindow();
    }
}

void UIChannelSettingWindow::RepaintMainWindow() {
    ProgramHost* application = ProgramHost::Get();
    // A destroyed or missing main frame is skipped.
    Orv::SAbstractWindow* main = application != nullptr ? application->getMainFrame() : nullptr;
    if (main != nullptr && !main->isDestroyed()) {
        // Only a repaint is asked for, so strips and the editor show the change.
        main->invalidate(Orv::EInvalidFlag::Paint);
    }
}

// --- Following the channel ----------------------------------------------------------------------------------

void UIChannelSettingWindow::onTick(float seconds) {
    Orv::SWindow::onTick(seconds);
    if (isDestroyed()) {
        return;
    }
    // Checked every tick, so the window closes on the first frame after the channel leaves.
    Channel* channel = getChannel();
    if (channel == nullptr) {
        // Deleted, or its project closed or replaced: nothing left to edit.
        destroyAll(false);
        return;
    }
    // Both updates compare with the last shown value and only touch widgets on a change.
    updateTimbreText(*channel);
    updateKnobs(*channel);
}

void UIChannelSettingWindow::updateTimbreText(Channel& channel) {
    Synthesizer& synthesizer = channel.getSynthesizer();
    // Without a sound font the text stays "None".
    const SoundFont* font = synthesizer.getSoundFont().get();
    Orv::U8String text("None");
    if (font != nullptr) {
        // Only the preset index of the first slot is read.
        const int index = synthesizer.getPresetIndex(0);
        // An index outside the font's list names no preset.
        if (index >= 0 && index < font->getPresets().size()) {
            text = font->getPresets()[static_cast<unsigned int>(index)].getName();
        }
    }
    // Compared with the last shown name so the label is set and painted only on a change.
    if (text != m_shown_timbre) {
        m_shown_timbre = text;
        m_timbre_button->getLabel()->setText(text);
        invalidate(Orv::EInvalidFlag::Paint);
    }
}

void UIChannelSettingWindow::updateKnobs(const Channel& channel) {
    const float volume = channel.getVolume();
    // The volume is turned into a fader value, then into the knob's 0-to-1 position.
    if (volume != m_shown_volume) {
        m_shown_volume = volume;
        m_volume_knob->setNormalizedValue(PositionOf(*m_volume_knob, MixingRules::FaderForVolume(volume)));
    }
    const float pan = channel.getPan();
    if (pan != m_shown_pan) {
        m_shown_pan = pan;
        m_pan_knob->setNormalizedValue(PositionOf(*m_pan_knob, std::fabs(pan)));
    }
}

// --- User input ---------------------------------------------------------------------------------------------

void UIChannelSettingWindow::onVolumeChanged(float value) {
    if (Channel* channel = getChannel()) {
        // The fader position maps to a volume depending on whether advanced mixing is unlocked.
        channel->setVolume(MixingRules::VolumeForFader(value, MixingRules::AdvancedMixingUnlocked()), true);
    }
}

void UIChannelSettingWindow::onVolumeReleased() {
    // Once advanced mixing is unlocked, or the knob was released at or under the mark, the value
    // stands.
    if (MixingRules::AdvancedMixingUnlocked() || m_volume_knob->getValue() <= MixingRules::FaderMark) {
        return;
    }
    // Otherwise the knob springs back to the mark when the pointer is released.
    m_volume_knob->setNormalizedValue(PositionOf(*m_volume_knob, MixingRules::FaderMark));
    if (Channel* channel = getChannel()) {
        channel->setVolume(MixingRules::FaderMark, false);
    }
}

void UIChannelSettingWindow::onGenerationChanged(bool participate) {
    Channel* channel = getChannel();
    if (channel == nullptr) {
        return;
    }
    {
        // The flag and the reorder happen under one lock so the player sees both together.
        const PlayerLock lock(AppHost::Get().getPlayer());
        channel->setParticipateGenerate(participate);
        // The instrument's issue checks look at the channels that take part.
        m_project->reorder();
    }
    RepaintMainWindow();
}

void UIChannelSettingWindow::onInheritBoxChanged(bool checked) {
    if (getChannel() == nullptr) {
        return;
    }
    // Turning inheritance on, or any change outside a preset project, applies at once without
    // asking.
    if (checked || !IsPresetProject(m_project)) {
        applyInheritRange(checked);
        return;
    }
    const Orv::SWidgetRef<UIChannelSettingWindow> self(this);
    // Closing the warning counts as "取消": the box goes back to what the channel does.
    AskWarning(InheritRangeWarning, MessageDelegate([self](int button) {
                   UIChannelSettingWindow* window = self.get();
                   // The answer can come after the window or the channel is gone; then nothing is
                   // done.
                   if (window == nullptr || window->isDestroyed() || window->getChannel() == nullptr) {
                       return;
                   }
                   if (button == 0) {
                       window->applyInheritRange(false);
                   } else {
                       // Any button but the first puts the box back to the channel's real state.
                       window->m_inherit_box->setChecked(window->getChannel()->isInheritRange());
                   }
               }));
}

void UIChannelSettingWindow::applyInheritRange(bool inherit) {
    Channel* channel = getChannel();
    if (channel == nullptr) {
        return;
    }
    {
        // The inheritance change and any range copy below happen under one player lock.
        const PlayerLock lock(AppHost::Get().getPlayer());
        channel->setInheritRange(inherit);
        if (const FixedInstrument* instrument = FixedInstrumentOf(m_project)) {
            const int8_t* own = channel->getRange();
            bool untouched = true;
            for (int key = 0; key < 128 && untouched; ++key) {
                untouched = own[key] != 0;
            }
            if (untouched) {
                channel->setRange(instrument->getRange().data());
            }
        }
    }
    // The hint follows the new state, and the keyboard is reloaded for the range now in force.
    SetShown(m_range_hint, !inherit);
    refreshKeyboard();
    RepaintMainWindow();
}

void UIChannelSettingWindow::onTransposeGuardClicked() {
    const Orv::SWidgetRef<UIChannelSettingWindow> self(this);
    // Only the first button hides the guard; the box then stays open while the window lives.
    AskWarning(TransposeWarning, MessageDelegate([self](int button) {
                   UIChannelSettingWindow* window = self.get();
                   if (button == 0 && window != nullptr && !window->isDestroyed()) {
                       SetShown(window->m_transpose_guard, false);
                   }
               }));
}

void UIChannelSettingWindow::onTransposeChanged(int semitones) {
    Channel* channel = getChannel();
    if (channel == nullptr) {
        return;
    }
    {
        const PlayerLock lock(AppHost::Get().getPlayer());
        // The transpose is set under the player lock; the keyboard and main window are updated
        // afterwards.
        channel->setTranspose(semitones);
    }
    // The key that middle C now sounds as is highlighted: a transpose of 2 highlights key 62.
    m_keyboard->highlightedKey = semitones + MiddleC;
    m_keyboard->invalidate(Orv::EInvalidFlag::Paint);
    RepaintMainWindow();
}

void UIChannelSettingWindow::onKey(int key, float velocity, bool pressed) {
    Channel* channel = getChannel();
    Player* player = AppHost::Get().getPlayer();
    // Keys outside 0 to 127 are ignored, as is input when there is no channel or player.
    if (key < 0 || key >= 128 || channel == nullptr || player == nullptr) {
        return;
    }
    const MidiKey midiKey(static_cast<unsigned char>(key));
    if (pressed) {
        player->pressKey(channel, midiKey, velocity, false);
        // The last pressed key is remembered so onDestruct can release it.
        m_sounding_key = key;
    } else {
        player->releaseKey(channel, midiKey, false, true);
        // Releasing some other key leaves the remembered one as it is.
        if (m_sounding_key == key) {
            m_sounding_key = -1;
        }
    }
}

void UIChannelSettingWindow::onMark(int key, int8_t mark) {
    Channel* channel = getChannel();
    if (key < 0 || key > 127 || channel == nullptr) {
        return;
    }
    // The channel's range is copied to a local array of 128 so only one key changes; for key 60
    // and mark 1 only range[60] becomes 1.
    int8_t range[128];
    const int8_t* own = channel->getRange();
    std::copy(own, own + 128, range);
    range[key] = mark;
    {
        const PlayerLock lock(AppHost::Get().getPlayer());
        channel->setRange(range);
        // The range set and the project reorder happen under one lock, as in onGenerationChanged.
        m_project->reorder();
    }
    // Only the sum is refreshed; the keyboard already shows the mark it reported.
    refreshRangeSum();
    RepaintMainWindow();
}

// --- Keyboard -----------------------------------------------------------------------------------------------

void UIChannelSettingWindow::refreshKeyboard() {
    Channel* channel = getChannel();
    if (channel == nullptr || m_keyboard == nullptr) {
        return;
    }
    m_keyboard->highlightedKey = MiddleC + channel->getTranspose();
    // The keyboard shows the range in force, from getActualRange, which differs from the own range
    // when inheriting.
    m_keyboard->markMode = channel->isInheritRange() ? 0 : 1;
    const int8_t* actual = channel->getActualRange();
    std::copy(actual, actual + 128, m_keyboard->marks.begin());
    m_keyboard->invalidate(Orv::EInvalidFlag::Paint);
    refreshRangeSum();
}

void UIChannelSettingWindow::refreshRangeSum() {
    Channel* channel = getChannel();
    if (channel == nullptr || m_range_sum_label == nullptr) {
        return;
    }
    int sum = 0;
    // Only positive results count: if keys 60 and 62 give 1 and all others give 0 or less, the
    // badge reads 2.
    for (int key = 0; key < 128; ++key) {
        const int mark = channel->isVisibleNote(key);
        sum += mark > 0 ? mark : 0;
    }
    m_range_sum_label->setText(Orv::U8String::FromInt32(sum));
}

// --- Window -------------------------------------------------------------------------------------------------

void UIChannelSettingWindow::onLayoutUpdated() {
    Orv::SWindow::onLayoutUpdated();
    // Centring happens once, on the first layout that has the view; later layouts keep the user's
    // scroll.
    if (m_keyboard_centred || m_keyboard_view == nullptr) {
        return;
    }
    // Overflow is the scroll range: a 1200-wide keyboard in a 600-wide view gives 600, and the
    // view scrolls to 300.
    const float overflow = m_keyboard_view->getFullSize().x - m_keyboard_view->getGeometry().getSize().x;
    m_keyboard_view->setScrollPosition(Orv::SVec2(overflow * 0.5f, 0.0f), false);
    m_keyboard_centred = true;
}

void UIChannelSettingWindow::onDestruct() {
    // A key held while the window goes would sound on.
    if (m_sounding_key >= 0) {
        Channel* channel = getChannel();
        Player* player = AppHost::Get().getPlayer();
        if (channel != nullptr && player != nullptr) {
            player->releaseKey(channel, MidiKey(static_cast<unsigned char>(m_sounding_key)), false, true);
        }
        m_sounding_key = -1;
    }
    // Focus goes back to the parent window before the base destruction.
    DialogLook::FocusParent(m_parent.get());
    Orv::SWindow::onDestruct();
}

void UIChannelSettingWindow::onCloseButtonClick() {
    // The close button uses the shared dialog close path rather than destroying the window here.
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
