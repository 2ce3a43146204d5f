/*
 * Builds and drives one mixer strip for a channel. onConstruct reads the channel, the panel and
 * the master flag, hooks the channel's config-changed callback, builds the widget column and then
 * fills it through updateFromChannel. User actions either write straight to the Channel (volume,
 * pan, mute, solo, timbre) or go to the UIChannelPanel (selection, deletion, the two windows).
 * updateFromChannel brings the controls back in line afterwards. Deletion and timbre choice find
 * the channel again by id, so an answer that arrives after a rebuild acts on the project as it is
 * then.
 */
#include "app/mixer/UIChannel.h"

#include "app/mixer/MixingRules.h"
#include "app/mixer/UIChannelPanel.h"
#include "app/mixer/UIChannelSettingWindow.h"
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/services/WindowPlacement.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/WindowLook.h"
#include "app/widgets/UIKnob.h"
#include "app/widgets/UITimbreChooseWindow.h"
#include "app/widgets/UIVoltageDisplay.h"
#include "app/widgets/UIVolumeSilder.h"
#include "orvcore/input/SKey.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <string>

namespace Qvk {

// Registers UIChannel with the reflection system as a kind of SControlWidget; it declares no
// reflected fields.
ORV_REFLECT_CLASS_RECORD(UIChannel, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIChannel) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Name of the widget state whose style is looked up for hover colours; built once and shared by
// every lookup in this file.
const Orv::U8String Hover("hover");

// A label of font size 10, lifted by 2 units, centred horizontally (and vertically when asked).
Orv::SLabel* MakeSmallLabel(const char* text, bool ellipsis, bool centreVertically = false) {
    Orv::SLabel::ConstructArgs args = Orv::SLabel::MakeConstructArgs();
    args.Text(Orv::U8String(text));
    auto& style = StyleOf<Orv::SLabel_Style>(args);
    style.FontSize(10, false);
    // An ellipsis in the middle keeps both ends of a long preset name visible in the narrow strip.
    if (ellipsis) {
        style.TextOverflow(Orv::ETextOverflow::CenterEllipsis, false);
    }
    style.Margin(Orv::SRectF(0.0f, -2.0f, 0.0f, 0.0f), false).HAlign(Orv::EHAlign::Center, false);
    if (centreVertically) {
        style.VAlign(Orv::EVAlign::Center, false);
    }
    return Make<Orv::SLabel>(args);
}

void SetHoverBackground(Orv::SButtonBox::ConstructArgs& args, const Orv::SColorF& colour) {
    // getState gives the hover state's style; when it is missing or is not a button style, the
    // cast gives null and the hover colour stays unset.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Hover))) {
        hover->BackgroundColor(colour, true);
    }
}

// The button above the fader ("音色" or "Stereo"): corners of 2, margin 4, padding 2.
Orv::SButtonBox::ConstructArgs TopButtonArgs(const Orv::SColorF& background, bool visible) {
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    // The visibility flag collapses the button rather than hiding it, so the unused one of the
    // pair takes no room in the column.
    StyleOf<Orv::SButtonBox_Style>(args)
        .BorderRadius(Orv::SRectCornerF(2.0f), false)
        .BackgroundColor(background, false)
        .Margin(Orv::SRectF(4.0f), false)
        .Padding(Orv::SRectF(2.0f), false)
        .Visibility(visible ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed, false);
    return args;
}

} // namespace

UIChannel::ConstructArgs::ConstructArgs() {
    // Makes the args carry an SControlWidget_Style from the start, the style the strip's own style
    // calls work on.
    style = Orv::SStyleAdaper(new Orv::SControlWidget_Style());
}

UIChannel::UIChannel() {
    // The context menu holds a single "删除" entry. Its callback is bound to this strip and calls
    // deleteChannel, which refuses the master strip; onMouseDown never opens the menu on the
    // master strip either.
    m_context_menu = Orv::SMenu(Orv::U8String("Menu"));
    m_context_menu.Width(60.0f);
    m_context_menu.Append(Orv::SMenu::Button(Orv::U8String("删除"))
                              .Bind_Click(Orv::SMenuElement::ClickCallback(
                                  this, [](UIChannel* strip, Orv::SMenuElement*) { strip->deleteChannel(); })));
}

UIChannel::~UIChannel() = default;

