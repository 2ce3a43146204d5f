/*
 * Runs one software-painted SDL window and routes its input to the panels and widgets on it.
 * HandleEvent turns SDL events into client-pixel pointer dispatch, focus changes and key or text
 * delivery. Dispatch keeps three widget pointers (hoverWidget, pressedWidget and the focus widget)
 * that HitTest, the wheel and the keyboard read. Any change sets the dirty flag, and Present
 * repaints the whole window into a canvas and copies it to the window surface. Set the frame flags
 * before Create; Create runs OnCreateUI and then OnResize, and Destroy tears down child windows
 * before this one.
 */
#include "setup/framework/CWindow.h"

#include "setup/framework/CApplication.h"
#include "setup/framework/CCanvas.h"
#include "setup/framework/CMessageBox.h"
#include "setup/framework/CPanel.h"
#include "setup/framework/CWidget.h"

#include <SDL.h>

#include <algorithm>

namespace Setup {

namespace {

// `data` is the CWindow given to SDL_SetWindowHitTest, so the window's own HitTest decides. A
// Client point maps to SDL_HITTEST_NORMAL, which lets the click reach the program as an ordinary
// mouse event.
SDL_HitTestResult HitTestCallback(SDL_Window*, const SDL_Point* point, void* data) {
    switch (static_cast<const CWindow*>(data)->HitTest(point->x, point->y)) {
    case CHitArea::Caption:
        return SDL_HITTEST_DRAGGABLE;
    case CHitArea::TopLeft:
        return SDL_HITTEST_RESIZE_TOPLEFT;
    case CHitArea::Top:
        return SDL_HITTEST_RESIZE_TOP;
    case CHitArea::TopRight:
        return SDL_HITTEST_RESIZE_TOPRIGHT;
    case CHitArea::Right:
        return SDL_HITTEST_RESIZE_RIGHT;
    case CHitArea::BottomRight:
        return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case CHitArea::Bottom:
        return SDL_HITTEST_RESIZE_BOTTOM;
    case CHitArea::BottomLeft:
        return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case CHitArea::Left:
        return SDL_HITTEST_RESIZE_LEFT;
    case CHitArea::Client:
        break;
    }
    return SDL_HITTEST_NORMAL;
}

} // namespace

CWindow::CWindow() = default;

// Destroy runs first, while the child and panel lists are still intact. Then this object unlinks
// from its parent and clears each child's parent pointer, so neither side keeps a pointer to a
// deleted window.
CWindow::~CWindow() {
    Destroy();
    if (parent != nullptr) {
        std::erase(parent->childWindows, this);
    }
    for (CWindow* child : childWindows) {
        child->parent = nullptr;
    }
}

bool CWindow::Create(CWindow* newParent, const std::string& title, int x, int y, int width, int height) {
    CApplication& application = CApplication::Instance();
    m_className = application.NextClassName();
    if (!application.EnsureVideo()) {
        ShowMessageBox(nullptr, std::string("Call to SDL_CreateWindow failed! ") + SDL_GetError(), "安装程序错误",
                       CMessageIcon::Error);
        return false;
    }
    // The window starts hidden; Show reveals it and paints the first frame.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!systemFrame) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (!fixedSize) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (toolWindow) {
        flags |= SDL_WINDOW_UTILITY;
    }
    m_title = title;
    m_native = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (m_native == nullptr) {
        ShowMessageBox(nullptr, std::string("Call to SDL_CreateWindow failed! ") + SDL_GetError(), "安装程序错误",
                       CMessageIcon::Error);
        return false;
    }
    // The parent link is made only once the native window exists, so a failed Create leaves the
    // window tree unchanged.
    if (newParent != nullptr) {
        newParent->childWindows.push_back(this);
        parent = newParent;
    }
    m_nativeId = SDL_GetWindowID(m_native);
    m_width = width;
    m_height = height;
    if (!systemFrame) {
        // Only a borderless window needs the hit test; with the system frame, the window manager
        // handles dragging and resizing.
        SDL_SetWindowHitTest(m_native, HitTestCallback, this);
    }
    // The window is registered before the UI is built. OnResize then runs with the create size, so
    // layout code placed there finds the widgets that OnCreateUI made.
    application.AddWindow(this);
    OnCreateUI();
    OnResize(width, height);
    return true;
}

void CWindow::Show() {
    if (m_native != nullptr) {
        SDL_ShowWindow(m_native);
        // Present paints only a dirty window, so Show marks it dirty before painting.
        Invalidate();
        Present();
    }
}

void CWindow::Destroy() {
    // Destroy can be called more than once: after the first call m_native is null, so the
    // destructor's call does nothing.
    if (m_native == nullptr) {
        return;
    }
    HandleDestroy();
    SDL_DestroyWindow(m_native);
    m_native = nullptr;
}

