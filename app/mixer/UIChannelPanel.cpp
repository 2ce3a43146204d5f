/*
 * Builds the mixer panel and keeps it in step with the project. The strips sit in a horizontal
 * scroll row beside an add-channel button, and the effect boxes of the current channel sit in a
 * second scroll row behind an add-effect button, with a drag layer stacked over the whole layout.
 * The current channel is kept as an id and looked up in the project on each use, falling back to
 * the main channel. Rebuilds run as a chain: refresh closes both windows, rebuildChannels remakes
 * every strip, updateSelection redraws the frames and rebuildEffectBoxes remakes the boxes.
 */
#include "app/mixer/UIChannelPanel.h"

#include "app/mixer/MixingRules.h"
#include "app/mixer/UIChannel.h"
#include "app/mixer/UIChannelSettingWindow.h"
#include "app/mixer/UIChannelsEffetsLayout.h"
#include "app/mixer/UIEffectBox.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/UiParts.h"
#include "app/widgets/UITimbreChooseWindow.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SPointerEvent.h"
#include "qvkeditor/commands/CMD_NewChannel.h"
#include "qvkeditor/commands/CMD_RemoveChannel.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>

namespace Qvk {

// Registers the panel with reflection as a kind of SBox, with no reflected fields.
ORV_REFLECT_CLASS_RECORD(UIChannelPanel, Orv::SBox);
ORV_REFLECT_FIELDS(UIChannelPanel) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Returns null both for an empty reference and for a widget already being destroyed, so callers
// treat both as closed.
template <typename W> W* Alive(const Orv::SWidgetRef<W>& ref) {
    W* widget = ref.get();
    return widget != nullptr && !widget->isDestroyed() ? widget : nullptr;
}

// Creates an effect through its reflected class. The cast gives null when the instance is not an
// E, and addFirst ignores a null effect.
template <typename E> E* NewEffect() {
    return dynamic_cast<E*>(E::StaticClass()->newInstance());
}

// The two "+" buttons: 20 by 50, corners of 4, vertically centred, the chart's button colours.
Orv::SButtonBox* MakeAddButton(const Orv::SRectF& margin, Orv::EHAlign align,
                               const Orv::SButtonBox::ClickDelegate& click) {
    // With no application or no resource manager the image stays null, and the button is built
    // without an icon image.
    Orv::SSvgImage* image = nullptr;
    if (Orv::SApplication* application = Orv::SApplication::Get();
        application != nullptr && application->getResourceManager() != nullptr) {
        image = application->getResourceManager()->loadSvg(Orv::U8String("resources/icon_addition.svg"));
    }
    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(image, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(args)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(UiParts::ChartColor("Button.Background", "#4A4D57"), false)
        .Width(20.0f, false)
        .Height(50.0f, false)
        .VAlign(Orv::EVAlign::Center, false)
        .HAlign(align, false)
        .Margin(margin, false);
    // The hover colour is set only when the hover state exists as a button style.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(UiParts::ChartColor("Button.HoverBackground", "#5B5F6A"), true);
    }
    args.MouseClick(click);
    args[Make<Orv::SSvgIcon>(iconArgs)];
    return Make<Orv::SButtonBox>(args);
}

// One undoable step; the project's channels-changed callback rebuilds the panel.
void AddChannelCommand() {
    Editor* editor = AppHost::Get().getEditor();
    if (editor != nullptr && editor->getProject() != nullptr) {
        editor->executeCommand(CMD_NewChannel(), true);
    }
}

} // namespace

UIChannelPanel::ConstructArgs::ConstructArgs() = default;

UIChannelPanel::UIChannelPanel() {
    // The menu has four entries. Only the compressor entry gets an id, so showAddEffectMenu can
    // find it and change its description.
    m_add_effect_menu.Width(200.0f);
    m_add_effect_menu.m_Name = Orv::U8String();
    const auto item = [this](const char* label, const char* id, void (*action)(UIChannelPanel*)) {
        Orv::SMenuElement element = Orv::SMenu::Button(Orv::U8String(label));
        if (id != nullptr) {
            element.ID(Orv::U8String(id));
        }
        // Each click goes through the panel's isDestroyed check, so a click that reaches a
        // destroyed panel does nothing.
        element.Bind_Click(Orv::SMenuElement::ClickCallback(this, [action](UIChannelPanel* panel, Orv::SMenuElement*) {
            if (!panel->isDestroyed()) {
                action(panel);
            }
        }));
        m_add_effect_menu.Append(element);
    };
    // Reverb and equalizer go through addReverbOrEqualizer, which is addFirst with no rule of its
    // own; compressor and limiter pass their own checks first.
    item("混响 (Reverb)", nullptr,
         [](UIChannelPanel* panel) { panel->addReverbOrEqualizer(NewEffect<Effect_Reverb>()); });
    item("均衡器 (Equalizer)", nullptr,
         [](UIChannelPanel* panel) { panel->addReverbOrEqualizer(NewEffect<Effect_Equalizer>()); });
    item("压缩器 (Compressor)", "compressor", [](UIChannelPanel* panel) { panel->addCompressor(); });
    item("限幅器 (Limiter)", nullptr, [](UIChannelPanel* panel) { panel->addLimiter(); });
}

