#pragma once

#include "orvcore/math/SVec2.h"
#include "orvcore/string/U8String.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>

namespace Orv {
class SBorder;
class SBox;
class SButtonBox;
class SHorizontalBox;
class STextEditBox;
} // namespace Orv

namespace Qvk {

class Track;
class UIMidiThumbnail;
class UIColorSelectWindow;
class UITrackChannelSelectBox;
class UITrackPanel;

// One row of the track panel: colour stripe, the track's name (edited in place), a miniature of its notes,
// the edit-track marker, the channel tab, the mute button and the colour button. A left press selects
// (alone, toggled with Left Control, as a range with Left Shift; with Tab held the selected notes move into
// the track first); a drag beyond 0.1 units moves the row through the list and its release sets every
// track's arrangement as one undoable command. Every change goes through the editor's commands.
//
// The row is its track's config-changed and selected callback while it lives; rows are destroyed whenever
// the panel rebuilds, and a destroyed row gives the callbacks up, closes its colour window and touches
// its track no more. GUI thread only.
class UITrack : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UITrack);

public:
    class ConstructArgs;

    enum SelectMode : int32_t {
        Alone = 0,
        Toggle = 1,
        Range = 2,
    };
    // Pointer movement (window units, either axis) that turns a press into a drag.
    static constexpr float DragTolerance = 0.1f;
    // What an empty track name shows.
    static constexpr const char* UnnamedText = "轨道";

    UITrack();
    ~UITrack() override;
    static ConstructArgs MakeConstructArgs();

    // The track shown; null once the row is destroyed or the track has left the open project.
    Track* getTrack() const;
    UITrackPanel* getPanel() const { return m_panel; }

    void select(int32_t mode);
    // Brings every part of the row in line with the track.
    void refresh();
    // Marks the track hovered while the pointer is over the row; shows the colour button then (and while
    // the colour window is open).
    void updateHoverState();
    void openColorWindow();
    // The colour window `window` went away.
    void onColorWindowClosed(const UIColorSelectWindow* window);
    // The name edit's commit: renames the track when the text differs from its name.
    void commitName(const Orv::U8String& text);
    // The mute button's click: mute toggle, or solo with Left Control, Left Shift or Left Alt held.
    void clickMute();
    // The channel box's choice of option `index`: links the track to that option's channel, one undo step.
    void chooseChannel(unsigned int index);
    // Ends a running drag without arranging anything: the row goes back to its place in the list.
    void cancelDrag();

    bool isDragging() const { return m_dragging; }
    bool isPressed() const { return m_pressed; }
    UIColorSelectWindow* getColorWindow() const;
    Orv::STextEditBox* getNameEdit() const { return m_name_edit; }
    Orv::SButtonBox* getMuteButton() const { return m_mute_button; }
    Orv::SBorder* getMuteDot() const { return m_mute_dot; }
    Orv::SButtonBox* getColorButton() const { return m_color_button; }
    Orv::SBorder* getColorStripe() const { return m_color_stripe; }
    Orv::SBorder* getRowBackground() const { return m_row_background; }
    Orv::SBox* getEditTrackMarker() const { return m_edit_track_marker; }
    UITrackChannelSelectBox* getChannelSelectBox() const { return m_channel_select_box; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Ends a drag, closes the colour window and gives up the track's callbacks.
    void onDestruct() override;
    // Shows the edit-track marker when the edit track changed.
    void onTick(float seconds) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;

private:
    void buildTree();
    // buildTree's parts, in the row's order.
    UIMidiThumbnail* makeMiniature();
    void makeName();
    void makeEditTrackMarker();
    Orv::SHorizontalBox* makeChannelTab();
    void makeMuteButton();
    void makeColorButton();
    void beginDrag();
    void dragTo(const Orv::SPointerEvent& event);
    void endDrag(bool arrange);

    Track* m_track = nullptr; // not owned; in the project (or held by a command) while the row lives
    uint32_t m_track_id = 0;
    Orv::SWidgetRef<UIColorSelectWindow> m_color_window;
    Orv::SButtonBox* m_mute_button = nullptr; // widgets: owned by the tree
    Orv::SBorder* m_color_stripe = nullptr;
    Orv::SBorder* m_row_background = nullptr;
    Orv::SBorder* m_hover_box = nullptr;
    Orv::SBorder* m_mute_dot = nullptr;
    UITrackChannelSelectBox* m_channel_select_box = nullptr;
    Orv::SButtonBox* m_color_button = nullptr;
    Orv::SBox* m_edit_track_marker = nullptr;
    Orv::SBorder* m_marker_gradient = nullptr;
    Orv::SBorder* m_marker_line = nullptr;
    Orv::STextEditBox* m_name_edit = nullptr;
    bool m_dragging = false;
    bool m_pressed = false;
    Orv::SVec2 m_press_local_pos;
    Orv::SVec2 m_press_pos; // window units
    int32_t m_placeholder_index = 0;
    UITrackPanel* m_panel = nullptr;
    bool m_shown_as_edit_track = false;
};

class UITrack::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ConstructArgs();
    // Vertical alignment Top.
    void construct() override;

    UITrackPanel* panel = nullptr;
    Track* track = nullptr;
};

} // namespace Qvk
