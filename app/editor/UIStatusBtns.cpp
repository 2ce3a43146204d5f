/*
 * Builds the row of status toggles and keeps them in step with the player and the preferences. The
 * row holds three parts, left to right: the problem-check button, the quick-track-switching
 * button, and a pair made of the transposition switch and the settings button. Each click calls
 * one toggle method. That method changes the player switch or a preference, then calls
 * updateButtons, which repaints the colours from that state. onArrange recomputes the key shown on
 * the settings button on every layout pass. The settings button shows or hides the tonality
 * setting panel owned by the MIDI panel named in the construct args.
 */
#include "app/editor/UIStatusBtns.h"

#include "app/editor/SoundingKey.h"
#include "app/editor/UIMidiPanel.h"
#include "app/editor/UITonalitySettingPanel.h"
#include "app/services/AppHost.h"
#include "app/services/AppResourceManager.h"
#include "app/services/ProgramHost.h"
#include "app/services/UserConfig.h"
#include "app/ui/UiParts.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/player/Player.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIStatusBtns, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIStatusBtns) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Returns null when no ProgramHost exists; callers then leave the preferences untouched and save
// nothing.
UserConfig* ButtonPreferences() {
    ProgramHost* application = ProgramHost::Get();
    return application != nullptr ? &application->getUserConfig() : nullptr;
}

// The row's buttons: a light veil, lighter under the pointer.
Orv::SButtonBox::ConstructArgs ButtonLook() {
    Orv::SButtonBox::ConstructArgs args = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(args)
        .Border(Orv::SRectF(0.0f), false)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), false)
        .BorderRadius(Orv::SRectCornerF(2.0f), false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("hover")))) {
        hover->Border(Orv::SRectF(0.0f), true).BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.3f), true);
    }
    if (auto* press = dynamic_cast<Orv::SButtonBox_Style*>(args.getState(Orv::U8String("press")))) {
        press->Border(Orv::SRectF(0.0f), true).BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.27f), true);
    }
    return args;
}

Orv::SSvgIcon::ConstructArgs IconArgs(const char* file, Orv::EHAlign horizontal, Orv::EVAlign vertical) {
    Orv::SSvgIcon::ConstructArgs args = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(args)
        .Svg(LoadResourceSvg(file), false)
        .HAlign(horizontal, false)
        .VAlign(vertical, false)
        .Margin(Orv::SRectF(4.0f), false);
    return args;
}

// Null buttons are skipped, so updateButtons can run before onConstruct has built them.
void SetOverlay(Orv::SButtonBox* button, bool on) {
    if (button != nullptr) {
        button->getStyle()->setOverlayColor(on ? Orv::SColorF::Aqua : Orv::SColorF::White);
    }
}

} // namespace

UIStatusBtns::UIStatusBtns() = default;

UIStatusBtns::~UIStatusBtns() = default;

