/*
 * Groups widgets into a painted rectangle of a window. AddWidget links each widget back to the
 * panel so that Window() and Invalidate() reach the window. Paint draws the background and the
 * visible widgets in insertion order, in panel coordinates.
 */
#include "setup/framework/CPanel.h"

#include "setup/framework/CCanvas.h"
#include "setup/framework/CWidget.h"
#include "setup/framework/CWindow.h"

#include <algorithm>

namespace Setup {

void CPanel::AddWidget(CWidget* widget) {
    widgets.push_back(widget);
    // Set before OnAttach and Invalidate, which both go through the panel to find the window.
    widget->panel = this;
    widget->OnAttach(this);
    widget->Invalidate();
}

void CPanel::Detach() {
    for (CWidget* widget : widgets) {
        widget->OnDetach();
    }
    if (window == nullptr) {
        return;
    }
    // The owner is saved because window is cleared before the final repaint request.
    CWindow* owner = window;
    owner->ForgetPanel(this);
    window = nullptr;
    owner->InvalidateAll();
}

void CPanel::Paint(CCanvas& canvas) {
    // Widgets give x and y relative to the panel, so the origin shifts them; it is reset
    // afterwards for the next panel.
    canvas.SetOrigin(x, y);
    canvas.FillRect(0, 0, width, height, background);
    for (CWidget* widget : widgets) {
        if (widget->visible) {
            widget->Paint(canvas);
        }
    }
    canvas.SetOrigin(0, 0);
}

} // namespace Setup
