#pragma once

#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SControlWidget.h"

namespace Orv {
class SBorder;
class SButtonBox;
class SLabel;
} // namespace Orv

namespace Qvk {

class Channel;
class UIChannelPanel;
class UIKnob;
class UIVolumeSilder;

// One column of the mixer: the timbre button (or "Stereo" on the master strip), the level meters under the
// volume fader with the settings button, the M and S buttons, the pan knob and the name. It writes the
// user's changes straight into its channel and follows changes made elsewhere through the channel's
// config-changed callback, which reaches it only while it lives. The channel panel creates the strips and
// destroys them on every rebuild, so a strip never outlives a change of the channel set. GUI thread only.
class UIChannel : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIChannel);

public:
    class ConstructArgs;

    UIChannel();
    ~UIChannel() override;
    static ConstructArgs MakeConstructArgs();

    // Brings every control in line with the channel.
    void updateFromChannel();
    // Opens the timbre chooser for this strip's channel (closing the panel's open one).
    void openTimbreChooseWindow();
    // Opens the channel settings window (closing the panel's open one).
    void openChannelSettings();
    // The menu's "删除": asks first in a project of a preset instrument, then deletes the channel.
    void deleteChannel();
    // Makes this strip's channel the panel's current channel.
    void select();

    Channel* getChannel() const { return m_channel; }
    UIChannelPanel* getPanel() const { return m_panel; }
    bool isMaster() const { return m_is_master; }
    UIVolumeSilder* getVolumeSlider() const { return m_volume_slider; }
    UIKnob* getPanKnob() const { return m_pan_knob; }
    Orv::SButtonBox* getTimbreButton() const { return m_timbre_button; }
    Orv::SButtonBox* getStereoBox() const { return m_stereo_box; }
    Orv::SButtonBox* getSettingsButton() const { return m_settings_button; }
    Orv::SButtonBox* getMuteButton() const { return m_mute_button; }
    Orv::SButtonBox* getSoloButton() const { return m_solo_button; }
    Orv::SBorder* getSelectionBorder() const { return m_selection_border; }
    Orv::SBorder* getMuteBorder() const { return m_mute_border; }
    Orv::SBorder* getSoloBorder() const { return m_solo_border; }
    Orv::SLabel* getNameLabel() const { return m_name_label; }
    Orv::SMenu& getContextMenu() { return m_context_menu; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Entering with the left button held selects, so a drag across the strips selects each in turn.
    void onMouseEnter() override;
    // Any button but the right selects; the right one opens the menu (not on the master strip).
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;

private:
    void buildTree();
    Orv::SWidget* buildFaderArea();
    Orv::SWidget* buildMuteSoloRow();
    void onVolumeChanged(float value);
    // The fader's release: back to the mark when it went above it without the preference.
    void onVolumeReleased();

    UIVolumeSilder* m_volume_slider = nullptr; // widgets: owned by the tree
    UIKnob* m_pan_knob = nullptr;
    Orv::SButtonBox* m_timbre_button = nullptr;
    Orv::SBorder* m_selection_border = nullptr;
    UIChannelPanel* m_panel = nullptr; // the panel that holds the strip
    Orv::SMenu m_context_menu;
    bool m_is_master = false;
    Orv::SBorder* m_solo_border = nullptr;
    Orv::SBorder* m_mute_border = nullptr;
    Channel* m_channel = nullptr; // not owned; alive while the strip is (the panel rebuilds first)
    Orv::SLabel* m_timbre_label = nullptr;
    Orv::SButtonBox* m_stereo_box = nullptr;
    Orv::SButtonBox* m_settings_button = nullptr;
    Orv::SButtonBox* m_mute_button = nullptr;
    Orv::SButtonBox* m_solo_button = nullptr;
    Orv::SLabel* m_name_label = nullptr;
};

class UIChannel::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ConstructArgs();

    Channel* channel = nullptr;
    UIChannelPanel* panel = nullptr;
    bool isMaster = false;
};

} // namespace Qvk
