#pragma once

#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>

namespace Orv {
class SButtonBox;
class SHorizontalBox;
} // namespace Orv

namespace Qvk {

class Channel;
class Effect;
class Project;
class UIChannel;
class UIChannelSettingWindow;
class UIProjectEditor;
class UITimbreChooseWindow;

// The mixer of the project editor: left, the strips of the master channel and of every other channel with
// the add-channel button; right, the add-effect button and the effect chain of the current channel as a
// row of effect boxes. The current channel is kept by id and stands for the master channel when none is
// chosen or when the chosen one has left the project. Chain and mixer changes go straight into the engine
// (not undoable); adding and deleting channels are undoable commands. It keeps at most one channel
// settings window and one timbre chooser, and closes both when it rebuilds or leaves its parent.
// GUI thread only.
class UIChannelPanel : public Orv::SBox {
    ORV_REFLECT_BODY(UIChannelPanel);

public:
    class ConstructArgs;
    // The id that chooses no channel, the master channel.
    static constexpr uint32_t NoChannel = 0xFFFFFFFFu;

    UIChannelPanel();
    ~UIChannelPanel() override;
    static ConstructArgs MakeConstructArgs();

    UIProjectEditor* getEditor() const { return m_editor; }

    // Closes the windows, then rebuilds the strips and the effect boxes. The project's channels-changed
    // callback calls it, so every change of the channel set rebuilds the panel.
    void refresh();
    int getRefreshCount() const { return m_refresh_count; }
    void rebuildChannels();
    void rebuildEffectBoxes();
    // Frames the current strip and rebuilds the effect boxes.
    void updateSelection();

    // The chosen channel while it is in the project, else the master channel; null without a project.
    Channel* getCurrentChannel() const;
    // The current channel when its chain holds `effect`, else null.
    Channel* getCurrentChannelHolding(const Effect* effect) const;
    // The chosen channel itself: null stands for the master channel (also when the chosen one is gone).
    Channel* getSelectedChannel() const;
    // Chooses a channel (null or the master channel: none), without updating the selection.
    void setSelectedChannel(Channel* channel);

    // The limiter goes last in the current chain unless the preference is set; a tip when it moved.
    void checkLimiterPosition();
    void showAddEffectMenu();
    // The add-effect menu's actions: a new effect goes first in the current chain.
    void addReverbOrEqualizer(Effect* effect);
    void addCompressor();
    void addLimiter();
    // The add-channel button: one undoable step, asked first in a project of a preset instrument.
    void addChannel();
    // Takes the effect out of the current chain, rebuilds the boxes, then destroys the effect.
    void removeEffect(Effect* effect);
    // Puts the effect of the current chain at `index` (removal, then insertion); nothing when the chain
    // does not hold it.
    void moveEffect(Effect* effect, int index);
    // Deletes the channel with that id as one undoable step; nothing when the project no longer holds it.
    // Static: a confirmation may outlive the panel that asked it.
    static void DeleteChannelById(uint32_t id, const Orv::SWidgetRef<UIChannelPanel>& panel);

    // The windows the strips open: one of each kind; opening one destroys the open one of its kind.
    UIChannelSettingWindow* getChannelSettingsWindow() const;
    UITimbreChooseWindow* getTimbreChooser() const;
    void setChannelSettingsWindow(UIChannelSettingWindow* window);
    void setTimbreChooser(UITimbreChooseWindow* window);
    void closeChannelSettingsWindow();
    void closeTimbreChooser();

    Orv::SHorizontalBox* getEffectsRow() const { return m_effects_row; }
    Orv::SBox* getDragLayer() const { return m_drag_layer; }
    Orv::SBox* getRoot() const { return m_root; }
    Orv::SButtonBox* getAddChannelButton() const { return m_add_channel_button; }
    Orv::SMenu& getAddEffectMenu() { return m_add_effect_menu; }
    // The strips, master first.
    Orv::SArray<UIChannel*> getStrips() const;
    // The gap of a box drag; null outside one.
    Orv::SBox* getDropPlaceholder() const { return m_drop_placeholder; }
    void setDropPlaceholder(Orv::SBox* placeholder) { m_drop_placeholder = placeholder; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Closes the channel settings window and the timbre chooser.
    void onRemoveFromParent() override;

private:
    // Adds `effect` at the front of the current chain, rebuilds the boxes and places the limiter.
    void addFirst(Effect* effect);

    Orv::SWidgetRef<UIChannelSettingWindow> m_channel_settings_window;
    Orv::SWidgetRef<UITimbreChooseWindow> m_timbre_chooser;
    Orv::SBox* m_root = nullptr; // widgets: owned by the tree
    Orv::SBox* m_drag_layer = nullptr;
    Orv::SBox* m_drop_placeholder = nullptr;
    Orv::SHorizontalBox* m_effects_row = nullptr;
    Orv::SMenu m_add_effect_menu;
    uint32_t m_current_channel_id = NoChannel;
    Orv::SButtonBox* m_add_effect_button = nullptr;
    Orv::SButtonBox* m_add_channel_button = nullptr;
    UIProjectEditor* m_editor = nullptr;
    Orv::SHorizontalBox* m_channels_row = nullptr;
    int m_refresh_count = 0;
};

class UIChannelPanel::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    ConstructArgs();

    UIProjectEditor* editor = nullptr;
};

} // namespace Qvk
