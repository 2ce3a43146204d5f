#pragma once

#include "orvgui/widget/SControlWidget.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>

namespace Qvk {

class Project;
class UIAudioExceptionPanel;
class UIChannelPanel;
class UIDrawingGeneratorWindow;
class UIInfoPanel;
class UIMainWindow;
class UIMidiPanel;
class UITrackPanel;
class UIVirtualKeyboardPanel;

// The working area of the main window while a project is open: the MIDI panel with the channel panel and
// the virtual keyboard under it on the left, the 180-unit track column on the right, and over them the
// info panel and the notice of a failed sound device. It points the project's tracks-changed and
// channels-changed callbacks at its panels while it lives, and owns the drawing generator window. GUI
// thread only.
class UIProjectEditor : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIProjectEditor);

public:
    class ConstructArgs;

    UIProjectEditor();
    ~UIProjectEditor() override;
    static ConstructArgs MakeConstructArgs();

    // Shows or collapses the channel panel and keeps the choice in the preferences (saved at once). The
    // level meters start again from zero either way.
    void setChannelPanelVisible(bool show);
    // Shows or collapses the virtual keyboard panel and keeps the choice in the preferences.
    void setVirtualKeyboardPanelVisible(bool show);
    // Refreshes the info panel and shows it when hidden, hides it when shown.
    void toggleInfoPanel();
    // Hides the info panel unless it is hidden already or the pointer is over it.
    void hideInfoPanel();
    // Opens the drawing generator window, or brings the open one forward (a maximised one stays so).
    void showDrawingGeneratorWindow();

    UIMainWindow* getMainWindow() const { return m_main_window; }
    UIMidiPanel* getMidiPanel() const { return m_midi_panel; }
    UITrackPanel* getTrackPanel() const { return m_track_panel; }
    UIChannelPanel* getChannelPanel() const { return m_channel_panel; }
    UIVirtualKeyboardPanel* getVirtualKeyboardPanel() const { return m_virtual_keyboard_panel; }
    UIInfoPanel* getInfoPanel() const { return m_info_panel; }
    UIAudioExceptionPanel* getAudioExceptionPanel() const { return m_audio_exception_panel; }
    UIDrawingGeneratorWindow* getDrawingGeneratorWindow() const;

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Takes the generator window and the project settings window along, and the project's callbacks.
    void onDestruct() override;
    // Watches the sound device and shows or collapses its notice when the state changes.
    void onTick(float seconds) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;

private:
    void listenToProject(Project& project);
    Orv::SWidget* buildPanels();
    void buildInfoPanel(const Project* project);
    void buildAudioExceptionPanel();

    UIVirtualKeyboardPanel* m_virtual_keyboard_panel = nullptr; // the panels: owned by the widget tree
    UIMidiPanel* m_midi_panel = nullptr;
    UITrackPanel* m_track_panel = nullptr;
    UIChannelPanel* m_channel_panel = nullptr;
    UIMainWindow* m_main_window = nullptr;
    UIInfoPanel* m_info_panel = nullptr;
    UIAudioExceptionPanel* m_audio_exception_panel = nullptr;
    uint8_t m_last_audio_device_ok = 0xFF; // 0 or 1 as last applied; 0xFF: not applied yet
    Orv::SWidgetRef<UIDrawingGeneratorWindow> m_generator_window;
    Project* m_listened_project = nullptr; // the project whose callbacks this editor set, while they are its
};

class UIProjectEditor::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ConstructArgs();

    UIMainWindow* mainWindow = nullptr;
};

} // namespace Qvk
