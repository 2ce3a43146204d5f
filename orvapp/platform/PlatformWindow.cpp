#include "orvapp/platform/PlatformWindow.h"

#include "orvapp/input/InputTranslation.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/platform/PlatformKeyTable.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/SEncoding.h"

#include <SDL2/SDL.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Orv {

namespace {

constexpr const char* WindowDataKey = "orv.window";
uint32_t g_window_counter = 0; // window numbers, never reused

SDL_HitTestResult ToSdl(SAppWindow::HitArea area) {
    using H = SAppWindow::HitArea;
    switch (area) {
    case H::TopLeft:
        return SDL_HITTEST_RESIZE_TOPLEFT;
    case H::TopRight:
        return SDL_HITTEST_RESIZE_TOPRIGHT;
    case H::BottomLeft:
        return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case H::BottomRight:
        return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case H::Left:
        return SDL_HITTEST_RESIZE_LEFT;
    case H::Top:
        return SDL_HITTEST_RESIZE_TOP;
    case H::Right:
        return SDL_HITTEST_RESIZE_RIGHT;
    case H::Bottom:
        return SDL_HITTEST_RESIZE_BOTTOM;
    case H::Caption:
        return SDL_HITTEST_DRAGGABLE;
    default:
        return SDL_HITTEST_NORMAL;
    }
}

// The cursor kind (PlatformApplication::cursor) that shows which way a resize edge or corner resizes; -1 for
// any other area.
int EdgeCursor(const std::optional<SAppWindow::HitArea>& area) {
    using H = SAppWindow::HitArea;
    if (!area.has_value()) {
        return -1;
    }
    switch (*area) {
    case H::TopLeft:
    case H::BottomRight:
        return 4;
    case H::TopRight:
    case H::BottomLeft:
        return 5;
    case H::Left:
    case H::Right:
        return 3;
    case H::Top:
    case H::Bottom:
        return 2;
    default:
        return -1;
    }
}

SDL_HitTestResult HitTestCallback(SDL_Window*, const SDL_Point* point, void* data) {
    const auto area = static_cast<PlatformWindow*>(data)->hitTest(point->x, point->y);
    return area ? ToSdl(*area) : SDL_HITTEST_NORMAL;
}

U16String ToU16(const char* utf8) {
    const SCharBuffer<char16_t> units = SEncoding::U8StrToU16Str(SCharBuffer<char>(utf8));
    return U16String(units.data);
}

U8String ToU8(const U16String& text) {
    const SCharBuffer<char> bytes = SEncoding::U16StrToU8Str(SCharBuffer<char16_t>(text.data()));
    return U8String(bytes.data);
}

int Rounded(float value) {
    return static_cast<int>(std::lround(value));
}

// Whether the window that had SDL id `id` still exists. Any handler call may close (and so delete) the
// window, so this is asked before the next call or member access; `window` may be dangling and is only
// compared, never read.
bool StillExists(uint32_t id, const PlatformWindow* window) {
    return PlatformWindow::FromId(id) == window;
}

// StillExists, and the window still reports to `handler`: the next unit of one typed text or wheel event
// goes to the handler that heard the first.
bool StillHandled(uint32_t id, const PlatformWindow* window, const SWindowMessageHandler* handler) {
    return StillExists(id, window) && window->getMessageHandler() == handler;
}

} // namespace

// Declared by the window layer, defined here with the one implementation it makes.
SAppWindow* SAppWindow::Create(const U8String& title, const SPoint2F& position, const SSizeF& size, SAppWindow* parent,
                               SWindowStyle* style, SWindowMessageHandler* handler) {
    return new PlatformWindow(title, position, size, parent, style, handler);
}