UIChannelPanel::~UIChannelPanel() = default;

UIChannelPanel::ConstructArgs UIChannelPanel::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIChannelPanel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIChannelPanel::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        // Only args of this class carry the editor; other args leave m_editor null.
        m_editor = own->editor;
    }

    // The channel area: the strips in a horizontal scroll box, then the add-channel button.
    Orv::SStackBox::ConstructArgs channelsRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    m_channels_row = Make<Orv::SHorizontalBox>(channelsRowArgs);
    Orv::SScrollBox::ConstructArgs channelScrollArgs = Orv::SScrollBox::MakeConstructArgs();
    channelScrollArgs.ScrollDirection(Orv::SScrollBox::ScrollHorizontal);
    StyleOf<Orv::SScrollBox_Style>(channelScrollArgs).Fill(true, false);
    channelScrollArgs[m_channels_row];
    // Clicking "+" beside the strips runs addChannel, which may ask for confirmation first.
    m_add_channel_button =
        MakeAddButton(Orv::SRectF(4.0f, 0.0f, 4.0f, 0.0f), Orv::EHAlign::Right,
                      Orv::SButtonBox::ClickDelegate(
                          this, [](UIChannelPanel* panel, const Orv::SPointerEvent&) { panel->addChannel(); }));
    Orv::SStackBox::ConstructArgs channelAreaArgs = Orv::SHorizontalBox::MakeConstructArgs();
    channelAreaArgs[Make<Orv::SScrollBox>(channelScrollArgs)];
    channelAreaArgs[m_add_channel_button];

    // The effect area: the add-effect button, then the row of effect boxes.
    m_add_effect_button =
        MakeAddButton(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), Orv::EHAlign::Fill,
                      Orv::SButtonBox::ClickDelegate(
                          this, [](UIChannelPanel* panel, const Orv::SPointerEvent&) { panel->showAddEffectMenu(); }));
    Orv::SStackBox::ConstructArgs effectsRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(effectsRowArgs).DefaultDesiredSize(Orv::SVec2(0.0f, 0.0f), false);
    m_effects_row = Make<Orv::SHorizontalBox>(effectsRowArgs);
    Orv::SStackBox::ConstructArgs effectContentArgs = Orv::SHorizontalBox::MakeConstructArgs();
    effectContentArgs[m_add_effect_button];
    effectContentArgs[m_effects_row];
    Orv::SScrollBox::ConstructArgs effectScrollArgs = Orv::SScrollBox::MakeConstructArgs();
    effectScrollArgs.ScrollDirection(Orv::SScrollBox::ScrollHorizontal);
    effectScrollArgs[Make<Orv::SHorizontalBox>(effectContentArgs)];

    Orv::SWidget::ConstructArgs layoutArgs = UIChannelsEffetsLayout::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(layoutArgs).Margin(Orv::SRectF(4.0f, 0.0f, 8.0f, 0.0f), false);
    layoutArgs[Make<Orv::SHorizontalBox>(channelAreaArgs)];
    layoutArgs[Make<Orv::SScrollBox>(effectScrollArgs)];

    // The drag layer sits over the layout in the same root box; rebuildEffectBoxes clears it and
    // resets its margin.
    Orv::SBox::ConstructArgs dragArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(dragArgs).HAlign(Orv::EHAlign::Left, false);
    m_drag_layer = Make<Orv::SBox>(dragArgs);

    Orv::SBox::ConstructArgs rootArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(rootArgs).HClamp(Orv::EClamp::NoClamp, false);
    rootArgs[Make<UIChannelsEffetsLayout>(layoutArgs)];
    rootArgs[m_drag_layer];
    m_root = Make<Orv::SBox>(rootArgs);
    addWidget(m_root);

    // Runs last. It fills m_channels_row and, through updateSelection, m_effects_row and
    // m_drag_layer, all of which must exist by then.
    rebuildChannels();
}

