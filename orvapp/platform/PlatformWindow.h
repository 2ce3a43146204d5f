#pragma once

#include "orvapp/input/InputTranslation.h"
#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SWindowMessageHandler.h"
#include "orvapp/window/WindowProcRules.h"
#include "orvcore/container/SArray.h"

#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace Orv {

// A native window on SDL2: one SDL window (made with SDL_WINDOW_OPENGL, so that the renderer can put a GL
// context on it), framed by the window manager when the style asks for a system frame, else borderless
// with its hit areas answered through SDL's hit test. Turns SDL's events for it into handler calls.
class PlatformWindow : public SAppWindow {
public:
    PlatformWindow(const U8String& title, const SPoint2F& position, const SSizeF& size, SAppWindow* parent,
                   const SWindowStyle* style, SWindowMessageHandler* handler);

    // The live window with SDL window id `id`, or null.
    static PlatformWindow* FromId(uint32_t id);
    // One SDL event addressed to this window. May destroy the window (a close request).
    void handleEvent(const SDL_Event& event);

    // "window_" and the window's number (counted from 1 over the process, never reused).
    const U8String& getClassName() const { return m_class_name; }
    int getCursorKind() const { return m_cursor_kind; }
    // Where the last setImeCaretPos put the input method's window (window pixels).
    SPoint2 getImeCaretPos() const { return m_ime_caret_pos; }

    bool destroy() override;
    void show(int mode) override;
    void hide() override;
    void close() override;
    void postClose() override;
    void setTitle(const U16String& title) override;
    U16String getTitle() override;
    void setPosition(const SPoint2F& position, bool client) override;
    void setSize(const SSizeF& size, bool client) override;
    SPoint2F getPosition(bool client) override;
    SSizeF getSize(bool client) override;
    SSize getClientPixelSize() override;
    SRectF getBorderThickness() override;
    void maximize() override;
    void minimize() override;
    void restore() override;
    void activate() override;
    void showWithoutActivation() override;
    bool isMinimized() override;
    bool isMaximized() override;
    bool isActive() override { return m_active; }
    bool isMouseInside() override { return m_mouse_inside; }
    void* getNativeHandle() override { return m_window; }
    void updateStyle() override;
    void setCursor(int kind) override;
    SRect getPixelOverflowRect() override;
    void setImeCaretPos(const SPoint2& position) override;
    SRectF getBelongMonitorRect() override;
    void setOpaqueArea(const SOpaqueArea& area) override;
    // Without X (offscreen, dummy) there is no screen to show black on: as blended.
    bool blendsWithDesktop() override;

    // A compositor came or went: every window takes the shape that suits (see updateRegion).
    static void CompositorChanged();

    // The hit area SDL's hit test is answered with at client pixel (x, y); no value for "normal".
    std::optional<HitArea> hitTest(int x, int y);
    // The resize edge or corner at client pixel (x, y) of a frameless resizable window drawn as the panel
    // `panel` inside a see-through margin: the margin and the panel's outer 8 pixels (4 along the top, over
    // the caption) resize it, whatever the GUI marked there (only an edge it marked itself is kept). No value
    // where this rule does not decide: other windows, a maximized one, no panel, or a point further inside.
    static std::optional<HitArea> PanelBorderHitTest(const SOpaqueArea& panel, const SWindowStyle& style,
                                                     HitArea marked, bool maximized, float x, float y);

protected:
    ~PlatformWindow() override;

    void onSizeLimitsChanged() override { applySizeLimits(); }

private:
    float dpi() const;
    // The window manager's frame around the SDL window, in units (system-framed windows only).
    SRectF managerFrame();
    // The part of the frame the GUI draws inside the SDL window, in units (virtual frames only).
    SRectF virtualFrame();
    void applyStyle();
    void applySizeLimits();
    void updateRegion();
    void handleWindowEvent(const SDL_Event& event);
    void mouseMoved(const SVec2& position, bool nonClient);
    // Shows the cursor of resize edge `edge` (a cursor kind), or the widgets' cursor again for -1.
    void showEdgeCursor(int edge);
    void reportSize(const SSize& pixels);
    void applySizeEvent(WindowProcRules::SizeEvent event);
    void syncSizeState();

    SDL_Window* m_window = nullptr;
    uint32_t m_id = 0;
    U8String m_class_name;
    int m_cursor_kind = 0;  // what the widgets asked for
    int m_edge_cursor = -1; // the resize edge's cursor shown over it, or -1
    SPoint2 m_ime_caret_pos;
    bool m_created = false;
    bool m_left_down = false;
    bool m_middle_down = false;
    bool m_right_down = false;
    bool m_mouse_inside = false;
    bool m_nc_mouse_inside = false;
    bool m_active = false;
    bool m_input_transparent = false; // the X input region was emptied (click-through)
    WindowProcRules::SizeState m_size_state;
    SSize m_reported_size; // pixels, as last told to the handler
    InputTranslation::WheelAccumulator m_wheel;
    SArray<SWindowMessageHandler::DrapFile> m_drops; // files of the drop in progress
    SOpaqueArea m_opaque_area;                       // empty: the whole window
    int m_blends = -1; // blendsWithDesktop(): 1 or 0 once asked, -1 until then and after a compositor change
};

} // namespace Orv
