#pragma once

#include "setup/framework/CObject.h"

#include <string_view>

namespace Setup {

class CCanvas;
class CPanel;
class CWindow;

// A painted element of a panel, positioned relative to it. Hover and press state change only through the
// window's pointer dispatch and SetVisible.
class CWidget : public CObject {
public:
    virtual void OnAttach(CPanel* panel);
    virtual void OnDetach() {}
    virtual void OnWindowDestroyed() {}
    virtual void Paint(CCanvas& canvas);
    virtual void OnMouseEnter() {}
    virtual void OnMouseMove(int x, int y);
    virtual void OnMouseLeave() {}
    virtual void OnMouseDown(int button); // 0 left, 1 middle, 2 right
    virtual void OnMouseUp(int button);
    virtual void OnResize(int width, int height);
    virtual void OnVisibilityChanged(bool visible);
    virtual void OnTick() {}
    // Keyboard and wheel reach the window's focus widget only (the text edit).
    virtual void OnTextInput(std::string_view utf8);
    virtual void OnKeyDown(int keycode, int modifiers);
    virtual void OnWheel(int steps);
    virtual void OnFocusChanged(bool focused);

    // Invalidates the widget's rectangle when it is in a panel of a window.
    void Invalidate();
    void SetVisible(bool visible);
    void SetPosition(int newX, int newY);
    // Stores the size and calls OnResize.
    void SetSize(int newWidth, int newHeight);
    CWindow* Window() const;

    CPanel* panel = nullptr;
    bool pressed = false;
    bool hovered = false;
    int x = 0;
    int y = 0;
    int width = 100;
    int height = 100;
    bool visible = true;
    bool acceptsMouse = true; // takes part in hover tracking
    bool enabled = true;      // takes part in hover tracking; buttons draw their text in full colour
};

} // namespace Setup
