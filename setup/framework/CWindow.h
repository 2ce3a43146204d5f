#pragma once

#include "setup/framework/CObject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace Setup {

class CCanvas;
class CPanel;
class CWidget;

// One rectangle of a drag region: added to the region, or cut out of it.
struct CDragRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool add = true;
};

// What a point of a window is to the window manager.
enum class CHitArea { Client, Caption, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// A top-level window of the setup programs: an SDL window painted in software. A window without the system
// frame is borderless and answers its drag region and (unless fixed size) its 8-pixel borders through SDL's
// hit test. Panels and widgets made with New live as long as the window object.
class CWindow : public CObject {
public:
    CWindow();
    ~CWindow() override;

    // Creates the native window (OnCreateUI runs inside). Set the flags below first. Whether it was made.
    bool Create(CWindow* parent, const std::string& title, int x, int y, int width, int height);
    void Show();
    // Destroys the native window (and its child windows); the object stays.
    void Destroy();

    virtual void Minimize();
    virtual void Maximize();
    virtual void OnCreateUI() {}
    virtual bool CanClose() { return true; }
    virtual void OnDestroy() {}
    virtual void OnPaint(CCanvas&) {}
    virtual void OnResize(int, int) {}
    virtual void OnMouseMove(int, int) {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnMouseDown(int) {}
    virtual void OnMouseUp(int) {}
    virtual void OnExitSizeMove() {}
    virtual void OnMaximized() {}
    virtual void OnTick() {}
    virtual void OnShown() {}
    virtual void OnEraseBackground() {}
    // Keys no widget took (Enter, Escape).
    virtual void OnKeyDown(int, int) {}

    // Makes a panel or widget owned by this window.
    template <class T, class... Args> T* New(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = object.get();
        m_owned.push_back(std::move(object));
        return raw;
    }

    void AddPanel(CPanel* panel);
    void ForgetPanel(CPanel* panel); // used by CPanel::Detach
    void SetDragRegion(const std::vector<CDragRect>& rects);
    bool InDragRegion(int x, int y) const;
    void Invalidate() { m_dirty = true; }
    void InvalidateAll();
    void SetFocusWidget(CWidget* widget);
    CWidget* FocusWidget() const { return m_focusWidget; }

    // Pointer dispatch in client pixels; the SDL events arrive here, and tests call them directly.
    void DispatchMouseMove(int x, int y);
    void DispatchMouseDown(int button);
    void DispatchMouseUp(int button);
    void DispatchMouseLeave();
    CHitArea HitTest(int x, int y) const;

    void Tick();
    void PaintAll(CCanvas& canvas);
    // Paints into the native window when something was invalidated.
    void Present();
    void HandleEvent(const SDL_Event& event);
    // Follows a new client size (the window manager's, or a test's for a window without a native one).
    void SetClientSize(int width, int height);

    int ClientWidth() const { return m_width; }
    int ClientHeight() const { return m_height; }
    SDL_Window* NativeWindow() const { return m_native; }
    unsigned NativeId() const { return m_nativeId; }
    const std::string& ClassName() const { return m_className; }
    const std::string& Title() const { return m_title; }

    bool destroyed = false;
    bool mouseInside = false;
    bool maximizable = true;
    bool childWindow = false;
    bool systemFrame = true;
    bool toolWindow = false;
    bool fixedSize = false;
    bool paintSuppressed = false;
    std::vector<CPanel*> panels;
    CWidget* hoverWidget = nullptr;
    CWidget* pressedWidget = nullptr;
    CWindow* parent = nullptr;
    std::vector<CWindow*> childWindows;

private:
    void HandleDestroy();

    std::string m_className;
    std::string m_title;
    SDL_Window* m_native = nullptr;
    unsigned m_nativeId = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_dirty = true;
    std::vector<CDragRect> m_dragRegion;
    CWidget* m_focusWidget = nullptr;
    std::vector<std::unique_ptr<CObject>> m_owned;
};

} // namespace Setup