UIChannel::ConstructArgs UIChannel::MakeConstructArgs() {
    ConstructArgs args;
    // construct() runs on the args before they are returned; newConstructArgs does the same for
    // args made on the heap.
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIChannel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIChannel::onConstruct(Orv::SAbstractConstructArgs* args) {
    // The base is constructed first. The strip's own fields come only from args of this class, so
    // other args leave the channel null and the master flag false, and every later step then runs
    // without a channel.
    Orv::SControlWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_channel = own->channel;
        m_panel = own->panel;
        m_is_master = own->isMaster;
    }
    if (m_channel != nullptr) {
        // The channel outlives its strips (the undo history holds a deleted one): the callback reaches the
        // strip only while it is alive and not yet destroyed.
        m_channel->setConfigChangedCallBack([strip = Orv::SWidgetRef<UIChannel>(this)] {
            // get() yields null once the strip is gone; isDestroyed covers a strip that is being
            // torn down but can still be reached.
            UIChannel* alive = strip.get();
            if (alive != nullptr && !alive->isDestroyed()) {
                alive->updateFromChannel();
            }
        });
    }
    // buildTree reads m_is_master and m_channel, so the fields are set above before it runs.
    // updateFromChannel dereferences the widgets, so it must come after.
    buildTree();
    updateFromChannel();
}

void UIChannel::buildTree() {
    // Builds the strip's column from top to bottom and wraps it in the selection frame. Widgets
    // are added to the column args in display order, and the pointers kept in members are the ones
    // that updateFromChannel and the panel later restyle.
    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();

    // 1. Timbre button, or 2. the master's "Stereo" box.
    Orv::SButtonBox::ConstructArgs timbreArgs = TopButtonArgs(Orv::SColorF(0.0f, 0.7f, 1.0f, 0.59f), !m_is_master);
    SetHoverBackground(timbreArgs, Orv::SColorF(0.0f, 0.7f, 1.0f, 0.89f));
    timbreArgs.toolTip = Orv::U8String("音色");
    timbreArgs.mouseDown =
        Orv::SControlWidget::PointerDelegate(this, [](UIChannel* strip, const Orv::SPointerEvent& event) {
            // Only the left button opens the chooser; other buttons do nothing here.
            if (event.m_button == Orv::EMouseButton::Left) {
                strip->openTimbreChooseWindow();
            }
        });
    m_timbre_label = MakeSmallLabel("None", true);
    // The label is kept in m_timbre_label so updateFromChannel can write the preset name into it.
    timbreArgs[m_timbre_label];
    m_timbre_button = Make<Orv::SButtonBox>(timbreArgs);
    columnArgs[m_timbre_button];

    Orv::SButtonBox::ConstructArgs stereoArgs = TopButtonArgs(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.59f), m_is_master);
    stereoArgs[MakeSmallLabel("Stereo", true)];
    m_stereo_box = Make<Orv::SButtonBox>(stereoArgs);
    columnArgs[m_stereo_box];

    // 3. Fader area, 4. M and S, 5. pan, 6. name.
    columnArgs[buildFaderArea()];
    columnArgs[buildMuteSoloRow()];

    UIKnob::ConstructArgs panArgs = UIKnob::MakeConstructArgs();
    panArgs.minimum = 0.0f;
    panArgs.maximum = 1.0f;
    panArgs.defaultValue = 0.5f; // "重置" centres the channel
    // Without a channel the knob starts centred, and the setter below then does nothing.
    panArgs.value = m_channel != nullptr ? m_channel->getPan() : 0.5f;
    panArgs.valueChanged = UIKnob::ValueChangedDelegate(this, [](UIChannel* strip, float value) {
        if (strip->m_channel != nullptr) {
            strip->m_channel->setPan(value);
        }
    });
    StyleOf<Orv::SControlWidget_Style>(panArgs)
        .Width(20.0f, false)
        .Height(20.0f, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    m_pan_knob = Make<UIKnob>(panArgs);
    columnArgs[m_pan_knob];

    std::string name = "Master";
    if (!m_is_master && m_channel != nullptr) {
        // Display id plus one, computed in 64 bits so the addition cannot wrap: display id 0 gives
        // "通道1". The master strip, or a strip without a channel, keeps "Master".
        name = "通道" + std::to_string(static_cast<uint64_t>(m_channel->getDisplayId()) + 1);
    }
    Orv::SLabel::ConstructArgs nameArgs = Orv::SLabel::MakeConstructArgs();
    nameArgs.Text(Orv::U8String(name.c_str()));
    StyleOf<Orv::SLabel_Style>(nameArgs)
        .FontSize(10, false)
        .HAlign(Orv::EHAlign::Center, false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 0.0f, 4.0f), false);
    m_name_label = Make<Orv::SLabel>(nameArgs);
    columnArgs[m_name_label];

    Orv::SBorder::ConstructArgs frameArgs = Orv::SBorder::MakeConstructArgs();
    // The border starts at width 0, and updateSelection sets it to 1 on the strip of the current
    // channel; that is how the selection is drawn. The master frame is darker, with alpha 0.4
    // against 0.2.
    StyleOf<Orv::SBorder_Style>(frameArgs)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BorderColor(Orv::SColorF(0.0f, 1.0f, 1.0f), false)
        .PaddingSize(Orv::EPaddingSize::NoBorder, false)
        .BackgroundColor(Orv::SColorF(0.0f, 0.0f, 0.0f, m_is_master ? 0.4f : 0.2f), false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 2.0f, 0.0f), false)
        .Width(50.0f, false);
    frameArgs[Make<Orv::SVerticalBox>(columnArgs)];
    m_selection_border = Make<Orv::SBorder>(frameArgs);
    addWidget(m_selection_border);
}