// construct() fills in the defaults before the args are handed out, both here and in
// newConstructArgs.
UIStatusBtns::ConstructArgs UIStatusBtns::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIStatusBtns::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIStatusBtns::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    // Args of any other type leave m_midi_panel null. The settings button then does nothing, and
    // toggleTranspose closes no panel.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_midi_panel = own->midiPanel;
    }
    // The pair stays for instruments that are not fixed: the switch still governs the channels' own
    // transpositions there, while the labels stay empty.
    const FixedInstrument* fixed = SoundingKey::ProjectFixedInstrument();
    // The pair's visibility is decided once, here. Nothing in this class shows or hides it later.
    // With no fixed instrument at all the pair is still shown.
    const bool showPair = fixed == nullptr || fixed->getTranspose() != 0;

    Orv::SButtonBox::ConstructArgs problemArgs = ButtonLook();
    problemArgs.toolTip = Orv::U8String("问题音符检查");
    StyleOf<Orv::SButtonBox_Style>(problemArgs).Width(24.0f, false).Margin(Orv::SRectF(0.0f, 0.0f, 2.0f, 0.0f), false);
    Orv::SSvgIcon::ConstructArgs problemIcon =
        IconArgs("resources/icon_problem_note_check.svg", Orv::EHAlign::Right, Orv::EVAlign::Bottom);
    problemArgs[Make<Orv::SSvgIcon>(problemIcon)];
    // The delegate binds this row and passes it back as row, so the lambda captures nothing.
    problemArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIStatusBtns* row, const Orv::SPointerEvent&) { row->toggleProblemCheck(); }));
    m_problem_check_button = Make<Orv::SButtonBox>(problemArgs);

    Orv::SButtonBox::ConstructArgs quickArgs = ButtonLook();
    quickArgs.toolTip = Orv::U8String("快捷轨道切换（点击影子直接切换轨道）\nTip: 关闭的情况下，可以按住Ctrl点击切换");
    StyleOf<Orv::SButtonBox_Style>(quickArgs).Width(24.0f, false).Margin(Orv::SRectF(0.0f, 0.0f, 2.0f, 0.0f), false);
    Orv::SSvgIcon::ConstructArgs quickIcon =
        IconArgs("resources/icon_quick_track_switching.svg", Orv::EHAlign::Left, Orv::EVAlign::Top);
    quickArgs[Make<Orv::SSvgIcon>(quickIcon)];
    quickArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIStatusBtns* row, const Orv::SPointerEvent&) { row->toggleQuickTrackSwitching(); }));
    m_quick_track_switching_button = Make<Orv::SButtonBox>(quickArgs);

    // The icon has two states. "normal" keeps the plain SVG; "enabled" swaps in icon_transpose.svg
    // tinted aqua. updateButtons chooses between them.
    Orv::SSvgIcon::ConstructArgs transposeIconArgs =
        IconArgs("resources/icon_transpose_normal.svg", Orv::EHAlign::Left, Orv::EVAlign::Top);
    if (auto* enabled = dynamic_cast<Orv::SSvgIcon_Style*>(transposeIconArgs.getState(Orv::U8String("enabled")))) {
        enabled->Svg(LoadResourceSvg("resources/icon_transpose.svg"), true).Color(Orv::SColorF::Aqua, true);
    }
    m_transpose_icon = Make<Orv::SSvgIcon>(transposeIconArgs);
    Orv::SButtonBox::ConstructArgs transposeArgs = ButtonLook();
    transposeArgs.toolTip = Orv::U8String("启用移调");
    // The switch rounds one pair of corners, (2, 0, 2, 0), and the settings button rounds the
    // others, (0, 2, 0, 2), so the two buttons join as one piece.
    StyleOf<Orv::SButtonBox_Style>(transposeArgs)
        .BorderRadius(Orv::SRectCornerF(2.0f, 0.0f, 2.0f, 0.0f), false)
        .Width(24.0f, false)
        .HClamp(Orv::EClamp::NoClamp, false)
        .VClamp(Orv::EClamp::NoClamp, false);
    transposeArgs[m_transpose_icon];
    transposeArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIStatusBtns* row, const Orv::SPointerEvent&) { row->toggleTranspose(); }));
    m_transpose_button = Make<Orv::SButtonBox>(transposeArgs);

    // Both labels start empty. onArrange fills them only when the project has a fixed instrument.
    m_note_label = UiParts::MakeLabel("", {.fontSize = 13, .color = Orv::SColorF::White});
    m_octave_label = UiParts::MakeLabel("", {.fontSize = 8, .color = Orv::SColorF::White});
    m_octave_label->getStyle()->setMargin(Orv::SRectF(1.0f, 2.0f, 0.0f, 3.0f));
    m_octave_label->getStyle()->setVAlign(Orv::EVAlign::Bottom);
    Orv::SStackBox::ConstructArgs keyArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(keyArgs)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(0.0f, 2.0f, 0.0f, 0.0f), false);
    keyArgs[m_note_label];
    keyArgs[m_octave_label];
    Orv::SSvgIcon::ConstructArgs arrowArgs =
        IconArgs("resources/icon_down_arrow.svg", Orv::EHAlign::Right, Orv::EVAlign::Top);
    Orv::SButtonBox::ConstructArgs settingsArgs = ButtonLook();
    settingsArgs.toolTip = Orv::U8String("移调配置");
    // This button has a fainter resting background (0.15 against 0.2) and is wider (34 against
    // 24), to fit the key labels and the arrow.
    StyleOf<Orv::SButtonBox_Style>(settingsArgs)
        .BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.15f), false)
        .BorderRadius(Orv::SRectCornerF(0.0f, 2.0f, 0.0f, 2.0f), false)
        .Width(34.0f, false);
    settingsArgs[Make<Orv::SHorizontalBox>(keyArgs)];
    settingsArgs[Make<Orv::SSvgIcon>(arrowArgs)];
    settingsArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIStatusBtns* row, const Orv::SPointerEvent&) { row->toggleSettingsPanel(); }));
    m_transpose_settings_button = Make<Orv::SButtonBox>(settingsArgs);

    Orv::SStackBox::ConstructArgs pairArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(pairArgs).Visibility(
        showPair ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed, false);
    pairArgs[m_transpose_button];
    pairArgs[m_transpose_settings_button];
    m_transpose_pair = Make<Orv::SHorizontalBox>(pairArgs);

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    rowArgs[m_problem_check_button];
    rowArgs[m_quick_track_switching_button];
    rowArgs[m_transpose_pair];
    addWidget(Make<Orv::SHorizontalBox>(rowArgs));
    // Run once here so the first frame already shows the player's and the preferences' current
    // state.
    updateButtons();
}

