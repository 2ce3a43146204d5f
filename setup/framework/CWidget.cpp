/*
 * Provides the base widget's empty event handlers and the state changes shared by every widget. A
 * widget reaches its window only through its panel, so Window() and Invalidate() do nothing until
 * it is added to a panel that belongs to a window.
 */
#include "setup/framework/CWidget.h"

#include "setup/framework/CPanel.h"
#include "setup/framework/CWindow.h"

namespace Setup {

void CWidget::OnAttach(CPanel*) {}
void CWidget::Paint(CCanvas&) {}
void CWidget::OnMouseMove(int, int) {}
void CWidget::OnMouseDown(int) {}
void CWidget::OnMouseUp(int) {}
void CWidget::OnResize(int, int) {}
void CWidget::OnVisibilityChanged(bool) {}
void CWidget::OnTextInput(std::string_view) {}
void CWidget::OnKeyDown(int, int) {}
void CWidget::OnWheel(int) {}
void CWidget::OnFocusChanged(bool) {}

CWindow* CWidget::Window() const {
    return panel != nullptr ? panel->window : nullptr;
}

void CWidget::Invalidate() {
    if (CWindow* window = Window()) {
        window->Invalidate();
    }
}

void CWidget::SetVisible(bool newVisible) {
    visible = newVisible;
    Invalidate();
    OnVisibilityChanged(newVisible);
    if (!newVisible) {
        // A widget hidden mid-press gets its release for every button, so no button stays latched.
        if (pressed) {
            // pressed is cleared before each release, so handlers see the widget as no longer
            // pressed.
            for (const int button : {0, 2, 1}) {
                pressed = false;
                OnMouseUp(button);
            }
        }
        if (hovered) {
            // OnMouseLeave runs while hovered is still true; the flag is cleared afterwards.
            OnMouseLeave();
            hovered = false;
        }
    }
}

void CWidget::SetPosition(int newX, int newY) {
    if (x == newX && y == newY) {
        return;
    }
    Invalidate();
    x = newX;
    y = newY;
    Invalidate();
}

void CWidget::SetSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    // OnResize runs before the repaint request, so a widget can drop size-dependent caches first,
    // as the text edit does with its wrap width.
    OnResize(newWidth, newHeight);
    Invalidate();
}

} // namespace Setup
