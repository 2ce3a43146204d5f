#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>

namespace Orv {
class SBorder;
class SButton;
class SButtonBox;
class SCheckBox;
class SComboBox;
class SLabel;
class SScrollBox;
class SSpinBox;
} // namespace Orv

namespace Qvk {

class Channel;
class Project;
class UIChannel;
class UIKnob;
class UIMidiKeyboard;

// The settings window of one channel ("通道<id>设置"), opened from its mixer strip: timbre, volume and pan,
// note trigger mode, drawing-generation flag, transpose and the channel's own sound range on a keyboard
// that also plays the keys through the channel. Every control writes to the channel at once (no OK, no
// undo). Risky changes in preset projects are confirmed first. The knobs and the timbre button follow the
// channel every frame. The window holds the strip weakly and the channel by project and id: once the
// channel has left the open project (deleted, or the project replaced) the window closes itself. Made by
// the class factory as "UIChannelSettingWindow". GUI thread only.
class UIChannelSettingWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIChannelSettingWindow);

public:
    class ConstructArgs;

    // The warnings shown before a change in a preset project.
    static const char* const TransposeWarning;
    static const char* const InheritRangeWarning;

    UIChannelSettingWindow();
    ~UIChannelSettingWindow() override;
    // Default arguments: focusable, the chart's window background, no maximise or minimise box, the icon.
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // The strip that opened the window while it lives, else null.
    UIChannel* getChannelUI() const;
    // The channel while it is in the project the window was opened for and that project is open; else null.
    Channel* getChannel() const;

    // The keyboard's dot, mode and marks from the channel, then the range sum.
    void refreshKeyboard();
    // The sum of the channel's positive range marks, on the badge.
    void refreshRangeSum();
    // Inheritance on or off, with the range hint; a range never edited (all 128 keys marked) is first
    // filled from the fixed instrument's; then the keyboard is refreshed and the main window repainted.
    void applyInheritRange(bool inherit);
    // What the timbre button does: opens the timbre chooser through the strip, while both live.
    void openTimbreChooser();

    bool isKeyboardCentred() const { return m_keyboard_centred; }
    Orv::SSpinBox* getTransposeBox() const { return m_transpose_box; }
    UIMidiKeyboard* getKeyboard() const { return m_keyboard; }
    Orv::SScrollBox* getKeyboardView() const { return m_keyboard_view; }
    Orv::SButton* getTimbreButton() const { return m_timbre_button; }
    Orv::SButton* getResetTimbreButton() const { return m_reset_timbre_button; }
    UIKnob* getVolumeKnob() const { return m_volume_knob; }
    UIKnob* getPanKnob() const { return m_pan_knob; }
    Orv::SLabel* getRangeSumLabel() const { return m_range_sum_label; }
    Orv::SLabel* getRangeHint() const { return m_range_hint; }
    Orv::SCheckBox* getInheritBox() const { return m_inherit_box; }
    Orv::SButtonBox* getTransposeGuard() const { return m_transpose_guard; }
    Orv::SComboBox* getTriggerModeBox() const { return m_trigger_mode_box; }
    Orv::SCheckBox* getGenerationBox() const { return m_generation_box; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Releases a key still sounding and gives the keyboard focus back to the parent window.
    void onDestruct() override;
    // Once: centres the keyboard in its view.
    void onLayoutUpdated() override;
    // Follows the channel (timbre name, volume, pan); closes once the channel has gone.
    void onTick(float seconds) override;
    void onCloseButtonClick() override;

private:
    Orv::SWidget* buildKnobRow();
    Orv::SWidget* buildTimbreRow();
    Orv::SWidget* buildTriggerModeRow(const Channel& channel);
    Orv::SWidget* buildGenerationRow(const Channel& channel);
    Orv::SWidget* buildRangePanel(const Channel& channel, bool fixedInstrument, bool guarded);

    void onVolumeChanged(float value);
    void onVolumeReleased();
    void onInheritBoxChanged(bool checked);
    void onTransposeChanged(int semitones);
    void onTransposeGuardClicked();
    void onKey(int key, float velocity, bool pressed);
    void onMark(int key, int8_t mark);
    void onGenerationChanged(bool participate);
    void updateTimbreText(Channel& channel);
    void updateKnobs(const Channel& channel);
    // The main window shows ranges and transposes in its piano roll.
    static void RepaintMainWindow();

    bool m_keyboard_centred = false;
    Orv::SSpinBox* m_transpose_box = nullptr; // widgets: owned by the widget tree
    UIMidiKeyboard* m_keyboard = nullptr;
    Orv::SWidgetRef<UIChannel> m_channel_ui;
    Project* m_project = nullptr; // only compared with the open project, never followed on its own
    uint32_t m_channel_id = 0xFFFFFFFFu;
    Channel* m_channel = nullptr; // only used after getChannel found it in the open project
    Orv::SScrollBox* m_keyboard_view = nullptr;
    Orv::SButton* m_timbre_button = nullptr;
    Orv::SButton* m_reset_timbre_button = nullptr;
    UIKnob* m_volume_knob = nullptr;
    UIKnob* m_pan_knob = nullptr;
    Orv::SLabel* m_range_sum_label = nullptr;
    Orv::SLabel* m_range_hint = nullptr;
    Orv::SCheckBox* m_inherit_box = nullptr;
    Orv::SButtonBox* m_transpose_guard = nullptr;
    Orv::SComboBox* m_trigger_mode_box = nullptr;
    Orv::SCheckBox* m_generation_box = nullptr;
    Orv::U8String m_shown_timbre;
    float m_shown_volume = 0.0f;
    float m_shown_pan = 0.0f;
    int m_sounding_key = -1; // the key the keyboard holds down, -1 for none
    Orv::SWidgetRef<Orv::SAbstractWindow> m_parent;
};

class UIChannelSettingWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // The look shared with the time-marker windows; no title (the strip gives it).
    void construct() override;

    UIChannel* channelUI = nullptr; // the strip that opens the window
    Channel* channel = nullptr;     // its channel, a channel of the open project
};

} // namespace Qvk