void UIChannelPanel::onRemoveFromParent() {
    // Both windows are closed before the panel leaves its parent, since they act on its strips and
    // channels.
    closeChannelSettingsWindow();
    closeTimbreChooser();
    Orv::SBox::onRemoveFromParent();
}

// --- Windows -----------------------------------------------------------------------------------------------

UIChannelSettingWindow* UIChannelPanel::getChannelSettingsWindow() const {
    return Alive(m_channel_settings_window);
}

UITimbreChooseWindow* UIChannelPanel::getTimbreChooser() const {
    return Alive(m_timbre_chooser);
}

void UIChannelPanel::setChannelSettingsWindow(UIChannelSettingWindow* window) {
    // Only a widget reference is stored, and getChannelSettingsWindow reports null once the window
    // is destroyed.
    m_channel_settings_window = window;
}

void UIChannelPanel::setTimbreChooser(UITimbreChooseWindow* window) {
    m_timbre_chooser = window;
}

void UIChannelPanel::closeChannelSettingsWindow() {
    if (UIChannelSettingWindow* window = getChannelSettingsWindow()) {
        // The reference is cleared whether or not a live window was found, so a second close does
        // nothing.
        window->destroyAll(false);
    }
    m_channel_settings_window = nullptr;
}

void UIChannelPanel::closeTimbreChooser() {
    if (UITimbreChooseWindow* window = getTimbreChooser()) {
        window->destroyAll(false);
    }
    m_timbre_chooser = nullptr;
}

// --- Rebuilds ----------------------------------------------------------------------------------------------

void UIChannelPanel::refresh() {
    ++m_refresh_count;
    // Both windows act on a strip and a channel that the rebuild may take away.
    closeTimbreChooser();
    closeChannelSettingsWindow();
    rebuildChannels();
}

void UIChannelPanel::rebuildChannels() {
    // Destroys over a copy of the children list, so the loop does not depend on the row while its
    // children go away.
    for (Orv::SWidget* child : Orv::SArray<Orv::SWidget*>(m_channels_row->getChildren())) {
        child->destroyAll(false);
    }
    Project* project = AppHost::Get().getProject();
    if (project != nullptr) {
        // The master strip comes first, then one strip per project channel in the project's order.
        // Without a project the row stays empty.
        const auto addStrip = [this](Channel* channel, bool master) {
            UIChannel::ConstructArgs args = UIChannel::MakeConstructArgs();
            args.channel = channel;
            args.panel = this;
            args.isMaster = master;
            m_channels_row->addWidget(Make<UIChannel>(args));
        };
        addStrip(project->getMainChannel(), true);
        for (Channel* channel : project->getChannels()) {
            addStrip(channel, false);
        }
    }
    // Runs even without a project, so stale effect boxes are cleared too.
    updateSelection();
}

Orv::SArray<UIChannel*> UIChannelPanel::getStrips() const {
    Orv::SArray<UIChannel*> strips;
    for (Orv::SWidget* child : m_channels_row->getChildren()) {
        // A child that is still listed but already being destroyed is skipped.
        if (auto* strip = dynamic_cast<UIChannel*>(child); strip != nullptr && !strip->isDestroyed()) {
            strips.append(strip);
        }
    }
    return strips;
}

void UIChannelPanel::updateSelection() {
    const Channel* current = getCurrentChannel();
    for (UIChannel* strip : getStrips()) {
        // The strip whose channel equals the current one gets a border of 1. With no selected
        // channel the current one is the main channel, so the master strip is framed.
        const float width = strip->getChannel() == current ? 1.0f : 0.0f;
        strip->getSelectionBorder()->getStyle()->setBorder(Orv::SRectF(width));
    }
    // Effect boxes always follow the selection, so every selection change remakes them.
    rebuildEffectBoxes();
}