PlatformWindow::PlatformWindow(const U8String& title, const SPoint2F& position, const SSizeF& size, SAppWindow* parent,
                               const SWindowStyle* style, SWindowMessageHandler* handler)
    : SAppWindow(title, parent, style, handler) {
    ++g_window_counter;
    m_class_name = U8String("window_") + U8String::FromUInt32(g_window_counter);
    if (m_message_handler != nullptr) {
        m_message_handler->onBeginInitialize();
    }
    const float d = dpi();
    // SDL places and sizes a system-framed window by its client area; a virtual frame lies inside.
    const SRectF inset = virtualFrame();
    const SRect outer = WindowProcRules::OuterPixelRect(SVec2(position.x, position.y), size, inset, d);

    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    const bool popup = m_style.type == 1;
    if (!m_style.has_frame() || popup) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (m_style.resizable && !popup) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (m_style.topmost) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    if (!m_style.taskbar) {
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    }
    if (popup) {
        flags |= SDL_WINDOW_POPUP_MENU; // override-redirect: never managed, never focused
    } else if (m_style.type == 2) {
        flags |= SDL_WINDOW_UTILITY;
    }
    const int width = std::max(1, outer.right);
    const int height = std::max(1, outer.bottom);
    if (PlatformApplication::Get() != nullptr && PlatformApplication::Get()->hasVideo()) {
        PlatformX11& x11 = PlatformApplication::Get()->x11();
        // With an alpha visual a compositor lets the margins and the shadow show what lies below; without one
        // the window is cut to its opaque area (updateRegion). Every GL window takes the same visual, so that
        // the renderer's one context draws on all of them.
        const unsigned long alphaVisual = x11.alphaVisual();
        if (alphaVisual != 0) {
            SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(alphaVisual).c_str());
        }
        m_window = SDL_CreateWindow(title.data(), outer.left, outer.top, width, height, flags);
        if (alphaVisual != 0) {
            SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, nullptr);
            if (m_window != nullptr && x11.hasAlphaVisual(m_window)) {
                SDL_SetWindowData(m_window, PlatformX11::AlphaVisualKey, this);
            }
        }
        if (m_window == nullptr) {
            // No OpenGL for this display: a window without it still shows and takes input.
            SConsole::Get()->log(U8String::Format("Window without OpenGL: %s", SDL_GetError()), ELogType::Warning);
            m_window = SDL_CreateWindow(title.data(), outer.left, outer.top, width, height, flags & ~SDL_WINDOW_OPENGL);
        }
    }
    if (m_window == nullptr) {
        SConsole::Get()->log(U8String::Format("Window create failed! error:%s ", SDL_GetError()), ELogType::Error);
    } else {
        SDL_SetWindowData(m_window, WindowDataKey, this);
        m_id = SDL_GetWindowID(m_window);
        SDL_SetWindowHitTest(m_window, HitTestCallback, this);
        // An owned window stays above its owner, as owned windows do elsewhere: a click on the owner must not
        // bury it. (A pop-up is never managed: the manager does not stack it.)
        if (parent != nullptr && !popup && PlatformApplication::Get() != nullptr) {
            PlatformApplication::Get()->x11().setTransientFor(m_window,
                                                              static_cast<SDL_Window*>(parent->getNativeHandle()));
        }
    }
    if (m_message_handler != nullptr) {
        m_message_handler->onCreate();
        const SRectF thickness = getBorderThickness();
        const SSize pixels = getClientPixelSize();
        m_reported_size = pixels;
        const SSizeF units(static_cast<float>(pixels.width) / d - (thickness.left + thickness.right),
                           static_cast<float>(pixels.height) / d - (thickness.top + thickness.bottom));
        m_message_handler->onSizeChanged(units, pixels);
        m_message_handler->onEndInitialize();
    }
    m_created = true;
    applyStyle();
}

PlatformWindow::~PlatformWindow() = default;

PlatformWindow* PlatformWindow::FromId(uint32_t id) {
    if (id == 0) {
        return nullptr;
    }
    SDL_Window* const window = SDL_GetWindowFromID(id);
    return window != nullptr ? static_cast<PlatformWindow*>(SDL_GetWindowData(window, WindowDataKey)) : nullptr;
}

float PlatformWindow::dpi() const {
    PlatformApplication* const app = PlatformApplication::Get();
    return app != nullptr ? app->getDpi() : 1.0f;
}

SRectF PlatformWindow::managerFrame() {
    if (!m_style.has_frame() || m_style.type == 1 || m_window == nullptr) {
        return SRectF(0.0f);
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) {
        return SRectF(0.0f);
    }
    const float d = dpi();
    return SRectF(static_cast<float>(left) / d, static_cast<float>(top) / d, static_cast<float>(right) / d,
                  static_cast<float>(bottom) / d);
}

SRectF PlatformWindow::virtualFrame() {
    if (m_style.native_frame || !m_style.frame || m_message_handler == nullptr) {
        return SRectF(0.0f);
    }
    return m_message_handler->onMeasureVirtualBorderThickness();
}

SRectF PlatformWindow::getBorderThickness() {
    return m_style.native_frame ? managerFrame() : virtualFrame();
}