void CWindow::HandleDestroy() {
    CApplication::Instance().RemoveWindow(this);
    destroyed = true;
    // The loop walks a copy of the child list, so child teardown that changes childWindows cannot
    // disturb it.
    const std::vector<CWindow*> children = childWindows;
    for (CWindow* child : children) {
        child->Destroy();
    }
    // Focus is cleared while m_native is still set, so SetFocusWidget also stops SDL text input.
    SetFocusWidget(nullptr);
    for (CPanel* panel : panels) {
        for (CWidget* widget : panel->widgets) {
            widget->OnWindowDestroyed();
        }
    }
    OnDestroy();
}

void CWindow::Minimize() {
    if (m_native != nullptr) {
        SDL_MinimizeWindow(m_native);
    }
}

void CWindow::Maximize() {
    if (m_native != nullptr) {
        SDL_MaximizeWindow(m_native);
    }
}

void CWindow::AddPanel(CPanel* panel) {
    panel->window = this;
    panels.push_back(panel);
    InvalidateAll();
}

void CWindow::ForgetPanel(CPanel* panel) {
    // Hover is dropped whatever panel the hovered widget is in. Focus is dropped only when the
    // focus widget belongs to the panel being removed.
    if (hoverWidget != nullptr) {
        hoverWidget = nullptr;
    }
    if (m_focusWidget != nullptr && m_focusWidget->panel == panel) {
        SetFocusWidget(nullptr);
    }
    std::erase(panels, panel);
}

void CWindow::SetDragRegion(const std::vector<CDragRect>& rects) {
    m_dragRegion = rects;
}

// The rectangles apply in order, each over half-open ranges: an add rectangle joins the region and
// a cut rectangle removes from what came before it. Example: add {0,0,100,28}, then cut
// {60,0,40,28}. Point (10,10) ends inside, while (70,10) turns true and then false. A cut listed
// before any add has no effect.
bool CWindow::InDragRegion(int x, int y) const {
    bool inside = false;
    for (const CDragRect& rect : m_dragRegion) {
        const bool inRect = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
        inside = rect.add ? (inside || inRect) : (inside && !inRect);
    }
    return inside;
}

void CWindow::InvalidateAll() {
    Invalidate();
    for (CWindow* child : childWindows) {
        child->InvalidateAll();
    }
}

void CWindow::SetFocusWidget(CWidget* widget) {
    if (m_focusWidget == widget) {
        return;
    }
    // The old widget hears that it lost focus before the new one hears that it gained it. Text
    // input starts whenever a widget gains focus.
    CWidget* old = m_focusWidget;
    m_focusWidget = widget;
    if (old != nullptr) {
        old->OnFocusChanged(false);
    }
    if (widget != nullptr) {
        widget->OnFocusChanged(true);
        SDL_StartTextInput();
    } else if (m_native != nullptr) {
        SDL_StopTextInput();
    }
}

void CWindow::DispatchMouseMove(int x, int y) {
    for (CPanel* panel : panels) {
        for (CWidget* widget : panel->widgets) {
            if (widget->visible) {
                // Panel offsets are not subtracted: the setup programs' panels all sit at x = 0.
                widget->OnMouseMove(x - widget->x, y - widget->y);
            }
        }
    }
    // The first pass gives every visible widget the move in its own coordinates; the second pass,
    // below, recomputes hover.
    OnMouseMove(x, y);
    for (CPanel* panel : panels) {
        for (CWidget* widget : panel->widgets) {
            if (!widget->acceptsMouse || !widget->enabled) {
                continue;
            }
            const int left = panel->x + widget->x;
            const int top = panel->y + widget->y;
            // Both edges are exclusive. A widget at left 10 with width 20 counts x from 11 to 29
            // as under the pointer. When widgets overlap, the last one under the pointer in panel
            // order ends up as hoverWidget.
            const bool under = left < x && x < left + widget->width && top < y && y < top + widget->height;
            if (under) {
                if (!widget->hovered && widget->visible) {
                    widget->OnMouseEnter();
                    widget->hovered = true;
                }
                // An invisible widget under the pointer still becomes hoverWidget, though it gets
                // no OnMouseEnter and its hovered flag stays false.
                hoverWidget = widget;
            } else if (widget->hovered) {
                widget->OnMouseLeave();
                widget->hovered = false;
                // Only its own hover is given up: a widget earlier in the order may have just taken it when
                // the pointer jumped straight from this one to it.
                if (hoverWidget == widget) {
                    hoverWidget = nullptr;
                }
            }
        }
    }
}

void CWindow::DispatchMouseDown(int button) {
    OnMouseDown(button);
    if (hoverWidget != nullptr) {
        if (hoverWidget->visible) {
            hoverWidget->pressed = true;
            hoverWidget->OnMouseDown(button);
        }
        // pressedWidget is recorded even for an invisible widget, so the matching mouse-up still
        // reaches it.
        pressedWidget = hoverWidget;
    }
}

void CWindow::DispatchMouseUp(int button) {
    OnMouseUp(button);
    if (pressedWidget != nullptr) {
        CWidget* widget = pressedWidget;
        // The up goes to the widget that took the down, even if the pointer has since left it. The
        // pointer is cleared before the callback, so a callback that dispatches again finds no
        // pressed widget.
        pressedWidget = nullptr;
        widget->pressed = false;
        widget->OnMouseUp(button);
    }
}