// Stacks three layers in one box: the two meters side by side with a 7-unit gap between them, the
// volume fader over them, and the settings button at the top right.
Orv::SWidget* UIChannel::buildFaderArea() {
    Orv::SStackBox::ConstructArgs metersArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(metersArgs)
        .HAlign(Orv::EHAlign::Left, false)
        .Width(19.0f, false)
        .Margin(Orv::SRectF(1.0f, 0.0f, 0.0f, 0.0f), false);
    // Each meter reads its level through a pointer into the channel's realtime info, left or
    // right. Without a channel the meter gets no source.
    const auto meter = [this](bool left) {
        UIVoltageDisplay::ConstructArgs args = UIVoltageDisplay::MakeConstructArgs();
        if (m_channel != nullptr) {
            args.source = left ? &m_channel->getRealtimeInfo().left : &m_channel->getRealtimeInfo().right;
        }
        args.color = Orv::SColorF(1.0f, 1.0f, 1.0f, 0.8f);
        args.markMode = static_cast<int>(UIVoltageDisplay::MarkMode::Linear);
        // Meters and fader share the same top value, MixingRules::FaderMaximum.
        args.maximum = MixingRules::FaderMaximum;
        args.handleHeight = 24.0f;
        StyleOf<Orv::SBox_Style>(args).Fill(true, false);
        return Make<UIVoltageDisplay>(args);
    };
    metersArgs[meter(true)];
    Orv::SBox::ConstructArgs gapArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(gapArgs).Width(7.0f, false);
    metersArgs[Make<Orv::SBox>(gapArgs)];
    metersArgs[meter(false)];

    UIVolumeSilder::ConstructArgs faderArgs = UIVolumeSilder::MakeConstructArgs();
    faderArgs.linear = true;
    faderArgs.minimum = 0.0f;
    faderArgs.maximum = MixingRules::FaderMaximum;
    // The fader's reset value is the mark, the level that onVolumeReleased falls back to when the
    // advanced mixing preference is off.
    faderArgs.defaultValue = MixingRules::FaderMark;
    faderArgs.showMark = true;
    faderArgs.valueChanged = UIVolumeSilder::ValueChangedDelegate(
        this, [](UIChannel* strip, float value) { strip->onVolumeChanged(value); });
    // Pressing the fader selects the strip; releasing it runs the limit check in onVolumeReleased.
    faderArgs.mouseDown = Orv::SControlWidget::PointerDelegate(
        this, [](UIChannel* strip, const Orv::SPointerEvent&) { strip->select(); });
    faderArgs.mouseUp = Orv::SControlWidget::PointerDelegate(
        this, [](UIChannel* strip, const Orv::SPointerEvent&) { strip->onVolumeReleased(); });
    StyleOf<Orv::SControlWidget_Style>(faderArgs)
        .HAlign(Orv::EHAlign::Left, false)
        .Margin(Orv::SRectF(3.0f, 0.0f, 0.0f, 0.0f), false)
        .Width(15.0f, false);
    m_volume_slider = Make<UIVolumeSilder>(faderArgs);

    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(LoadResourceSvg("resources/icon_channel_setting.svg"), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    Orv::SButtonBox::ConstructArgs settingsArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(settingsArgs)
        .HAlign(Orv::EHAlign::Right, false)
        .VAlign(Orv::EVAlign::Top, false)
        .Margin(Orv::SRectF(0.0f, 2.0f, 5.0f, 0.0f), false)
        .OverlayColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), false)
        .Visibility(m_is_master ? Orv::EVisibility::Collapsed : Orv::EVisibility::Visible, false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(settingsArgs.getState(Hover))) {
        hover->OverlayColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.9f), true);
    }
    settingsArgs.toolTip = Orv::U8String("通道设置");
    settingsArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIChannel* strip, const Orv::SPointerEvent&) { strip->openChannelSettings(); }));
    settingsArgs[Make<Orv::SSvgIcon>(iconArgs)];
    m_settings_button = Make<Orv::SButtonBox>(settingsArgs);

    Orv::SBox::ConstructArgs areaArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(areaArgs).Margin(Orv::SRectF(15.0f, 0.0f, 0.0f, 4.0f), false).Fill(true, false);
    areaArgs[Make<Orv::SHorizontalBox>(metersArgs)];
    areaArgs[m_volume_slider];
    areaArgs[m_settings_button];
    return Make<Orv::SBox>(areaArgs);
}

