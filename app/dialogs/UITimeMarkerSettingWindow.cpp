/*
 * Shared base of the time-marker windows. onConstruct copies the context out of the arguments and
 * records the marker's id beside its pointer. liveMarker later uses both to check that the marker
 * still belongs to the open project before a subclass touches it. The close button destroys the
 * window without applying anything, and onDestruct gives focus back to the parent window before
 * the base teardown.
 */
#include "app/dialogs/UITimeMarkerSettingWindow.h"

#include "app/services/AppHost.h"
#include "app/ui/DialogLook.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SWindow_Style.h"
#include "qvkeditor/editor/Editor.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITimeMarkerSettingWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UITimeMarkerSettingWindow) {}

void UITimeMarkerSettingWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UITimeMarkerSettingWindow", *this);
}

UITimeMarkerSettingWindow::UITimeMarkerSettingWindow() = default;

UITimeMarkerSettingWindow::~UITimeMarkerSettingWindow() = default;

Orv::SAbstractConstructArgs* UITimeMarkerSettingWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITimeMarkerSettingWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_is_new = own->isNew;
        m_tick = own->tick;
        m_view = own->view;
        m_marker = own->marker;
        // Kept beside the pointer so liveMarker can reject a different marker that later sits at
        // the same address; 0 when no marker was given.
        m_marker_id = m_marker != nullptr ? m_marker->getId() : 0;
        m_parent = own->parentWindow;
    }
}

Project::TimeMarker* UITimeMarkerSettingWindow::liveMarker(Project::TimeMarker::Type type) const {
    const Project* project = AppHost::Get().getProject();
    // A new marker, no marker or no open project never yields a live marker.
    if (m_is_new || m_marker == nullptr || project == nullptr) {
        return nullptr;
    }
    // Found by identity among the project's markers: an undo may have deleted the one the window was given.
    for (Project::TimeMarker* marker : project->getTimeMakers()) {
        if (marker == m_marker && marker->getId() == m_marker_id) {
            // The first match ends the search: a match of another type gives null instead of going
            // on to later markers.
            return marker->getType() == type ? marker : nullptr;
        }
    }
    return nullptr;
}

void UITimeMarkerSettingWindow::onCloseButtonClick() {
    destroyAll(false);
}

void UITimeMarkerSettingWindow::onDestruct() {
    DialogLook::FocusParent(m_parent.get());
    Orv::SWindow::onDestruct();
}

} // namespace Qvk
