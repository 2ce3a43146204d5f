/*
 * Works out where new windows open. The pure functions CenterOverParent and CenterOnMonitor
 * compute positions from given rectangles. GetCenteredWindowPosition chooses the monitor and
 * parent geometry from the running GUI application and passes them to these functions. PlaceDialog
 * uses that position to fill a dialog's construction arguments.
 */
#include "app/services/WindowPlacement.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/style/SAbstractWindow_Style.h"

#include <algorithm>

namespace Qvk {

namespace {

// Far edge first, so that a window larger than the monitor ends at the near edge.
float KeepInside(float position, float extent, float nearEdge, float farEdge) {
    // A window 400 wide at 1700 on a 0 to 1920 monitor moves to 1520. A window 2000 wide at -40
    // first becomes -80, then 0, so the near edge wins.
    return std::max(std::min(position, farEdge - extent), nearEdge);
}

} // namespace

Orv::SVec2 CenterOverParent(const Orv::SVec2& size, const Orv::SVec2& parentPosition, const Orv::SVec2& parentSize,
                            const Orv::SRectF& monitor) {
    const Orv::SVec2 centred(parentPosition.x + parentSize.x / 2.0f - size.x / 2.0f,
                             parentPosition.y + parentSize.y / 2.0f - size.y / 2.0f);
    return Orv::SVec2(KeepInside(centred.x, size.x, monitor.left, monitor.right),
                      KeepInside(centred.y, size.y, monitor.top, monitor.bottom));
}

Orv::SVec2 CenterOnMonitor(const Orv::SVec2& size, const Orv::SRectF& monitor) {
    // The monitor's left and top are not added: with 1920 by 1080 and an 800 by 600 window, the
    // result is (560, 240).
    return Orv::SVec2((monitor.right - monitor.left) / 2.0f - size.x / 2.0f,
                      (monitor.bottom - monitor.top) / 2.0f - size.y / 2.0f);
}

Orv::SVec2 GetCenteredWindowPosition(const Orv::SVec2& size, Orv::SAbstractWindow* parent) {
    Orv::SApplication* application = Orv::SApplication::Get();
    if (parent == nullptr) {
        // Without a running application, the zero rectangle centres the window on the origin,
        // giving negative coordinates of half its size.
        const Orv::SRectF monitor = application != nullptr
                                        ? application->getMonitorRectFromPosition(Orv::SVec2(0.0f, 0.0f))
                                        : Orv::SRectF(0.0f);
        return CenterOnMonitor(size, monitor);
    }
    const Orv::SVec2 parentPosition = parent->getPosition();
    Orv::SRectF monitor(0.0f);
    // The native window's own monitor is preferred. The lookup by position is the fallback, and
    // without either the zero rectangle is used.
    if (Orv::SAppWindow* native = parent->getAppWindow()) {
        monitor = native->getBelongMonitorRect();
    } else if (application != nullptr) {
        monitor = application->getMonitorRectFromPosition(parentPosition);
    }
    return CenterOverParent(size, parentPosition, parent->getGeometry().getSize(), monitor);
}

void PlaceDialog(Orv::SAbstractWindow::ConstructArgs& args, Orv::SAbstractWindow* parent, const Orv::SVec2& size) {
    args.parentWindow = parent;
    args.size = size;
    // The position is computed from the same size stored in `args`, so the centring matches the
    // window that is built.
    args.position = GetCenteredWindowPosition(size, parent);
    if (auto* style = dynamic_cast<Orv::SAbstractWindow_Style*>(args.style.get())) {
        style->AutoSize(false, true);
    }
}

} // namespace Qvk
