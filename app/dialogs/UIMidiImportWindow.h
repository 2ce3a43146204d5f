#pragma once

#include "orvcore/error/SException.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/SWindow.h"

#include <cstdint>

namespace Orv {
class SButton;
class SCheckBox;
class SComboBox;
class SLabel;
class SSpinBox;
} // namespace Orv

namespace Qvk {

class Project;

// The MIDI import window ("Midi导入") for a file already chosen: overwrite, the transpose scheme (custom,
// the file's own key, or the best automatic shift), time markers, merged tracks and instrument channels.
// "导入", Enter or the space bar imports into the open project (one undoable batch), tells the user about a
// failure or an automatic transposition, and closes; the close button closes without importing. Made by
// the class factory as "UIMidiImportWindow". GUI thread only.
class UIMidiImportWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UIMidiImportWindow);

public:
    class ConstructArgs;

    UIMidiImportWindow();
    ~UIMidiImportWindow() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Whether "分配乐器通道" can be changed: with the advanced mixing features unlocked, else when the
    // project's instrument lets a MIDI import assign channels.
    static bool AssignChannelsAllowed(bool advancedMixingUnlocked, const Project* project);
    // The importer's scheme for a combo option's key: "custrom" 0, "offset_project" 1, "auto" 2; any other
    // key keeps the importer's default, 2.
    static int32_t SchemeOf(const Orv::U8String& key);

    // Shows the selected scheme's explanation, and the custom transpose box for the custom scheme only. Runs
    // on every choice in the scheme box.
    void applyScheme();
    // What "导入", Enter and space do: imports with the controls' options, tells the user, closes. The
    // importer's result.
    Orv::SException importFile();

    Orv::SComboBox* getSchemeBox() const { return m_scheme; }
    Orv::SLabel* getSchemeLabel() const { return m_scheme_label; }
    Orv::SSpinBox* getTransposeBox() const { return m_custom_transpose; }
    Orv::SCheckBox* getOverwriteBox() const { return m_overwrite; }
    Orv::SCheckBox* getTimeMarkersBox() const { return m_time_markers; }
    Orv::SCheckBox* getAssignChannelsBox() const { return m_assign_channels; }
    Orv::SCheckBox* getMergeTracksBox() const { return m_merge_tracks; }
    Orv::SButton* getImportButton() const { return m_import_button; }

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onDestruct() override;
    Orv::SEventReply onKeyDown(const Orv::SKeyboardEvent& event) override;
    // Takes the keyboard focus when none of its controls holds it, so that Enter and space reach it.
    void onTick(float seconds) override;
    void onCloseButtonClick() override;

    // How the window tells the user (the application's message queue).
    virtual void postMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon);

private:
    Orv::SSpinBox* m_custom_transpose = nullptr;
    Orv::SComboBox* m_scheme = nullptr;
    Orv::SLabel* m_scheme_label = nullptr;
    Orv::SCheckBox* m_overwrite = nullptr;
    Orv::SCheckBox* m_time_markers = nullptr;
    Orv::SCheckBox* m_assign_channels = nullptr;
    Orv::SCheckBox* m_merge_tracks = nullptr;
    Orv::SButton* m_import_button = nullptr;
    Orv::U8String m_midi_path;
    bool m_imported = false; // one import per window, however the keys repeat
};

class UIMidiImportWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // Title "Midi导入", the chart's window background, no maximise or minimise box, the program's icon.
    void construct() override;

    Orv::U8String midiPath;
};

} // namespace Qvk
