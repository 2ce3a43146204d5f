#pragma once

#include "orvcore/input/SKey.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkeditor/project/ENoteType.h"

#include <cstdint>

namespace Orv {
class SBorder;
class SButtonBox;
class SComboBox;
class SHorizontalBox;
class SMenu;
class SMenuBar;
class SSilder;
class SSpinBox;
class SSvgIcon;
class STextEditBox;
class SVerticalBox;
} // namespace Orv

namespace Qvk {

class Channel;
class UIEditMidiView;
class UIMainWindow_Style;
class UIMidiPanel;
class UINetworkInfo;
class UIProgressBar;
class UIProjectEditor;
class UITimeSignature;

// The program's main window. It draws its own 38-unit title bar (icon, menus, file name, example badge,
// generate button, window buttons and the transport controls) over a content host that holds the project
// editor of the open project, or the start panel when none is open; over both, the tip area and the count-in
// display. Each frame it copies what changed in the project and the player into its controls. It hears the
// files dropped on it and its close button, and guards every action that would drop a modified project
// with the save prompt. GUI thread only.
class UIMainWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIMainWindow);

public:
    class ConstructArgs;

    // The save prompt: holds one pending action and runs it once the open project was saved, its changes
    // were given up, or nothing needed saving.
    class SaveNotice {
    public:
        enum class ExecType : int32_t {
            Saved = 0,     // the project was modified, the user chose to save, and the save worked
            Discarded = 1, // the project was modified and the user chose not to save
            NoPrompt = 2,  // nothing needed saving
        };
        using Action = Orv::SDelegate<void(ExecType)>;

        explicit SaveNotice(UIMainWindow& window) : m_window(window) {}
        // Stores the action (replacing a pending one) and asks when the open project has unsaved changes.
        void show(const Action& action);

    private:
        void run(ExecType type);

        UIMainWindow& m_window;
        Action m_action;
    };

    UIMainWindow();
    ~UIMainWindow() override;
    // Default arguments: a UIMainWindow_Style (no toolkit title bar), the title "Quavertonwick", the
    // program's window icon, a minimum size of 1000 x 500 units and dropped files allowed.
    static ConstructArgs MakeConstructArgs();

    UIMainWindow_Style* getStyle() const;

    // Sets the title from the application's current project path (see TitleFor).
    void updateWindowTitle();
    // "Quavertonwick" for an empty path, else the path's file name with extension + " - Quavertonwick".
    static Orv::U8String TitleFor(const Orv::U8String& projectPath);
    // The scale combo's label for a project scale (100000 = 1x) outside its four items: "1.25x".
    static Orv::U8String ScaleLabel(int32_t scale);

    // Appends a tip at the bottom of the tip area. kind: 0 ordinary, 1 warning; duration in seconds.
    void showTip(const Orv::U8String& text, int32_t kind = 0, float duration = 2.0f);
    // Puts the open project's editor, or the start panel, into the content host.
    void onProjectChanged();
    // Saves the open project in place when it has a ".qvp" file (any case) it may overwrite, else (and for
    // save-as) to a file the user picks; a tip says how it went. An example project is refused. Whether the
    // project was written.
    bool save(bool saveAs);
    SaveNotice& getSaveNotice() { return m_save_notice; }

    // The menu entries that need a project, the transport bar and the generate button follow whether one
    // is open.
    void updateMenuEnabling();
    // Colours the metronome and loop icons by the player's switches and moves the volume slider.
    void updateToggleButtons();
    // Shows the volume layers that match the player's volume.
    void updateVolumeIcon();
    // One label per count-in beat of the player.
    void buildCountInLabels();

    // The opacities of the three volume layers over the speaker for a volume (gain 0..1).
    struct VolumeLayers {
        float mute = 0.0f;
        float low = 0.0f;
        float high = 0.0f;
    };
    static VolumeLayers VolumeLayersFor(float volume);

    // File actions of the menus, the keys and the title bar (MainWindowFileActions.cpp). The first three run
    // behind the save prompt.
    void newProject();
    void openProjectByDialog();
    void closeProject();
    // Auto-saves at once, then opens the strip generator of the project editor.
    void generate();
    // The MIDI export; an example project is refused.
    void exportMidi();
    // The audio export, format 1 MP3 or 0 WAV; example projects too. Playback stops first.
    void exportAudio(int32_t format);
    // The old text format ("旧版本viza"); an example project is refused. The target is replaced only by a
    // file written whole.
    void exportViza();
    void showAboutWindow();
    void showVirtualCrankWindow();
    // Asks the web service for the help address when none is held yet, then opens the help page; a failure
    // is shown with its reason.
    void showHelp();
    UINetworkInfo* getHelpWindow() const;
    // The save prompt's exit: quits at once after a save or a discard, else asks first.
    void exitApplication();

    // Transport (UIMainWindow_Transport.cpp).
    void onPlayPauseClick();
    void onStopClick();
    void onRecordClick();
    // A BPM from the spin box: one undoable tempo command when it differs from the project's.
    void onTempoChanged(int32_t bpm);
    void onTimeSignatureChanged(int16_t beatsPerBar, ENoteType beatUnit);
    // Combo item 0..3: 0.5x, 1x, 1.5x, 2x.
    void onScaleSelected(uint32_t item);
    void onVolumeChanged(float volume);
    void onLoopClick();
    void onMetronomeClick();

    // Menus (UIMainWindow_Menu.cpp).
    Orv::SMenuBar* getMenuBar() const { return m_menu_bar; }
    // Runs each time a menu of the bar opens.
    void onMenuPopup(Orv::SMenu* menu);
    // The help menu's "new" badges from the usage record and the held help address.
    void updateHelpBadges();

    UIProjectEditor* getProjectEditor() const;
    Orv::SBox* getContentHost() const { return m_content_host; }
    Orv::SVerticalBox* getTipArea() const { return m_tip_area; }
    Orv::STextEditBox* getFileNameBox() const { return m_file_name_box; }
    Orv::SComboBox* getScaleComboBox() const { return m_scale_combo_box; }
    Orv::SHorizontalBox* getTransportBar() const { return m_transport_bar; }
    Orv::SButtonBox* getGenerateButton() const { return m_generate_button; }
    Orv::SBox* getCountInOverlay() const { return m_count_in_overlay; }
    Orv::SButtonBox* getMinimizeWindowButton() const { return m_minimize_button; }
    Orv::SButtonBox* getMaximizeWindowButton() const { return m_maximize_button; }
    Orv::SButtonBox* getCloseWindowButton() const { return m_close_button; }
    Orv::SSvgIcon* getLoopIcon() const { return m_loop_icon; }
    Orv::SSvgIcon* getPlayIcon() const { return m_play_icon; }
    Orv::SButtonBox* getPlayButton() const { return m_play_button; }
    Orv::SButtonBox* getStopButton() const { return m_stop_button; }
    Orv::SButtonBox* getRecordButton() const { return m_record_button; }
    Orv::SSpinBox* getBpmSpinBox() const { return m_bpm_spin_box; }
    Orv::SSilder* getVolumeSlider() const { return m_volume_slider; }
    Orv::SSvgIcon* getVolumeMuteIcon() const { return m_volume_mute_icon; }
    Orv::SSvgIcon* getVolumeLowIcon() const { return m_volume_low_icon; }
    Orv::SSvgIcon* getVolumeHighIcon() const { return m_volume_high_icon; }
    Orv::SHorizontalBox* getCountInLabels() const { return m_count_in_labels; }

    // Keys (UIMainWindow_Keys.cpp). The note a bound computer key plays: bound note + transpose - display
    // transpose, held to 0..127.
    static int VirtualKeyNote(int boundNote, int transpose, int displayTranspose);
    // Stops every note started from the computer keyboard and forgets the held keys.
    void releaseHeldVirtualKeys();
    // Computer keys held as virtual MIDI keys: one entry per binding of a pressed key, with the note it
    // started (-1: none, there was no channel) and the channel it started it on.
    struct HeldVirtualKey {
        int32_t vk = 0;
        MidiKey note;
        int16_t started = -1;
        const Channel* channel = nullptr;
    };
    const Orv::SArray<HeldVirtualKey>& getHeldVirtualKeys() const { return m_held_virtual_keys; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Files dropped on the window: the first entry only. A project file ("qvp", "viza") opens behind the
    // save prompt; a MIDI file is imported into the open project, or refused without one.
    void onNativeWindowDropFiles(const Orv::SArray<Orv::SWindowMessageHandler::DrapFile>& files) override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onDestruct() override;
    void onTick(float seconds) override;
    // Asks to save a modified project, else whether to quit; ends the application on the answer.
    void onCloseButtonClick() override;
    // Keys that reach the window (UIMainWindow_Keys.cpp); neither is ever marked handled.
    Orv::SEventReply onKeyDown(const Orv::SKeyboardEvent& event) override;
    Orv::SEventReply onKeyUp(const Orv::SKeyboardEvent& event) override;
    void onNativeWindowLostFocus() override;
    // The note editing view, else the window: the shortcuts keep working when the focused control is rebuilt
    // or removed (undo, track and channel changes) or the window that held the focus closes.
    Orv::SWidget* getDefaultFocusTarget() override;

private:
    Orv::SStyle* newStyle(Orv::SStyle* source) override;
    Orv::SWidget* buildTitleBar();
    Orv::SWidget* buildTopRow();
    Orv::SWidget* buildTransportBar();
    Orv::SWidget* buildWindowButtons();
    Orv::SWidget* buildOverlays();
    Orv::SWidget* buildDisplayPanel();
    Orv::SMenuBar* buildMenuBar();
    void refreshFileName();
    // Gives the keyboard focus back after a transport action: to the note editing view, or to the window
    // while the project editor has none.
    void focusEditingView();
    // The note editing view of the open project's MIDI panel, or null.
    UIEditMidiView* editingView() const;
    // After playback stopped: with the auto-follow preference on, the editing view scrolls back to the play
    // cursor.
    void followPlayCursorAfterStop();
    // The player hands the notes of a finished recording to the edit track, as one undoable command.
    void listenToRecordings();
    // Key actions (UIMainWindow_Keys.cpp).
    void ctrlKey(Orv::SKey key, UIMidiPanel* panel, UIEditMidiView* view);
    void toolKey(Orv::SKey key, UIMidiPanel& panel, UIEditMidiView& view);
    void stepPlayCursor(UIMidiPanel& panel, UIEditMidiView& view, int direction);
    void enterAtPlayCursor(UIMidiPanel& panel, UIEditMidiView& view);
    void pressVirtualKey(uint8_t code, UIEditMidiView& view);
    void releaseVirtualKey(uint8_t code);
    void timeMoveKey(UIMidiPanel& panel, UIEditMidiView& view, int direction);
    void quickMoveKey(UIEditMidiView& view, int direction, int semitones);
    void quickCopyKey(UIEditMidiView& view, int direction);
    void selectAllKey(UIEditMidiView& view);
    void copyKey(UIEditMidiView& view);
    void cutKey(UIEditMidiView& view);
    void pasteKey(UIEditMidiView& view);
    void deleteSelectionKey(UIEditMidiView& view);
    void auditionKey(UIEditMidiView& view);
    void releaseAuditionKey(UIEditMidiView& view);

    SaveNotice m_save_notice{*this};
    bool m_delete_key_held = false;
    bool m_audition_key_held = false;
    Orv::SArray<HeldVirtualKey> m_held_virtual_keys;
    Orv::SWidgetRef<UIProjectEditor> m_project_editor;
    // The widgets below are owned by the window's tree.
    Orv::SMenuBar* m_menu_bar = nullptr;
    UIProgressBar* m_progress_bar = nullptr;
    Orv::SSilder* m_volume_slider = nullptr;
    Orv::SSvgIcon* m_metronome_icon = nullptr;
    Orv::SSvgIcon* m_loop_icon = nullptr;
    Orv::SSvgIcon* m_play_icon = nullptr;
    Orv::SButtonBox* m_stop_button = nullptr;
    Orv::SButtonBox* m_play_button = nullptr;
    Orv::SButtonBox* m_record_button = nullptr;
    Orv::SButtonBox* m_generate_button = nullptr;
    Orv::SBorder* m_record_frame = nullptr;
    Orv::SSpinBox* m_bpm_spin_box = nullptr;
    Orv::SComboBox* m_scale_combo_box = nullptr;
    Orv::SBorder* m_display_panel = nullptr;
    Orv::SButtonBox* m_example_badge = nullptr;
    Orv::SSvgIcon* m_volume_mute_icon = nullptr;
    Orv::SSvgIcon* m_volume_low_icon = nullptr;
    Orv::SSvgIcon* m_volume_high_icon = nullptr;
    Orv::SVerticalBox* m_root_layout = nullptr;
    Orv::SBox* m_content_host = nullptr;
    Orv::SHorizontalBox* m_transport_bar = nullptr;
    UITimeSignature* m_time_signature_view = nullptr;
    Orv::SVerticalBox* m_tip_area = nullptr;
    Orv::SHorizontalBox* m_count_in_labels = nullptr;
    Orv::SBox* m_count_in_overlay = nullptr;
    Orv::STextEditBox* m_file_name_box = nullptr;
    Orv::SButtonBox* m_minimize_button = nullptr;
    Orv::SButtonBox* m_maximize_button = nullptr;
    Orv::SButtonBox* m_close_button = nullptr;
    // What the controls show, as last applied; the start values mean nothing was applied yet.
    Orv::U8String m_shown_project_path;
    bool m_shown_playing = false;
    int32_t m_shown_bpm = 0;
    float m_shown_scale = 0.0f;
    bool m_shown_modified = false;
    float m_shown_volume = 0.0f;
    bool m_shown_path_applied = false;
    bool m_metronome_frame_2 = false; // the metronome icon shows its second frame
    Orv::SWidgetRef<UINetworkInfo> m_help_window;
};

class UIMainWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // The main style is a default UIMainWindow_Style.
    ConstructArgs();
    void construct() override;
    // The main window's look: title, icon, minimum size, file drop.
    void setupDefaultStyle();
};

} // namespace Qvk