void PlatformWindow::applySizeLimits() {
    if (m_window == nullptr) {
        return;
    }
    const float d = dpi();
    const SSize minimum = WindowProcRules::MinTrackSize(m_min_size, d);
    const SSize maximum = WindowProcRules::MaxTrackSize(m_min_size, m_max_size, d);
    // SDL knows no "unlimited" side; 16384 pixels is past any screen.
    constexpr int Unlimited = 16384;
    SDL_SetWindowMaximumSize(m_window, maximum.width > 0 ? maximum.width : Unlimited,
                             maximum.height > 0 ? maximum.height : Unlimited);
    SDL_SetWindowMinimumSize(m_window, std::max(1, minimum.width), std::max(1, minimum.height));
}

void PlatformWindow::applyStyle() {
    if (m_window == nullptr) {
        return;
    }
    const bool popup = m_style.type == 1;
    SDL_SetWindowBordered(m_window, m_style.has_frame() && !popup ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(m_window, m_style.resizable && !popup ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(m_window, m_style.topmost ? SDL_TRUE : SDL_FALSE);
    // Constant opacity; without a compositor the window stays opaque.
    SDL_SetWindowOpacity(m_window, static_cast<float>(m_style.alpha) / 255.0f);
    applySizeLimits();
    PlatformApplication* const app = PlatformApplication::Get();
    if (app != nullptr && !popup) {
        // The minimize and maximize boxes the style turns off are not offered by the window manager either.
        app->x11().setAllowedFunctions(m_window, m_style.resizable, m_style.allow_minimize, m_style.allow_maximize,
                                       m_style.allow_close, m_style.has_frame());
    }
    if (app != nullptr) {
        if (!m_style.activatable) {
            app->x11().refuseFocus(m_window);
        }
        app->x11().setDropTarget(m_window, m_style.allow_file_drop);
        if (m_style.mouse_transparent != m_input_transparent) {
            app->x11().setInputTransparent(m_window, m_style.mouse_transparent);
            m_input_transparent = m_style.mouse_transparent;
        }
        if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0) {
            // SDL sets these two only when it creates the window.
            app->x11().setNetWmState(m_window, "_NET_WM_STATE_SKIP_TASKBAR", !m_style.taskbar);
        }
    }
    // No counterpart on X11 without a compositor (documented in the README): blur_behind, shadow and
    // drop_shadow.
    updateRegion();
}

void PlatformWindow::updateRegion() {
    PlatformApplication* const app = PlatformApplication::Get();
    if (m_window == nullptr || app == nullptr) {
        return;
    }
    // The shape covers the window SDL owns; a system frame belongs to the window manager.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    PlatformX11& x11 = app->x11();
    const SRect& opaque = m_opaque_area.rect;
    const bool whole =
        opaque.right <= opaque.left || opaque.bottom <= opaque.top ||
        (opaque == SRect(0, 0, width, height) && m_opaque_area.top_left <= 0.0f && m_opaque_area.top_right <= 0.0f &&
         m_opaque_area.bottom_left <= 0.0f && m_opaque_area.bottom_right <= 0.0f);
    // X shows what a window leaves transparent as black unless a compositor blends the window by its alpha:
    // then the window is cut to the part it paints opaque.
    if (!whole && !blendsWithDesktop()) {
        x11.setSpanShape(m_window, WindowProcRules::OpaqueAreaSpans(m_opaque_area));
        return;
    }
    x11.setRowShape(m_window, width + 1, WindowProcRules::RoundedRegionInsets(width, height, m_style.corner_size));
}

bool PlatformWindow::blendsWithDesktop() {
    PlatformApplication* const app = PlatformApplication::Get();
    if (m_window == nullptr || app == nullptr || !app->x11().isOpen()) {
        return true;
    }
    // Asked of the server once, then again only when a compositor comes or goes: the tree asks every frame.
    if (m_blends < 0) {
        m_blends = SDL_GetWindowData(m_window, PlatformX11::AlphaVisualKey) != nullptr && app->x11().compositorRunning()
                       ? 1
                       : 0;
    }
    return m_blends == 1;
}

void PlatformWindow::setOpaqueArea(const SOpaqueArea& area) {
    if (area == m_opaque_area) {
        return;
    }
    m_opaque_area = area;
    updateRegion();
}

void PlatformWindow::CompositorChanged() {
    PlatformApplication* const app = PlatformApplication::Get();
    if (app == nullptr) {
        return;
    }
    for (SAppWindow* window : app->getWindows()) {
        if (auto* platform = dynamic_cast<PlatformWindow*>(window)) {
            platform->m_blends = -1;
            platform->updateRegion();
        }
    }
}

void PlatformWindow::updateStyle() {
    // The active state is unchanged by a style change, so the handler hears nothing.
    applyStyle();
}

bool PlatformWindow::destroy() {
    if (m_message_handler != nullptr) {
        m_message_handler->onDestroy();
    }
    if (m_window != nullptr) {
        SDL_SetWindowData(m_window, WindowDataKey, nullptr);
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    delete this;
    return true;
}

void PlatformWindow::show(int mode) {
    if (m_window == nullptr) {
        return;
    }
    const bool wasVisible = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0;
    const bool activate = mode != NoActivate && m_style.activatable;
    PlatformApplication* const app = PlatformApplication::Get();
    if (!activate && app != nullptr) {
        app->x11().setUserTimeZero(m_window);
    }
    // A window first shown maximized is maximized before the mapping: the manager maps it at its maximized
    // size at once (the size it was made at stays the one a restore returns to). X keeps nothing drawn into
    // a window before its mapping, so its first frame is drawn after it, once, at the size the manager gave:
    // not at the size asked for, lost, and then twice more as the maximizing comes in.
    const bool maximizeFirst = !wasVisible && mode == Maximized;
    if (maximizeFirst) {
        SDL_MaximizeWindow(m_window);
    } else if (!wasVisible && m_message_handler != nullptr) {
        m_message_handler->onShow();
    }
    const uint32_t id = m_id;
    SDL_ShowWindow(m_window);
    if (maximizeFirst) {
        // SDL has waited for the map; the manager's size came before it and is still in the queue.
        SDL_PumpEvents();
        syncSizeState();
        if (!StillExists(id, this)) {
            return;
        }
        if (m_message_handler != nullptr) {
            m_message_handler->onShow();
            if (!StillExists(id, this)) {
                return;
            }
        }
    }
    if (!wasVisible && app != nullptr && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0) {
        app->x11().setNetWmState(m_window, "_NET_WM_STATE_SKIP_TASKBAR", !m_style.taskbar);
        if (m_input_transparent) {
            // Window managers (openbox) copy the input region onto their frame only when told of a change
            // after they took the window in; the region set before the mapping goes unnoticed.
            app->x11().setInputTransparent(m_window, true);
        }
    }
    switch (mode) {
    case Maximized:
        SDL_MaximizeWindow(m_window);
        break;
    case Minimized:
        SDL_MinimizeWindow(m_window);
        break;
    case NoActivate:
        break;
    default:
        if ((SDL_GetWindowFlags(m_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) {
            SDL_RestoreWindow(m_window);
        }
        break;
    }
    // A window shown maximized hears of it here: SDL sends no event for a state it set itself.
    syncSizeState();
    if (activate) {
        SDL_RaiseWindow(m_window);
    }
}

void PlatformWindow::hide() {
    if (m_window == nullptr || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) == 0) {
        return;
    }
    if (m_message_handler != nullptr) {
        m_message_handler->onHide();
    }
    SDL_HideWindow(m_window);
}

void PlatformWindow::close() {
    if (!m_style.allow_close) {
        return;
    }
    if (m_message_handler == nullptr || m_message_handler->onClose()) {
        destroy();
    }
}

void PlatformWindow::postClose() {
    if (m_window == nullptr) {
        close();
        return;
    }
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(m_window);
    SDL_PushEvent(&event);
}

void PlatformWindow::setTitle(const U16String& title) {
    if (m_window != nullptr) {
        SDL_SetWindowTitle(m_window, ToU8(title).data());
    }
}

U16String PlatformWindow::getTitle() {
    return m_window != nullptr ? ToU16(SDL_GetWindowTitle(m_window)) : U16String();
}

void PlatformWindow::setPosition(const SPoint2F& position, bool client) {
    if (m_window == nullptr) {
        return;
    }
    const SRectF thickness = client ? getBorderThickness() : SRectF(0.0f);
    const SRectF frame = managerFrame();
    const float d = dpi();
    // The outer corner, then SDL's corner (the client corner of a system-framed window).
    const float x = position.x - thickness.left + frame.left;
    const float y = position.y - thickness.top + frame.top;
    SDL_SetWindowPosition(m_window, Rounded(x * d), Rounded(y * d));
}

void PlatformWindow::setSize(const SSizeF& size, bool client) {
    if (m_window == nullptr) {
        return;
    }
    const SRectF thickness = client ? getBorderThickness() : SRectF(0.0f);
    const SRectF frame = managerFrame();
    const float d = dpi();
    const float width = size.width + thickness.left + thickness.right - frame.left - frame.right;
    const float height = size.height + thickness.top + thickness.bottom - frame.top - frame.bottom;
    const SSize clamped =
        WindowProcRules::ClampSize(SSize(Rounded(width * d), Rounded(height * d)), m_min_size, m_max_size, d);
    applySizeLimits();
    SDL_SetWindowSize(m_window, std::max(1, clamped.width), std::max(1, clamped.height));
}

SPoint2F PlatformWindow::getPosition(bool client) {
    if (m_window == nullptr) {
        return SPoint2F(0.0f);
    }
    int x = 0, y = 0;
    PlatformApplication* const app = PlatformApplication::Get();
    if (app == nullptr || !app->x11().queryRootPosition(m_window, &x, &y)) {
        SDL_GetWindowPosition(m_window, &x, &y);
    }
    const float d = dpi();
    const SRectF frame = managerFrame();
    const SRectF thickness = client ? getBorderThickness() : SRectF(0.0f);
    return SPoint2F(static_cast<float>(x) / d - frame.left + thickness.left,
                    static_cast<float>(y) / d - frame.top + thickness.top);
}

SSizeF PlatformWindow::getSize(bool client) {
    if (m_window == nullptr) {
        return SSizeF(0.0f, 0.0f);
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    const float d = dpi();
    const SRectF frame = managerFrame();
    const SRectF thickness = client ? getBorderThickness() : SRectF(0.0f);
    return SSizeF(static_cast<float>(w) / d + frame.left + frame.right - thickness.left - thickness.right,
                  static_cast<float>(h) / d + frame.top + frame.bottom - thickness.top - thickness.bottom);
}

SSize PlatformWindow::getClientPixelSize() {
    int w = 0, h = 0;
    if (m_window != nullptr) {
        SDL_GetWindowSize(m_window, &w, &h);
    }
    return SSize(w, h);
}

void PlatformWindow::maximize() {
    if (m_window != nullptr) {
        SDL_MaximizeWindow(m_window);
        syncSizeState();
    }
}

void PlatformWindow::minimize() {
    if (m_window != nullptr) {
        SDL_MinimizeWindow(m_window);
        syncSizeState();
    }
}

void PlatformWindow::restore() {
    if (m_window != nullptr) {
        SDL_RestoreWindow(m_window);
        syncSizeState();
    }
}

void PlatformWindow::activate() {
    if (m_window != nullptr && m_style.activatable) {
        SDL_RaiseWindow(m_window);
    }
}

void PlatformWindow::showWithoutActivation() {
    show(NoActivate);
}

bool PlatformWindow::isMinimized() {
    return m_window != nullptr && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool PlatformWindow::isMaximized() {
    return m_window != nullptr && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0;
}

void PlatformWindow::setCursor(int kind) {
    PlatformApplication* const app = PlatformApplication::Get();
    if (kind < 0 || kind > 8 || app == nullptr) {
        return;
    }
    m_cursor_kind = kind;
    // The pointer has one cursor: a window it is not over (one it just left) keeps its choice until it comes
    // back, and over a resize edge the edge's cursor stays until the pointer leaves it.
    if (m_edge_cursor >= 0 || SDL_GetMouseFocus() != m_window) {
        return;
    }
    if (SDL_Cursor* cursor = app->cursor(kind)) {
        SDL_SetCursor(cursor);
    }
}

void PlatformWindow::showEdgeCursor(int edge) {
    if (edge == m_edge_cursor) {
        return;
    }
    m_edge_cursor = edge;
    PlatformApplication* const app = PlatformApplication::Get();
    if (SDL_Cursor* cursor = app != nullptr ? app->cursor(edge >= 0 ? edge : m_cursor_kind) : nullptr) {
        SDL_SetCursor(cursor);
    }
}

SRect PlatformWindow::getPixelOverflowRect() {
    if (m_window == nullptr) {
        return SRect(0);
    }
    const int display = std::max(0, SDL_GetWindowDisplayIndex(m_window));
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        return SRect(0);
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    int top = 0, left = 0;
    if (m_style.has_frame()) {
        SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr);
    }
    // A window inside its monitor reaches past nothing: a position not yet updated after the manager
    // maximised the window must not turn into a negative overflow.
    const int dx = std::max(0, bounds.x - (x - left));
    const int dy = std::max(0, bounds.y - (y - top));
    return SRect(dx, dy, dx, dy);
}

void PlatformWindow::setImeCaretPos(const SPoint2& position) {
    if (m_window == nullptr) {
        return;
    }
    m_ime_caret_pos = position;
    SDL_Rect rect{position.x, position.y, 1, 1};
    SDL_SetTextInputRect(&rect);
}

SRectF PlatformWindow::getBelongMonitorRect() {
    if (m_window == nullptr) {
        return SRectF(0.0f);
    }
    const int display = std::max(0, SDL_GetWindowDisplayIndex(m_window));
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        return SRectF(0.0f);
    }
    const float d = dpi();
    return SRectF(static_cast<float>(bounds.x) / d, static_cast<float>(bounds.y) / d,
                  static_cast<float>(bounds.x + bounds.w) / d, static_cast<float>(bounds.y + bounds.h) / d);
}

std::optional<SAppWindow::HitArea> PlatformWindow::PanelBorderHitTest(const SOpaqueArea& panel,
                                                                      const SWindowStyle& style, HitArea marked,
                                                                      bool maximized, float x, float y) {
    const int32_t value = static_cast<int32_t>(marked);
    const SRect& r = panel.rect;
    if (!style.resizable || style.type == 1 || style.has_frame() || maximized || (value >= 0 && value <= 7) ||
        r.right <= r.left || r.bottom <= r.top) {
        return std::nullopt;
    }
    const float left = static_cast<float>(r.left);
    const float top = static_cast<float>(r.top);
    const float right = static_cast<float>(r.right);
    const float bottom = static_cast<float>(r.bottom);
    // Along the top only half as deep: the caption below it moves the window.
    const float b = WindowProcRules::ResizeBorder;
    const float t = WindowProcRules::ResizeBorder / 2.0f;
    // Corners compare strictly, edges inclusively, as the window's own border rule does.
    if (x < left + b && y < top + t) {
        return HitArea::TopLeft;
    }
    if (x > right - b && y < top + t) {
        return HitArea::TopRight;
    }
    if (x < left + b && y > bottom - b) {
        return HitArea::BottomLeft;
    }
    if (x > right - b && y > bottom - b) {
        return HitArea::BottomRight;
    }
    if (x <= left + b) {
        return HitArea::Left;
    }
    if (x >= right - b) {
        return HitArea::Right;
    }
    if (y <= top + t) {
        return HitArea::Top;
    }
    if (y >= bottom - b) {
        return HitArea::Bottom;
    }
    return std::nullopt;
}

std::optional<SAppWindow::HitArea> PlatformWindow::hitTest(int x, int y) {
    int w = 0, h = 0;
    if (m_window != nullptr) {
        SDL_GetWindowSize(m_window, &w, &h);
    }
    // The GUI's own resize edges lie mostly in the margin around its panel, which takes no pointer where no
    // compositor runs (the window is cut to the panel): the border is measured from the panel instead.
    if (const auto edge = PanelBorderHitTest(m_opaque_area, m_style, m_hit_area, isMaximized(), static_cast<float>(x),
                                             static_cast<float>(y))) {
        return edge;
    }
    return WindowProcRules::HitTest(m_hit_area, m_style, static_cast<float>(x), static_cast<float>(y),
                                    SRectF(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)));
}

void PlatformWindow::applySizeEvent(WindowProcRules::SizeEvent event) {
    using E = WindowProcRules::SizeEvent;
    const WindowProcRules::SizeState& state = m_size_state;
    // The same state twice (SDL's event after the state was already taken from its flags) says nothing.
    if ((event == E::Maximized && state.maximized && !state.minimized) || (event == E::Minimized && state.minimized) ||
        (event == E::Restored && !state.maximized && !state.minimized)) {
        return;
    }
    const WindowProcRules::SizeCalls calls = WindowProcRules::ApplySizeEvent(m_size_state, event);
    const uint32_t id = m_id;
    if (m_message_handler != nullptr) {
        if (calls.maximize) {
            m_message_handler->onMaximize(*calls.maximize);
            if (!StillExists(id, this)) {
                return;
            }
        }
        if (calls.minimize && m_message_handler != nullptr) {
            m_message_handler->onMinimize(*calls.minimize);
            if (!StillExists(id, this)) {
                return;
            }
        }
    }
    reportSize(getClientPixelSize());
}

void PlatformWindow::syncSizeState() {
    if (m_window == nullptr) {
        return;
    }
    // SDL marks a window maximized as soon as it asks for it, and then sends no event of its own.
    using E = WindowProcRules::SizeEvent;
    const uint32_t flags = SDL_GetWindowFlags(m_window);
    if ((flags & SDL_WINDOW_MINIMIZED) != 0) {
        applySizeEvent(E::Minimized);
    } else if ((flags & SDL_WINDOW_MAXIMIZED) != 0) {
        applySizeEvent(E::Maximized);
    } else {
        applySizeEvent(E::Restored);
    }
}

void PlatformWindow::reportSize(const SSize& pixels) {
    m_reported_size = pixels;
    updateRegion();
    if (m_message_handler == nullptr) {
        return;
    }
    const float d = dpi();
    m_message_handler->onSizeChanged(
        SSizeF(static_cast<float>(pixels.width) / d, static_cast<float>(pixels.height) / d), pixels);
}

void PlatformWindow::mouseMoved(const SVec2& position, bool nonClient) {
    SWindowMessageHandler* const handler = m_message_handler;
    const uint32_t id = m_id;
    // Between the client area and the frame's hit areas (a caption, a resize edge) the pointer enters the one
    // before it leaves the other: it never was out of the window.
    if (nonClient) {
        if (!m_nc_mouse_inside) {
            m_nc_mouse_inside = true;
            handler->onNcMouseEnter(position);
            if (!StillExists(id, this)) {
                return;
            }
        }
        if (m_mouse_inside) {
            m_mouse_inside = false;
            handler->onMouseLeave();
            if (!StillExists(id, this)) {
                return;
            }
        }
        handler->onNcMouseMove(position);
        return;
    }
    if (!m_mouse_inside) {
        m_mouse_inside = true;
        handler->onMouseEnter(position);
        if (!StillExists(id, this)) {
            return;
        }
    }
    if (m_nc_mouse_inside) {
        m_nc_mouse_inside = false;
        handler->onNcMouseLeave();
        if (!StillExists(id, this)) {
            return;
        }
    }
    handler->onMouseMove(position);
}

void PlatformWindow::handleWindowEvent(const SDL_Event& event) {
    SWindowMessageHandler* const handler = m_message_handler;
    const uint32_t id = m_id;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        const float d = dpi();
        const SSize proposed(event.window.data1, event.window.data2);
        const SSize clamped = WindowProcRules::ClampSize(proposed, m_min_size, m_max_size, d);
        if (clamped.width != proposed.width || clamped.height != proposed.height) {
            // Outside the limits: the window is put back within them and that size is reported.
            applySizeLimits();
            SDL_SetWindowSize(m_window, std::max(1, clamped.width), std::max(1, clamped.height));
        }
        // The window system may echo a size already reported (after a clamp); say it once.
        if (clamped.width != m_reported_size.width || clamped.height != m_reported_size.height) {
            reportSize(clamped);
        }
        break;
    }
    case SDL_WINDOWEVENT_MAXIMIZED:
        applySizeEvent(WindowProcRules::SizeEvent::Maximized);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        applySizeEvent(WindowProcRules::SizeEvent::Minimized);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        applySizeEvent(WindowProcRules::SizeEvent::Restored);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!m_active) {
            m_active = true;
            handler->onFocus();
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (m_active) {
            m_active = false;
            m_mouse_inside = false;
            handler->onLostFocus();
        }
        break;
    case SDL_WINDOWEVENT_ENTER:
        m_edge_cursor = -1; // the next move tells whether the pointer came in over an edge
        if (PlatformApplication* app = PlatformApplication::Get()) {
            if (SDL_Cursor* cursor = app->cursor(m_cursor_kind)) {
                SDL_SetCursor(cursor);
            }
        }
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (m_mouse_inside) {
            m_mouse_inside = false;
            handler->onMouseLeave();
            if (!StillExists(id, this)) {
                return;
            }
        }
        if (m_nc_mouse_inside) {
            m_nc_mouse_inside = false;
            handler->onNcMouseLeave();
        }
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // X keeps no copy of a window's pixels: uncovered parts are black until drawn again.
        handler->onExpose();
        break;
    case SDL_WINDOWEVENT_HIT_TEST: {
        // A press on a caption or resize edge, which the window manager now carries out.
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        const float d = dpi();
        handler->onNcMouseDown(EMouseButton::Left, SVec2(static_cast<float>(x) / d, static_cast<float>(y) / d));
        break;
    }
    default:
        break;
    }
}