Orv::SWidget* UIChannel::buildMuteSoloRow() {
    // Builds one toggle: a button holding the label, wrapped in a border whose background
    // updateFromChannel colours from the channel's state. The button is returned through `button`
    // and the border as the result; `mute` picks which flag a click flips.
    const auto toggle = [this](const char* text, bool mute, Orv::SButtonBox*& button) {
        Orv::SButtonBox::ConstructArgs buttonArgs = Orv::SButtonBox::MakeConstructArgs();
        StyleOf<Orv::SButtonBox_Style>(buttonArgs)
            .BorderRadius(Orv::SRectCornerF(2.0f), false)
            .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), false);
        SetHoverBackground(buttonArgs, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f));
        buttonArgs.MouseClick(Orv::SButtonBox::ClickDelegate(this, [mute](UIChannel* strip, const Orv::SPointerEvent&) {
            Channel* channel = strip->m_channel;
            if (channel == nullptr) {
                return;
            }
            if (mute) {
                // A click only flips the channel's flag. The red or orange border comes from
                // updateFromChannel.
                channel->setMute(!channel->isMute());
            } else {
                channel->setSolo(!channel->isSolo());
            }
        }));
        buttonArgs[MakeSmallLabel(text, false, true)];
        button = Make<Orv::SButtonBox>(buttonArgs);

        Orv::SBorder::ConstructArgs borderArgs = Orv::SBorder::MakeConstructArgs();
        StyleOf<Orv::SBorder_Style>(borderArgs).Border(Orv::SRectF(0.0f), false).Fill(true, false);
        borderArgs[button];
        return Make<Orv::SBorder>(borderArgs);
    };
    m_mute_border = toggle("M", true, m_mute_button);
    m_solo_border = toggle("S", false, m_solo_button);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(rowArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .Width(40.0f, false)
        .Height(15.0f, false)
        .Margin(Orv::SRectF(0.0f, 0.0f, 0.0f, 4.0f), false);
    rowArgs[m_mute_border];
    UIDividingLine::ConstructArgs lineArgs = UIDividingLine::MakeConstructArgs();
    rowArgs[Make<UIDividingLine>(lineArgs)];
    rowArgs[m_solo_border];
    return Make<Orv::SHorizontalBox>(rowArgs);
}

