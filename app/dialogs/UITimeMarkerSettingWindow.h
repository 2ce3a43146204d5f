#pragma once

#include "orvgui/controls/SWindow.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>

namespace Qvk {

// The base of the two marker windows: the marker context (a new marker at a tick, or an existing marker)
// and the view to repaint. On "确定" a subclass turns the input into one undoable command, or none when
// an existing marker is left as it was, and closes; the close button changes nothing. The window holds
// the marker only while it is open and never deletes it. Made by the class factory as
// "UITimeMarkerSettingWindow". GUI thread only.
class UITimeMarkerSettingWindow : public Orv::SWindow {
    ORV_REFLECT_BODY(UITimeMarkerSettingWindow);

public:
    class ConstructArgs;

    UITimeMarkerSettingWindow();
    ~UITimeMarkerSettingWindow() override;
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    bool isNew() const { return m_is_new; }
    uint32_t getTick() const { return m_tick; }
    Orv::SWidget* getView() const { return m_view.get(); }

protected:
    // Copies the context out of the arguments.
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // The parent window takes the keyboard focus back.
    void onDestruct() override;
    void onCloseButtonClick() override;

    // The existing marker when it is still one of the open project's markers of the given type; null for a
    // new marker or one that went while the window was open.
    Project::TimeMarker* liveMarker(Project::TimeMarker::Type type) const;

private:
    bool m_is_new = false;
    uint32_t m_tick = 0;
    Orv::SWidgetRef<Orv::SWidget> m_view;
    Project::TimeMarker* m_marker = nullptr; // owned by the project
    uint32_t m_marker_id = 0;
    Orv::SWidgetRef<Orv::SAbstractWindow> m_parent;
};

class UITimeMarkerSettingWindow::ConstructArgs : public Orv::SWindow::ConstructArgs {
public:
    // The chart's window background, no maximise or minimise box, the program's icon.
    void construct() override;

    Orv::SWidget* view = nullptr;          // the edit view that opened the window
    Project::TimeMarker* marker = nullptr; // the marker to edit; null for a new one
    uint32_t tick = 0;                     // where a new marker goes
    bool isNew = false;
};

} // namespace Qvk
