#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Orv {
class SButtonBox;
class SHorizontalBox;
class SLabel;
class SSvgIcon;
} // namespace Orv

namespace Qvk {

class UIMidiPanel;

// The toggles in the piano roll's top-right corner: the problem-note check (the player's switch, mirrored
// into the preference `non_vocalizable_check`), quick track switching (the preference
// `quick_track_switching`) and, unless the instrument is a fixed one that does not transpose, the player's
// transposition switch beside a button that shows the key written C4 sounds as and opens the note-name
// settings panel. Preferences are saved on every change; the switch is not saved. GUI thread only.
class UIStatusBtns : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIStatusBtns);

public:
    class ConstructArgs;

    UIStatusBtns();
    ~UIStatusBtns() override;
    static ConstructArgs MakeConstructArgs();

    // Shows the switches by colour (aqua on, white off) and enables the settings button while the player
    // transposes.
    void updateButtons();

    Orv::SButtonBox* getProblemCheckButton() const { return m_problem_check_button; }
    Orv::SButtonBox* getQuickTrackSwitchingButton() const { return m_quick_track_switching_button; }
    Orv::SButtonBox* getTransposeButton() const { return m_transpose_button; }
    Orv::SButtonBox* getTransposeSettingsButton() const { return m_transpose_settings_button; }
    Orv::SHorizontalBox* getTransposePair() const { return m_transpose_pair; }
    Orv::SSvgIcon* getTransposeIcon() const { return m_transpose_icon; }
    Orv::SLabel* getNoteLabel() const { return m_note_label; }
    Orv::SLabel* getOctaveLabel() const { return m_octave_label; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Arranges the row, then writes the sounding key of written C into the labels (fixed instruments only).
    void onArrange(Orv::SArray<Orv::SWidget*>& children) override;

private:
    void toggleProblemCheck();
    void toggleQuickTrackSwitching();
    void toggleTranspose();
    void toggleSettingsPanel();

    Orv::SLabel* m_note_label = nullptr; // the widgets: owned by the tree
    Orv::SLabel* m_octave_label = nullptr;
    Orv::SSvgIcon* m_transpose_icon = nullptr;
    Orv::SButtonBox* m_transpose_settings_button = nullptr;
    Orv::SButtonBox* m_problem_check_button = nullptr;
    Orv::SButtonBox* m_quick_track_switching_button = nullptr;
    Orv::SButtonBox* m_transpose_button = nullptr;
    Orv::SHorizontalBox* m_transpose_pair = nullptr;
    UIMidiPanel* m_midi_panel = nullptr;
};

class UIStatusBtns::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    UIMidiPanel* midiPanel = nullptr; // the panel whose settings panel the row opens
};

} // namespace Qvk
