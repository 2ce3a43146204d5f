#pragma once

#include "app/widgets/UIMidiThumbnail.h"
#include "orvgui/menu/SMenu.h"
#include "orvgui/widget/SControlWidget.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Orv {
class SBox;
class SButtonBox;
class SVerticalBox;
} // namespace Orv

namespace Qvk {

class UIProjectEditor;
class UITrack;

// The track column of the project editor: one row per track of the open project in arrangement order,
// the add-track button under the last row, and a context menu that deletes or merges the selected tracks.
// Every change is an undoable command of the editor. The project editor calls rebuildTracks whenever the
// project's tracks or channels change; a rebuild destroys all rows (ending a drag and closing a row's
// colour window with them) and makes new ones. The rows' note miniatures keep their caches across
// rebuilds, by track id. GUI thread only.
class UITrackPanel : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UITrackPanel);

public:
    class ConstructArgs;

    UITrackPanel();
    ~UITrackPanel() override;
    static ConstructArgs MakeConstructArgs();

    UIProjectEditor* getEditor() const { return m_editor; }
    // Destroys all rows and makes one per track of the open project, in arrangement order; counts the calls.
    void rebuildTracks();
    int getRebuildCount() const { return m_rebuild_count; }
    // The row at `index` of the list; null outside it.
    UITrack* getTrackItem(int index) const;
    int getTrackItemCount() const;

    // The add button: a new track with colour 7 on the project's first channel, one undo step.
    void newTrack();
    // The context menu's "删除选中的轨道" and "合并选中的轨道", each one undo step.
    void deleteSelectedTracks();
    void mergeSelectedTracks();

    Orv::SVerticalBox* getTrackList() const { return m_track_list; }
    Orv::SBox* getDragLayer() const { return m_drag_layer; }
    Orv::SBox* getDragPlaceholder() const { return m_drag_placeholder; }
    void setDragPlaceholder(Orv::SBox* placeholder) { m_drag_placeholder = placeholder; }
    Orv::SButtonBox* getAddButton() const { return m_add_button; }
    Orv::SMenu& getContextMenu() { return m_context_menu; }
    // The note miniature cache of the track with `trackId`, shared by the rows made for it.
    std::shared_ptr<UIMidiThumbnail::Cache> getThumbnailCache(uint32_t trackId);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // The right button opens the context menu at the pointer.
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;

private:
    Orv::SBox* m_drag_layer = nullptr; // widgets: owned by the tree
    Orv::SVerticalBox* m_track_list = nullptr;
    Orv::SBox* m_drag_placeholder = nullptr; // in the list while a row is dragged
    UIProjectEditor* m_editor = nullptr;     // the editor that owns this panel's tree
    Orv::SMenu m_context_menu;
    Orv::SButtonBox* m_add_button = nullptr;
    std::map<uint32_t, std::shared_ptr<UIMidiThumbnail::Cache>> m_thumbnail_caches;
    int m_rebuild_count = 0;
};

class UITrackPanel::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    ConstructArgs();

    UIProjectEditor* editor = nullptr;
};

} // namespace Qvk