void CWindow::DispatchMouseLeave() {
    OnMouseLeave();
    // The window's pointer has left, so every hovered widget gets OnMouseLeave and nothing stays
    // hovered.
    hoverWidget = nullptr;
    for (CPanel* panel : panels) {
        for (CWidget* widget : panel->widgets) {
            if (widget->hovered) {
                widget->OnMouseLeave();
                widget->hovered = false;
            }
        }
    }
}

CHitArea CWindow::HitTest(int px, int py) const {
    const float x = static_cast<float>(px);
    const float y = static_cast<float>(py);
    const float left = 0.0f;
    const float top = 0.0f;
    const float right = static_cast<float>(m_width);
    const float bottom = static_cast<float>(m_height);
    // Borders apply only to a resizable, borderless window. Corners use strict 8-pixel tests,
    // while edges include the 8th pixel. Example on a 400×300 window: (3,3) is TopLeft. (8,3)
    // fails the corner test because 8 > 8 is false, so it falls to Left. (100,5) is Top.
    if (!fixedSize && !systemFrame) {
        if (left + 8 > x && top + 8 > y)
            return CHitArea::TopLeft;
        if (x > right - 8 && top + 8 > y)
            return CHitArea::TopRight;
        if (left + 8 > x && y > bottom - 8)
            return CHitArea::BottomLeft;
        if (x > right - 8 && y > bottom - 8)
            return CHitArea::BottomRight;
        if (left + 8 >= x)
            return CHitArea::Left;
        if (x >= right - 8)
            return CHitArea::Right;
        if (top + 8 >= y)
            return CHitArea::Top;
        if (y >= bottom - 8)
            return CHitArea::Bottom;
    }
    // The drag region counts as caption only while no widget is hovered, so buttons inside the
    // title strip stay clickable.
    if (InDragRegion(px, py) && hoverWidget == nullptr) {
        return CHitArea::Caption;
    }
    return CHitArea::Client;
}

void CWindow::Tick() {
    OnTick();
    for (CPanel* panel : panels) {
        for (CWidget* widget : panel->widgets) {
            widget->OnTick();
        }
    }
}

void CWindow::PaintAll(CCanvas& canvas) {
    OnPaint(canvas);
    for (CPanel* panel : panels) {
        panel->Paint(canvas);
    }
}

void CWindow::Present() {
    if (!m_dirty || m_native == nullptr || paintSuppressed) {
        return;
    }
    // The flag is cleared before painting, so an Invalidate made during painting schedules another
    // frame. If the window surface cannot be had, this frame is dropped.
    m_dirty = false;
    CCanvas canvas(m_width, m_height);
    canvas.Clear(0xFFFFFFFF);
    PaintAll(canvas);
    SDL_Surface* target = SDL_GetWindowSurface(m_native);
    if (target == nullptr) {
        return;
    }
    // The canvas pixels are wrapped as ARGB8888 rows of width*4 bytes without a copy. The blit
    // converts them to the window's format, and the wrapper is freed at once because it borrows
    // the canvas memory.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<CColor*>(canvas.Pixels().data()), m_width,
                                                             m_height, 32, m_width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (source != nullptr) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(m_native);
}

void CWindow::SetClientSize(int width, int height) {
    // An unchanged size is ignored, which skips both the resize and the repaint.
    if (width == m_width && height == m_height) {
        return;
    }
    m_width = width;
    m_height = height;
    OnResize(width, height);
    InvalidateAll();
}

void CWindow::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // A close request destroys the window only when CanClose allows it; the object itself
            // remains.
            if (CanClose()) {
                Destroy();
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            Invalidate();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            SetClientSize(event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            OnMaximized();
            break;
        case SDL_WINDOWEVENT_MOVED:
            OnExitSizeMove();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            DispatchMouseLeave();
            mouseInside = false;
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEMOTION:
        DispatchMouseMove(event.motion.x, event.motion.y);
        // After a leave, the next motion first updates hover and then raises the window's
        // OnMouseEnter.
        if (!mouseInside) {
            OnMouseEnter();
            mouseInside = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) {
            break;
        }
        // Only the left and right buttons are passed on, as 0 and 2; middle and extra buttons are
        // ignored.
        const int button = event.button.button == SDL_BUTTON_LEFT ? 0 : 2;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // Pressing anywhere but on the focus widget drops focus, before the press is
            // dispatched.
            if (hoverWidget != m_focusWidget) {
                SetFocusWidget(nullptr);
            }
            DispatchMouseDown(button);
        } else {
            DispatchMouseUp(button);
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        if (hoverWidget != nullptr && hoverWidget->visible) {
            hoverWidget->OnWheel(event.wheel.y);
        }
        break;
    case SDL_TEXTINPUT:
        if (m_focusWidget != nullptr) {
            m_focusWidget->OnTextInput(event.text.text);
        }
        break;
    case SDL_KEYDOWN:
        // While a widget has focus it takes every key, and the window's OnKeyDown gets none.
        if (m_focusWidget != nullptr) {
            m_focusWidget->OnKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        } else {
            OnKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        }
        break;
    default:
        break;
    }
}

} // namespace Setup
