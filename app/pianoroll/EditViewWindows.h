#pragma once

#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>

namespace Orv {
class SWidget;
}

namespace Qvk {

class UIScaleWindow;
class UITimeMarkerSettingWindow;
class UIVelocityWindow;

// The dialogs a piano-roll edit view opens, with the one weak reference it keeps per kind (the two marker
// windows share one): opening a window first destroys the open one of its kind. Each window is made by
// class through the class factory, centred over the view's root window, with that window as parent and
// automatic size off. The edit view owns one of these. GUI thread only.
class EditViewWindows {
public:
    enum MarkerKind : int32_t { BPMAndTimeSignature = 1, Comment = 2 };

    explicit EditViewWindows(Orv::SWidget* view) : m_view(view) {}

    // "缩放" > "自定义": the scale window, 200 x 160.
    UIScaleWindow* openScaleWindow();
    // The velocity menus' "自定义": the velocity window, 170 x 140, shown with the keyboard focus.
    UIVelocityWindow* openVelocityWindow();
    // A marker window: 180 x 200 for kind 1, 240 x 160 for kind 2; `marker` is the one to edit (null for a
    // new marker at `tick`). Null for another kind.
    UITimeMarkerSettingWindow* openMarkerSettingWindow(int32_t kind, bool isNew, Project::TimeMarker* marker,
                                                       uint32_t tick);

    // Closes the open window of that kind, if any.
    void closeScaleWindow();
    void closeMarkerWindow();

    // The open window of each kind, or null once it was closed or destroyed.
    UIScaleWindow* getScaleWindow() const;
    UIVelocityWindow* getVelocityWindow() const;
    UITimeMarkerSettingWindow* getMarkerWindow() const;

private:
    Orv::SWidget* m_view = nullptr; // the edit view, which owns this
    Orv::SWidgetRef<UIScaleWindow> m_scale_window;
    Orv::SWidgetRef<UIVelocityWindow> m_velocity_window;
    Orv::SWidgetRef<UITimeMarkerSettingWindow> m_marker_window;
};

} // namespace Qvk
