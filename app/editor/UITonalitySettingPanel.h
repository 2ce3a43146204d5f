#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Orv {
class SButtonBox;
class SCheckBox;
class SComboBox;
class SLabel;
class SVerticalBox;
} // namespace Orv

namespace Qvk {

// The note-name and transposition settings under the status buttons, for the open project's fixed
// instrument (empty for other instruments): the note-name style, the actual-pitch-name and local octave
// numbering switches (preferences, saved at once), and a column that previews a temporary transposition
// of the player (never saved) and shows the key written C4 sounds as. Its note button opens the transpose
// setting window. The controls show the current values after refresh. GUI thread only.
class UITonalitySettingPanel : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UITonalitySettingPanel);

public:
    class ConstructArgs;

    UITonalitySettingPanel();
    ~UITonalitySettingPanel() override;
    static ConstructArgs MakeConstructArgs();

    // Shows the current values (fixed instruments only): the column and the APN box react, at full opacity,
    // only while the player transposes; the label names the sounding key of written C4 then, else "C4".
    void refresh();
    // Closes the open pop-up when there is one (a second click on the note button closes the window);
    // otherwise opens the transpose setting window beside the note button.
    void toggleTransposeWindow();
    // Moves the temporary transposition by `step` semitones (0: back to none), held so that written C4
    // sounds as a MIDI key; then refresh.
    void stepTranspose(int step);

    Orv::SButtonBox* getNoteButton() const { return m_note_button; }
    Orv::SLabel* getNoteNameLabel() const { return m_note_name_label; }
    Orv::SVerticalBox* getTransposeColumn() const { return m_transpose_column; }
    Orv::SCheckBox* getApnCheckBox() const { return m_apn_check_box; }
    Orv::SCheckBox* getLocalOctaveCheckBox() const { return m_local_octave_check_box; }
    Orv::SComboBox* getNoteNameTypeComboBox() const { return m_note_name_type_combo_box; }
    Orv::SButtonBox* getUpButton() const { return m_up_button; }
    Orv::SButtonBox* getDownButton() const { return m_down_button; }
    Orv::SButtonBox* getResetButton() const { return m_reset_button; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    void build();

    Orv::SButtonBox* m_note_button = nullptr; // the widgets: owned by the tree; null for other instruments
    Orv::SLabel* m_note_name_label = nullptr;
    Orv::SVerticalBox* m_transpose_column = nullptr;
    Orv::SCheckBox* m_apn_check_box = nullptr;
    Orv::SCheckBox* m_local_octave_check_box = nullptr;
    Orv::SComboBox* m_note_name_type_combo_box = nullptr;
    Orv::SButtonBox* m_up_button = nullptr;
    Orv::SButtonBox* m_down_button = nullptr;
    Orv::SButtonBox* m_reset_button = nullptr;
};

class UITonalitySettingPanel::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    // Focusable, clipped to its bounds with corner radii (8, 2, 8, 8).
    void construct() override;
};

} // namespace Qvk