// Reads volume, pan, mute, solo and the first preset of the channel's synthesizer, and pushes them
// into the controls. Without a channel every control stays as built.
void UIChannel::updateFromChannel() {
    if (m_channel == nullptr) {
        return;
    }
    // The channel stores a volume, and the fader shows MixingRules::FaderForVolume of it;
    // onVolumeChanged goes the other way with VolumeForFader.
    m_volume_slider->setValue(MixingRules::FaderForVolume(m_channel->getVolume()));
    // Pan is mapped onto the knob's normalized scale. With the knob's 0 to 1 range, a pan of 0.25
    // gives (0.25 - 0) / 1 = 0.25. A zero range would divide by zero, so it gives 0 instead.
    const float range = m_pan_knob->getMaximum() - m_pan_knob->getMinimum();
    m_pan_knob->setNormalizedValue(range != 0.0f ? (m_channel->getPan() - m_pan_knob->getMinimum()) / range : 0.0f);
    // Mute turns its border red and solo turns its border orange; when off, the border has no
    // background.
    m_mute_border->getStyle()->setBackgroundColor(m_channel->isMute() ? Orv::SColorF(1.0f, 0.0f, 0.0f, 1.0f)
                                                                      : Orv::SColorF::Transparent);
    m_solo_border->getStyle()->setBackgroundColor(m_channel->isSolo() ? Orv::SColorF(1.0f, 0.55f, 0.0f, 1.0f)
                                                                      : Orv::SColorF::Transparent);
    Synthesizer& synthesizer = m_channel->getSynthesizer();
    const SoundFont* font = synthesizer.getSoundFont().get();
    // Only preset slot 0 is shown. A missing sound font, an index below 0 or an index past the
    // preset list leaves "None"; with 3 presets the accepted indices are 0 to 2.
    const int index = synthesizer.getPresetIndex(0);
    Orv::U8String text("None");
    if (font != nullptr && index >= 0 && index < font->getPresets().size()) {
        text = font->getPresets()[static_cast<unsigned int>(index)].getName();
    }
    // The text is set only when it changed, so repeated updates leave the label untouched.
    if (m_timbre_label->getText() != text) {
        m_timbre_label->setText(text);
    }
}

void UIChannel::select() {
    if (m_panel == nullptr) {
        return;
    }
    // The master strip passes null. setSelectedChannel clears the selection for null or the main
    // channel, and the current channel then falls back to the main one. updateSelection redraws
    // the frames and the effect boxes.
    m_panel->setSelectedChannel(m_is_master ? nullptr : m_channel);
    m_panel->updateSelection();
}

void UIChannel::onVolumeChanged(float value) {
    if (m_channel != nullptr) {
        // Converts the fader position to a volume; the conversion is told whether the advanced
        // mixing preference is on.
        m_channel->setVolume(MixingRules::VolumeForFader(value, MixingRules::AdvancedMixingUnlocked()), false);
    }
}

void UIChannel::onVolumeReleased() {
    // Acts only when the preference is off, the fader reports dragging and it was released above
    // the mark. It then shows the warning for 4 seconds, puts the fader back on the mark and sets
    // the channel's volume to FaderMark.
    if (MixingRules::AdvancedMixingUnlocked() || !m_volume_slider->isDragging() ||
        m_volume_slider->getValue() <= MixingRules::FaderMark) {
        return;
    }
    MixingRules::ShowWarningTip(MixingRules::VolumeLimitedTip, 4.0f);
    m_volume_slider->setValue(MixingRules::FaderMark);
    if (m_channel != nullptr) {
        m_channel->setVolume(MixingRules::FaderMark, false);
    }
}

void UIChannel::onMouseEnter() {
    Orv::SControlWidget::onMouseEnter();
    Orv::SApplication* application = Orv::SApplication::Get();
    // With no application nothing is selected. isKeydown checks the left mouse button at the
    // moment the pointer enters.
    if (application != nullptr && application->isKeydown(Orv::SKey::MouseLeft)) {
        select();
    }
}

Orv::SEventReply UIChannel::onMouseDown(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseDown(event);
    if (event.m_button != Orv::EMouseButton::Right) {
        select();
    } else if (!m_is_master) {
        Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
        Orv::SAbstractWindow* window = getRootWindow();
        if (application != nullptr && window != nullptr) {
            Orv::SArray<Orv::SControlWidget*> keepOpen;
            keepOpen.append(this);
            // The menu opens below-left of a point 5 units left of the strip's top-left corner, in
            // screen terms (the window position plus the strip's absolute position), with the
            // strip passed in keepOpen.
            application->popupMenu(
                window->getPosition() + getGeometry().getAbsolutePosition() + Orv::SVec2(-5.0f, 0.0f), &m_context_menu,
                window, Orv::SVec2(0.0f, 0.0f), Orv::EWindowPopupDirection::BelowLeft, keepOpen);
        }
    }
    // The press is reported handled for every button, including a right press on the master strip
    // that does nothing.
    Orv::SEventReply reply;
    reply.m_handled = true;
    return reply;
}