void PlatformWindow::handleEvent(const SDL_Event& event) {
    SWindowMessageHandler* const handler = m_message_handler;
    const uint32_t id = m_id;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        close(); // may delete this
        return;
    }
    if (handler == nullptr) {
        return;
    }
    const float d = dpi();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        handleWindowEvent(event);
        break;
    case SDL_MOUSEMOTION: {
        const auto area = hitTest(event.motion.x, event.motion.y);
        // The resize border the window answers for itself (a panel's margin and outer pixels) has no widget
        // under it to show the resize cursor.
        showEdgeCursor(EdgeCursor(area));
        mouseMoved(WindowProcRules::ToUnits(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), d),
                   area.has_value() && *area != HitArea::Client);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        EMouseButton button;
        bool* flag = nullptr;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            button = EMouseButton::Left, flag = &m_left_down;
            break;
        case SDL_BUTTON_RIGHT:
            button = EMouseButton::Right, flag = &m_right_down;
            break;
        case SDL_BUTTON_MIDDLE:
            button = EMouseButton::Middle, flag = &m_middle_down;
            break;
        default:
            return; // side buttons have no window message
        }
        const SVec2 position =
            WindowProcRules::ToUnits(static_cast<float>(event.button.x), static_cast<float>(event.button.y), d);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // Moves and the release keep coming while the button is held outside the window. SDL captures
            // for the window with the keyboard focus: a window without it (a pop-up, which is never
            // activated) keeps the X server's own grab of the pressed window instead.
            if (SDL_GetKeyboardFocus() == m_window) {
                SDL_CaptureMouse(SDL_TRUE);
            }
            *flag = true;
            handler->onMouseDown(button, position);
        } else {
            *flag = false;
            if (!m_left_down && !m_middle_down && !m_right_down) {
                SDL_CaptureMouse(SDL_FALSE);
            }
            handler->onMouseUp(button, position);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        float amount = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            amount = -amount;
        }
        const int steps = m_wheel.add(amount);
        const SVec2 position =
            WindowProcRules::ToUnits(static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY), d);
        // Each step may close the window: the next goes only to a window that still exists.
        for (int i = 0; i < std::abs(steps) && StillHandled(id, this, handler); ++i) {
            handler->onMouseWheel(steps > 0 ? 1.0f : -1.0f, position);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SKey key = PlatformKeyTable::FromScancode(event.key.keysym.scancode);
        if (key.getCode() == 0) {
            break;
        }
        // An auto-repeated key arrives as another key-down, as on Windows.
        if (event.type == SDL_KEYDOWN) {
            handler->onKeyDown(InputTranslation::MessageKey(key));
            // SDL types no text for Enter; the toolkit expects the carriage return that follows the key. The
            // key may have closed the window: only a window that still exists hears it.
            if (key == SKey::Enter && StillHandled(id, this, handler)) {
                handler->onKeyChar(u'\r', false);
            }
        } else {
            handler->onKeyUp(InputTranslation::MessageKey(key));
        }
        break;
    }
    case SDL_TEXTINPUT: {
        char16_t units[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        const size_t count = InputTranslation::Utf8ToUtf16(event.text.text, SDL_strlen(event.text.text), units,
                                                           SDL_TEXTINPUTEVENT_TEXT_SIZE);
        // Each unit may close the window: the next goes only to a window that still exists.
        for (size_t i = 0; i < count && StillHandled(id, this, handler); ++i) {
            handler->onKeyChar(units[i], false);
        }
        break;
    }
    case SDL_DROPBEGIN:
        m_drops.clear();
        break;
    case SDL_DROPFILE:
        if (m_style.allow_file_drop && event.drop.file != nullptr) {
            // The whole path, however long.
            SWindowMessageHandler::DrapFile file;
            file.path = U8String(event.drop.file);
            struct stat info {};
            file.is_directory = stat(event.drop.file, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
            m_drops.append(file);
        }
        break;
    case SDL_DROPCOMPLETE:
        if (m_style.allow_file_drop) {
            const SArray<SWindowMessageHandler::DrapFile> files = m_drops;
            m_drops.clear();
            handler->onDropFiles(files);
        }
        break;
    default:
        break;
    }
}

} // namespace Orv
