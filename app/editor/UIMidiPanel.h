#pragma once

#include "app/pianoroll/PianoRollPanel.h"
#include "orvgui/widget/SControlWidget.h"

#include <cstdint>

namespace Orv {
class SBorder;
class SButtonBox;
class SComboBox;
class SHorizontalBox;
class SLabel;
class SSvgIcon;
} // namespace Orv

namespace Qvk {

class Track;
class UIEditMidiView;
class UIMidiExpressionsView;
class UIMidiView;
class UIMidiViewScrollBar;
class UIProjectEditor;
class UIStatusBtns;
class UITonalitySettingPanel;

// The frame around the piano roll: the tool column on the left (select and draw tools, all keys, virtual
// keyboard and mixer toggles), the view with its overlays (status buttons, note-name settings, auto-follow
// button, the bottom strip with the APN toggle, grid controls, info button and problem-note indicator, and
// the card shown while following playback), the velocity lane under a resize handle, and the scroll row.
// Owns the switches the views read every frame. Follows the player, the instrument's issues and the
// preferences frame by frame. GUI thread only.
class UIMidiPanel : public Orv::SControlWidget, public PianoRollPanel {
    ORV_REFLECT_BODY(UIMidiPanel);

public:
    class ConstructArgs;

    UIMidiPanel();
    ~UIMidiPanel() override;
    static ConstructArgs MakeConstructArgs();

    void updateToolButtons() override;
    // Aqua while auto-follow is on, white while off. Callers that set `autoFollow` directly call it.
    void updateAutoFollowButton();
    void setShowAllKeys(bool on);
    void closeTonalitySettingPanel() override;
    void hideInfoPanel() override;
    Track* getEditTrack() const override;
    void updateIssueIndicator();
    void updateApnIndicator();
    void updateApnButton();
    // Scrolls the view one beat to earlier (direction 1) or later (2) times.
    void scrollOneBeat(int32_t direction);

    // The grid switch, shown by the grid icon's colour: cyan on, white off.
    void setGridEnabled(bool on);
    // Applies entry `index` of the grid combo: a value switches the grid on with that value; "关闭" (and
    // any index past the values) switches it off and keeps the value. Closes the open pop-up.
    void applyGridIndex(unsigned int index);
    // One step through the grid combo: direction 1 up the list (the "<" key), 0 or below down it (">").
    // Nothing at either end.
    void stepGrid(int32_t direction);

    UIProjectEditor* getEditor() const { return m_editor; }
    UIMidiView* getMidiView() const override { return m_midi_view; }
    // The same view as the note editing view.
    UIEditMidiView* getEditView() const { return m_edit_view; }
    UIMidiViewScrollBar* getScrollBar() const { return m_scroll_bar; }
    UIMidiExpressionsView* getExpressionsView() const override { return m_expressions_view; }
    Orv::SBorder* getExpressionsBox() const { return m_expressions_box; }
    Orv::SButtonBox* getLaneHandle() const { return m_lane_handle; }
    Orv::SButtonBox* getLeftArrow() const { return m_left_arrow; }
    Orv::SButtonBox* getRightArrow() const { return m_right_arrow; }
    Orv::SBorder* getFollowCard() const { return m_follow_card; }
    Orv::SHorizontalBox* getIssueRow() const { return m_issue_row; }
    Orv::SHorizontalBox* getIssueList() const { return m_issue_list; }
    Orv::SBorder* getBottomStrip() const { return m_bottom_strip; }
    UIStatusBtns* getStatusBtns() const { return m_status_btns; }
    UITonalitySettingPanel* getTonalitySettingPanel() const { return m_tonality_setting_panel; }
    Orv::SComboBox* getGridComboBox() const { return m_grid_combo_box; }
    Orv::SSvgIcon* getGridIcon() const { return m_grid_icon; }
    int32_t getScrollHoldDirection() const { return m_scroll_hold_direction; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onLayoutUpdated() override;
    void onTick(float seconds) override;

private:
    Orv::SWidget* buildToolColumn();
    Orv::SWidget* buildViewArea();
    Orv::SWidget* buildLane();
    Orv::SWidget* buildScrollRow();
    // The grid button and the grid combo of the bottom strip's grid row.
    Orv::SWidget* buildGridButton();
    Orv::SWidget* buildGridComboBox();
    // Repaints the view and relays the status buttons out after the grid, the note-name preferences, the
    // problem-note check or the player's transposition changed, whoever changed them.
    void followDisplaySettings();
    void laneMouseDown(const Orv::SPointerEvent& event);
    void laneMouseMove(const Orv::SPointerEvent& event);

    UIProjectEditor* m_editor = nullptr;
    UIMidiView* m_midi_view = nullptr; // the widgets: owned by the panel's tree
    UIEditMidiView* m_edit_view = nullptr;
    UIMidiViewScrollBar* m_scroll_bar = nullptr;
    UIMidiExpressionsView* m_expressions_view = nullptr; // the velocity lane
    UITonalitySettingPanel* m_tonality_setting_panel = nullptr;
    UIStatusBtns* m_status_btns = nullptr;
    Orv::SComboBox* m_grid_combo_box = nullptr;
    Orv::SSvgIcon* m_grid_icon = nullptr;
    Orv::SBorder* m_expressions_box = nullptr;
    Orv::SButtonBox* m_lane_handle = nullptr;
    Orv::SButtonBox* m_auto_follow_button = nullptr;
    Orv::SButtonBox* m_select_tool_button = nullptr;
    Orv::SButtonBox* m_draw_tool_button = nullptr;
    Orv::SButtonBox* m_all_keys_button = nullptr;
    Orv::SButtonBox* m_virtual_keyboard_button = nullptr;
    Orv::SButtonBox* m_mixer_button = nullptr;
    Orv::SButtonBox* m_left_arrow = nullptr;
    Orv::SButtonBox* m_right_arrow = nullptr;
    Orv::SBorder* m_follow_card = nullptr;
    Orv::SHorizontalBox* m_issue_row = nullptr;
    Orv::SHorizontalBox* m_issue_list = nullptr;
    Orv::SButtonBox* m_apn_button = nullptr;
    Orv::SBorder* m_apn_glow = nullptr;
    Orv::SLabel* m_apn_label = nullptr;
    Orv::SBorder* m_bottom_strip = nullptr;
    int32_t m_scroll_hold_direction = 0; // 0 none, 1 left, 2 right
    float m_scroll_hold_time = 0.0f;     // seconds
    uint8_t m_shown_apn = 0;
    uint8_t m_shown_scrollable = 0xFF; // 0xFF: nothing applied yet
    uint8_t m_shown_transposed = 0xFF;
    float m_status_top = -1.0f;
    float m_status_height = -1.0f;
    int32_t m_shown_issues_hash = 0;
    uint8_t m_shown_following = 0;
    bool m_resizing_lane = false;
    float m_resize_start = 0.0f; // lane height plus pointer y at the press
    bool m_first_layout_done = false;
    // What the view and the status buttons last showed of followDisplaySettings' sources.
    struct DisplaySettings {
        uint16_t gridNoteType = 0;
        bool gridEnabled = false;
        int32_t noteNameType = -1;
        bool localOctaveNumbering = false;
        bool tonicNoteName = false;
        bool problemCheck = false;
        bool transposeEnabled = false;
        int32_t tempTranspose = 0;
        int32_t instrumentTranspose = 0;
        bool operator==(const DisplaySettings& other) const = default;
    };
    DisplaySettings m_shown_display;
};

class UIMidiPanel::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ConstructArgs();

    UIProjectEditor* editor = nullptr;
};

} // namespace Qvk