void UIChannelPanel::rebuildEffectBoxes() {
    // A box being dragged goes with the others: its drag ends without moving anything.
    for (Orv::SWidget* child : Orv::SArray<Orv::SWidget*>(m_drag_layer->getChildren())) {
        child->destroyAll(false);
    }
    // The margin is reset and the placeholder cleared together, so no drop state survives the
    // rebuild.
    m_drag_layer->getStyle()->setMargin(Orv::SRectF(0.0f));
    m_drop_placeholder = nullptr;
    for (Orv::SWidget* child : Orv::SArray<Orv::SWidget*>(m_effects_row->getChildren())) {
        child->destroyAll(false);
    }
    Channel* channel = getCurrentChannel();
    if (channel == nullptr) {
        return;
    }
    // One box per effect, in chain order, each with a margin of 4 and a pointer to this panel.
    for (Effect* effect : channel->getEffects()) {
        UIEffectBox::ConstructArgs args = UIEffectBox::MakeConstructArgs();
        args.panel = this;
        args.effect = effect;
        StyleOf<Orv::SControlWidget_Style>(args).Margin(Orv::SRectF(4.0f), false);
        m_effects_row->addWidget(Make<UIEffectBox>(args));
    }
}

// --- Current channel ---------------------------------------------------------------------------------------

Channel* UIChannelPanel::getSelectedChannel() const {
    Project* project = AppHost::Get().getProject();
    // The stored id is looked up each time. A channel deleted since it was selected yields null,
    // and callers fall back to the main channel.
    return project != nullptr && m_current_channel_id != NoChannel ? project->getChannel(m_current_channel_id)
                                                                   : nullptr;
}

Channel* UIChannelPanel::getCurrentChannel() const {
    if (Channel* selected = getSelectedChannel()) {
        return selected;
    }
    Project* project = AppHost::Get().getProject();
    return project != nullptr ? project->getMainChannel() : nullptr;
}

void UIChannelPanel::setSelectedChannel(Channel* channel) {
    Project* project = AppHost::Get().getProject();
    // Only a channel that is in the project under its own id, and is not the main channel, is
    // stored. Null, the main channel or a channel outside the project all store NoChannel, which
    // makes the main channel current.
    const bool chosen = channel != nullptr && project != nullptr && channel != project->getMainChannel() &&
                        project->getChannel(channel->getId()) == channel;
    m_current_channel_id = chosen ? channel->getId() : NoChannel;
}

// --- Effects -----------------------------------------------------------------------------------------------

void UIChannelPanel::showAddEffectMenu() {
    // The compressor's description is set each time the menu opens: empty when the preference is
    // on, the restriction text when it is off.
    if (Orv::SMenuElement* compressor = m_add_effect_menu.getElementById(Orv::U8String("compressor"))) {
        compressor->Description(
            Orv::U8String(MixingRules::AdvancedMixingUnlocked() ? "" : MixingRules::CompressorMenuDescription));
    }
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    Orv::SAbstractWindow* window = getRootWindow();
    if (application == nullptr || window == nullptr) {
        return;
    }
    // The menu is anchored at the add-effect button, with the button's size, and opens above it,
    // centred.
    application->popupMenu(window->getPosition() + m_add_effect_button->getGeometry().getAbsolutePosition(),
                           &m_add_effect_menu, window, m_add_effect_button->getGeometry().getSize(),
                           Orv::EWindowPopupDirection::AboveCenter);
}

void UIChannelPanel::addFirst(Effect* effect) {
    Channel* channel = getCurrentChannel();
    if (effect == nullptr) {
        return;
    }
    // The new effect is destroyed here when there is no channel to take it; otherwise the channel
    // takes it at index 0.
    if (channel == nullptr) {
        effect->destroy();
        return;
    }
    channel->addEffect(effect, 0);
    rebuildEffectBoxes();
    // Runs after each insertion, so an effect added in front of a limiter may move that limiter.
    checkLimiterPosition();
}

void UIChannelPanel::addReverbOrEqualizer(Effect* effect) {
    addFirst(effect);
}

void UIChannelPanel::addCompressor() {
    if (!MixingRules::AdvancedMixingUnlocked()) {
        // With the preference off no compressor is created, and the tip shows for 2 seconds.
        MixingRules::ShowWarningTip(MixingRules::CompressorLimitedTip, 2.0f);
        return;
    }
    addFirst(NewEffect<Effect_Compressor>());
}

void UIChannelPanel::addLimiter() {
    Project* project = AppHost::Get().getProject();
    if (project == nullptr) {
        return;
    }
    const bool unlocked = MixingRules::AdvancedMixingUnlocked();
    // Limiters are counted over the whole project. With the preference off, one or more already
    // present gives a notice and no limiter, and with none present a limiter is allowed only when
    // no channel is selected, that is on the main channel. With the preference on, a limiter is
    // always added.
    const int count = MixingRules::CountLimiters(*project);
    if (count >= 1 && !unlocked) {
        MixingRules::ShowNotice(MixingRules::LimiterCountText(count));
        return;
    }
    if (getSelectedChannel() == nullptr || unlocked) {
        addFirst(NewEffect<Effect_Limiter>());
        return;
    }
    MixingRules::ShowNotice(Orv::U8String(MixingRules::LimiterNotMasterText));
}