void UIChannel::deleteChannel() {
    // The master strip cannot be deleted, and a strip without a channel has nothing to delete.
    if (m_channel == nullptr || m_is_master) {
        return;
    }
    // The confirmation may be answered after a rebuild or an undo: it deletes the channel it was asked
    // about, found again by id, or nothing when that one has gone.
    const uint32_t id = m_channel->getId();
    // The panel is held as a widget reference so that a late answer never reaches a destroyed
    // panel; DeleteChannelById checks it before use.
    const Orv::SWidgetRef<UIChannelPanel> panel(m_panel);
    Project* project = AppHost::Get().getProject();
    const Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    ProgramHost* application = ProgramHost::Get();
    // A confirmation is asked only when the project's instrument is a preset and a ProgramHost
    // exists; otherwise the channel is deleted at once. The handler deletes only when the answer
    // is 0.
    if (instrument != nullptr && instrument->isPreset() && application != nullptr) {
        application->showMessage(Orv::U8String("警告"), Orv::U8String(MixingRules::DeleteChannelQuestion), 1, 1, 0,
                                 MessageDelegate([id, panel](int button) {
                                     if (button == 0) {
                                         UIChannelPanel::DeleteChannelById(id, panel);
                                     }
                                 }));
        return;
    }
    UIChannelPanel::DeleteChannelById(id, panel);
}

void UIChannel::openChannelSettings() {
    if (m_panel == nullptr || m_channel == nullptr || m_is_master) {
        return;
    }
    // The window edits a channel of the open project; without one there is nothing to open.
    Project* project = AppHost::Get().getProject();
    // The pointer must be the project's own channel for that id, so a strip whose channel was
    // removed from the project opens nothing.
    if (project == nullptr || project->getChannel(m_channel->getId()) != m_channel) {
        return;
    }
    // Closing first keeps the panel holding at most one settings window, which refresh and
    // onRemoveFromParent close in turn.
    m_panel->closeChannelSettingsWindow();
    Orv::SAbstractWindow* root = getRootWindow();
    UIChannelSettingWindow::ConstructArgs args = UIChannelSettingWindow::MakeConstructArgs();
    args.title = Orv::U8String(("通道" + std::to_string(m_channel->getId()) + "设置").c_str());
    args.size = Orv::SVec2(500.0f, 300.0f);
    // The 500 by 300 window is centred on the strip's root window, which is also its parent.
    args.position = GetCenteredWindowPosition(args.size, root);
    args.parentWindow = root;
    args.channelUI = this;
    args.channel = m_channel;
    UIChannelSettingWindow* window = Make<UIChannelSettingWindow>(args);
    m_panel->setChannelSettingsWindow(window);
    window->show(Orv::EWindowShowMode::Normal);
}

void UIChannel::openTimbreChooseWindow() {
    if (m_panel == nullptr || m_channel == nullptr || m_is_master) {
        return;
    }
    // As with the settings window, any chooser the panel holds is closed before a new one opens.
    m_panel->closeTimbreChooser();
    Orv::SAbstractWindow* root = getRootWindow();
    Synthesizer& synthesizer = m_channel->getSynthesizer();
    UITimbreChooseWindow::ConstructArgs args = UITimbreChooseWindow::MakeConstructArgs();
    args.setupDefaultStyle();
    args.size = Orv::SVec2(600.0f, 300.0f);
    args.position = GetCenteredWindowPosition(args.size, root);
    args.parentWindow = root;
    args.soundFont = synthesizer.getSoundFont();
    // The chooser starts on the channel's current sound font and preset slot 0, the same slot that
    // updateFromChannel shows.
    args.presetIndex = synthesizer.getPresetIndex(0);
    // The chooser reports only while this strip lives; the handler still finds the channel again by id.
    args.opener = this;
    args.chosen = UITimbreChooseWindow::ChosenDelegate([id = m_channel->getId()](const SoundFontRef& font, int index) {
        Project* project = AppHost::Get().getProject();
        Channel* channel = project != nullptr ? project->getChannel(id) : nullptr;
        if (channel == nullptr) {
            return;
        }
        Synthesizer& current = channel->getSynthesizer();
        // Choosing the timbre that is already set returns without writing, so the channel gets no
        // setTimbre call. Without a font, the timbre gets an empty U8String name.
        if (font == current.getSoundFont() && index == current.getPresetIndex(0)) {
            return;
        }
        channel->setTimbre(Timbre(font ? font->getIdName() : Orv::U8String(), index));
    });
    UITimbreChooseWindow* window = Make<UITimbreChooseWindow>(args);
    // The panel keeps the window so that a later open, a refresh or the panel's removal can close
    // it.
    m_panel->setTimbreChooser(window);
    window->show(Orv::EWindowShowMode::Normal);
}

} // namespace Qvk
