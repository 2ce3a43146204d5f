#pragma once

#include "orvapp/window/SWindowStyle.h"
#include "orvcore/geometry/SPoint2.h"
#include "orvcore/geometry/SPoint2F.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/geometry/SSizeF.h"
#include "orvcore/reflect/SHeapObject.h"
#include "orvcore/string/U16String.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {

class SRenderTarget;
class SWindowMessageHandler;

// Where a window paints opaque: a rectangle in client pixels with rounded corners (radii in pixels). What
// lies outside it (a shadow margin, the round of the corners) is meant to be see-through.
struct SOpaqueArea {
    SRect rect;
    float top_left = 0.0f;
    float top_right = 0.0f;
    float bottom_left = 0.0f;
    float bottom_right = 0.0f;

    bool operator==(const SOpaqueArea& o) const {
        return rect == o.rect && top_left == o.top_left && top_right == o.top_right && bottom_left == o.bottom_left &&
               bottom_right == o.bottom_right;
    }
};

// A top-level native window. Positions, sizes and borders are device-independent units (pixels = units
// x SApplication::getDpi) unless an operation says pixels. Made by Create only; it lives until its system
// window is destroyed (destroy, or a close request the handler accepts), then deletes itself after
// telling the handler onDestroy. User-interface thread only.
class SAppWindow : public SHeapObject {
public:
    // What the part of the client area under the mouse means to the window manager.
    enum class HitArea : int32_t {
        TopLeft = 0,
        TopRight = 1,
        BottomLeft = 2,
        BottomRight = 3,
        Left = 4,
        Top = 5,
        Right = 6,
        Bottom = 7,
        Caption = 8,
        Client = 9,
        Auto = 10, // the window decides (8-pixel resize border for frameless resizable windows)
    };

    // Show modes.
    enum ShowMode : int { Normal = 0, NoActivate = 1, Maximized = 2, Minimized = 3 };

    // The window with its client area's top-left corner at `position` (screen) and client size `size`;
    // a null style means the defaults, a null parent no owner. Returns the window also when the system
    // refused to make it (logged; its operations then do nothing). Defined by the platform layer, which
    // makes the one implementation.
    static SAppWindow* Create(const U8String& title, const SPoint2F& position, const SSizeF& size, SAppWindow* parent,
                              SWindowStyle* style, SWindowMessageHandler* handler);

    SWindowMessageHandler* getMessageHandler() const { return m_message_handler; }
    // Does not change the new handler's getAppWindow.
    void setMessageHandler(SWindowMessageHandler* handler) { m_message_handler = handler; }
    SWindowStyle* getStyle() { return &m_style; }
    // Copies the record; updateStyle applies it.
    void setStyle(const SWindowStyle& style) { m_style = style; }
    void* getUserData() const { return m_user_data; }
    void setUserData(void* data) { m_user_data = data; }
    SRenderTarget* getOffscreenRenderTarget() const { return m_offscreen_render_target; }
    HitArea getHitArea() const { return m_hit_area; }
    void setHitArea(HitArea area) { m_hit_area = area; }
    // Client-size limits in units; a 0 side of the maximum is unlimited. A shown window passes a change on
    // at once, since X window managers read the limits as hints before any size change (and only a change:
    // passing them on moves and raises the window).
    void setMinSize(const SSizeF& size) {
        if (!(size == m_min_size)) {
            m_min_size = size;
            onSizeLimitsChanged();
        }
    }
    void setMaxSize(const SSizeF& size) {
        if (!(size == m_max_size)) {
            m_max_size = size;
            onSizeLimitsChanged();
        }
    }
    const SSizeF& getMinSizeLimit() const { return m_min_size; }
    const SSizeF& getMaxSizeLimit() const { return m_max_size; }
    const U8String& getCreateTitle() const { return m_title; }
    SAppWindow* getParent() const { return m_parent; }

    bool destroy() override = 0;
    virtual void show(int mode) = 0;
    virtual void hide() = 0;
    // A close request: ignored when the style forbids closing, else destroys the window when onClose agrees.
    virtual void close() = 0;
    // The same request queued as the system's close command, so that it is handled after the event that asked.
    virtual void postClose() { close(); }
    virtual void setTitle(const U16String& title) = 0;
    virtual U16String getTitle() = 0;
    // client: true places the client area's corner, false the outer corner.
    virtual void setPosition(const SPoint2F& position, bool client) = 0;
    virtual void setSize(const SSizeF& size, bool client) = 0;
    virtual SPoint2F getPosition(bool client) = 0;
    virtual SSizeF getSize(bool client) = 0;
    virtual SSizeF getMixSize() { return SSizeF(0.0f, 0.0f); }   // a constant, whatever setMinSize stored
    virtual SSizeF getMaxSize() { return SSizeF(-1.0f, -1.0f); } // a constant, whatever setMaxSize stored
    virtual SSize getClientPixelSize() = 0;
    virtual SRectF getBorderThickness() = 0; // left, top, right, bottom in units
    virtual void maximize() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    virtual void activate() = 0;
    virtual void showWithoutActivation() = 0;
    virtual bool isMinimized() = 0;
    virtual bool isMaximized() = 0;
    virtual bool isActive() = 0;
    virtual bool isMouseInside() = 0;
    // The platform window (an SDL_Window* here) for the renderer's context; null when creation failed.
    virtual void* getNativeHandle() = 0;
    virtual void updateStyle() = 0;
    // 0 arrow, 1 I-beam, 2 size N-S, 3 size W-E, 4 size NW-SE, 5 size NE-SW, 6 size all, 7 hand, 8 cross;
    // other values change nothing.
    virtual void setCursor(int kind) = 0;
    // How far the window reaches past its monitor's top-left edge, in pixels.
    virtual SRect getPixelOverflowRect() { return SRect(0); }
    // Where the input method's candidate window goes, in client pixels.
    virtual void setImeCaretPos(const SPoint2& position) { (void)position; }
    // The monitor the window is on, in units.
    virtual SRectF getBelongMonitorRect() { return SRectF(0.0f); }
    // The part the window paints opaque; an empty rectangle means the whole window. Where the window system
    // cannot show the rest see-through, the window is cut to this shape.
    virtual void setOpaqueArea(const SOpaqueArea& area) { (void)area; }
    // Whether the window system shows the window blended by its alpha over what lies below (a compositor
    // runs and the window has an alpha channel). Without that, what the window leaves see-through or half
    // transparent shows as black.
    virtual bool blendsWithDesktop() { return true; }

protected:
    SAppWindow(const U8String& title, SAppWindow* parent, const SWindowStyle* style, SWindowMessageHandler* handler);
    ~SAppWindow() override;

    // After setMinSize or setMaxSize: the native window takes the new limits.
    virtual void onSizeLimitsChanged() {}

    SSizeF m_min_size = SSizeF(150.0f, 35.0f);
    SSizeF m_max_size = SSizeF(0.0f, 0.0f);
    HitArea m_hit_area = HitArea::Auto;
    U8String m_title;
    SAppWindow* m_parent = nullptr;
    SWindowStyle m_style;
    void* m_user_data = nullptr;
    SRenderTarget* m_offscreen_render_target = nullptr;
    SWindowMessageHandler* m_message_handler = nullptr; // not owned
};

} // namespace Orv