void UIChannelPanel::checkLimiterPosition() {
    if (MixingRules::AdvancedMixingUnlocked()) {
        // With the preference on, limiters may sit anywhere in the chain.
        return;
    }
    Channel* channel = getCurrentChannel();
    if (channel == nullptr) {
        return;
    }
    const Orv::SArray<Effect*>& chain = channel->getEffects();
    // Only the first limiter in the chain is handled.
    const auto found = std::find_if(chain.begin(), chain.end(),
                                    [](Effect* effect) { return dynamic_cast<Effect_Limiter*>(effect) != nullptr; });
    if (found == chain.end()) {
        return;
    }
    Effect* limiter = *found;
    // The old position is 1-based: a limiter at index 1 of a 3-effect chain gives 2. The limiter
    // is removed and added again with index -1. The tip shows when the chain's length differs from
    // the old position, so a limiter that was already last (index 2 of 3, position 3) moves
    // without a tip.
    const int position = static_cast<int>(found - chain.begin()) + 1;
    channel->removeEffect(limiter);
    channel->addEffect(limiter, -1);
    rebuildEffectBoxes();
    if (channel->getEffects().size() != position) {
        MixingRules::ShowWarningTip(MixingRules::LimiterMovedTip, 4.0f);
    }
}

Channel* UIChannelPanel::getCurrentChannelHolding(const Effect* effect) const {
    Channel* channel = getCurrentChannel();
    // Returns null unless the effect is in the current channel's chain, so a box whose effect has
    // left that chain cannot change another channel.
    if (channel == nullptr || effect == nullptr) {
        return nullptr;
    }
    const Orv::SArray<Effect*>& chain = channel->getEffects();
    return std::find(chain.begin(), chain.end(), effect) != chain.end() ? channel : nullptr;
}

void UIChannelPanel::removeEffect(Effect* effect) {
    Channel* channel = getCurrentChannelHolding(effect);
    if (channel == nullptr) {
        return;
    }
    channel->removeEffect(effect);
    // The boxes go first, so nothing of the tree reads the effect once it is destroyed.
    rebuildEffectBoxes();
    effect->destroy();
}

void UIChannelPanel::moveEffect(Effect* effect, int index) {
    Channel* channel = getCurrentChannelHolding(effect);
    if (channel == nullptr) {
        return;
    }
    // The effect is taken out and put back at `index` of the shortened chain; the effect boxes are
    // not rebuilt here.
    channel->removeEffect(effect);
    channel->addEffect(effect, index);
}

// --- Channels ----------------------------------------------------------------------------------------------

void UIChannelPanel::addChannel() {
    Project* project = AppHost::Get().getProject();
    const Instrument* instrument = project != nullptr ? project->getInstrument() : nullptr;
    ProgramHost* application = ProgramHost::Get();
    // Same confirmation rule as for deleting a channel: asked only for a preset instrument with a
    // ProgramHost, and acting only on answer 0. The handler keeps no pointer to the panel.
    if (instrument != nullptr && instrument->isPreset() && application != nullptr) {
        application->showMessage(Orv::U8String("警告"), Orv::U8String(MixingRules::AddChannelQuestion), 1, 1, 0,
                                 MessageDelegate([](int button) {
                                     if (button == 0) {
                                         AddChannelCommand();
                                     }
                                 }));
        return;
    }
    AddChannelCommand();
}

void UIChannelPanel::DeleteChannelById(uint32_t id, const Orv::SWidgetRef<UIChannelPanel>& panel) {
    Editor* editor = AppHost::Get().getEditor();
    // Everything is found again from the id, and a channel removed in the meantime means nothing
    // is done.
    Project* project = editor != nullptr ? editor->getProject() : nullptr;
    Channel* channel = project != nullptr ? project->getChannel(id) : nullptr;
    if (channel == nullptr) {
        return;
    }
    if (UIChannelPanel* alive = Alive(panel)) {
        // With a live panel, the selection is cleared and the panel redrawn before the command
        // runs, so the frames and effect boxes no longer refer to the channel being removed. A
        // destroyed panel is skipped.
        alive->m_current_channel_id = NoChannel;
        alive->updateSelection();
    }
    editor->executeCommand(CMD_RemoveChannel(channel), true);
}

} // namespace Qvk