void UIStatusBtns::onArrange(Orv::SArray<Orv::SWidget*>& children) {
    Orv::SControlWidget::onArrange(children);
    const FixedInstrument* fixed = SoundingKey::ProjectFixedInstrument();
    const Player* player = AppHost::Get().getPlayer();
    // The base arrange has already run, so the layout still happens. Only the labels keep their
    // last text.
    if (fixed == nullptr || m_note_label == nullptr) {
        return;
    }
    // With no player the temporary transposition counts as 0.
    const int temp = player != nullptr ? player->getTempTranspose() : 0;
    // A key is named within 0..127 only: a sum past either end shows the end key rather than a wrapped one.
    const int key = std::clamp(SoundingKey::OfWrittenC(fixed->getTranspose(), temp), 0, 127);
    // The sign of temp is passed to name() as its first argument, so the same key can be named
    // differently for downward and upward shifts.
    m_note_label->setText(MidiKey(static_cast<uint8_t>(key))
                              .name(temp < 0, ENoteNameType::Pitch, Util::NoteNameGroupShowType::Always, 0));
    // The octave number is key / 12 - 1 in integer division. Key 60 gives 4, key 0 gives -1 and
    // key 127 gives 9.
    m_octave_label->setText(Orv::U8String::FromInt32(key / 12 - 1));
}

// Every toggle calls this after changing state, and onConstruct calls it once after building the
// row.
void UIStatusBtns::updateButtons() {
    const Player* player = AppHost::Get().getPlayer();
    const UserConfig* preferences = ButtonPreferences();
    SetOverlay(m_problem_check_button, player != nullptr && player->isNonVocalizableCheckEnabled());
    SetOverlay(m_quick_track_switching_button, preferences != nullptr && preferences->quickTrackSwitching);
    const bool transposing = player != nullptr && player->isGlobalTransposeEnabled();
    if (m_transpose_icon != nullptr) {
        m_transpose_icon->setState(Orv::U8String(transposing ? "enabled" : "normal"), true, false);
    }
    // Enabled is written only when it differs from the current value. Opacity is not changed here.
    if (m_transpose_settings_button != nullptr &&
        m_transpose_settings_button->getStyle()->getEnabled() != transposing) {
        m_transpose_settings_button->getStyle()->setEnabled(transposing);
    }
}

// With no player nothing changes, not even the preference. Otherwise the preference mirrors the
// player's new value and is saved at once.
void UIStatusBtns::toggleProblemCheck() {
    Player* player = AppHost::Get().getPlayer();
    if (player == nullptr) {
        return;
    }
    const bool on = !player->isNonVocalizableCheckEnabled();
    player->setNonVocalizableCheck(on);
    if (UserConfig* preferences = ButtonPreferences()) {
        preferences->nonVocalizableCheck = on;
        preferences->save();
    }
    updateButtons();
}

// Quick track switching exists only as a preference. The player is not involved.
void UIStatusBtns::toggleQuickTrackSwitching() {
    if (UserConfig* preferences = ButtonPreferences()) {
        preferences->quickTrackSwitching = !preferences->quickTrackSwitching;
        preferences->save();
    }
    updateButtons();
}

// The switch is not saved. The tonality panel is closed in both directions, so it never stays open
// over a state it did not refresh for.
void UIStatusBtns::toggleTranspose() {
    if (Player* player = AppHost::Get().getPlayer()) {
        player->setGlobalTransposeEnabled(!player->isGlobalTransposeEnabled());
    }
    if (m_midi_panel != nullptr) {
        m_midi_panel->closeTonalitySettingPanel();
    }
    updateButtons();
}

void UIStatusBtns::toggleSettingsPanel() {
    // No MIDI panel, or no settings panel on it, makes the click do nothing.
    UITonalitySettingPanel* panel = m_midi_panel != nullptr ? m_midi_panel->getTonalitySettingPanel() : nullptr;
    if (panel == nullptr) {
        return;
    }
    // Any visibility other than Visible counts as hidden. The panel is refreshed before it
    // appears, so it shows the current switch and preferences.
    if (panel->getStyle()->getVisibility() != Orv::EVisibility::Visible) {
        panel->refresh();
        panel->getStyle()->setVisibility(Orv::EVisibility::Visible);
        panel->focus(false);
    } else {
        panel->getStyle()->setVisibility(Orv::EVisibility::Collapsed);
    }
}

} // namespace Qvk
