#pragma once

#include "orvapp/window/SWindowMessageHandler.h"
#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/style/EInvalidFlag.h"

#include <cstdint>
#include <map>
#include <string>

namespace Orv {

class SAppWindow;
class SGraphics;
class SRenderTarget;
class SWidget;
struct SPointerEvent;

// Joins one shown window's widget tree to its native window, whose message handler it is. It keeps the
// window's dirty bits and turns them into work once per frame (widget list, layout, front-widget search,
// paint), ticks every widget, finds the control under the pointer and sends it and its control ancestors
// the pointer notifications, routes keys to the focus chain and forwards window-level events to the window
// widget at the root of the tree. Every message that reaches widgets is a dispatch
// (SApplication::DispatchScope): widgets a handler destroys, the window and this context among them, are
// deleted only after the message has been handled.
//
// The window is the root widget of the tree (a window widget, or any widget that answers the window hooks
// of SWidget and returns this context from getOwnContext). The context owns its graphics, its main render
// target and its named render targets; it refers to widgets without owning them.
// Units: m_pointer and every position the native window reports are device-independent units (pixels
// divided by the DPI factor, the root window's layout units). GUI thread only.
class SGuiContext : public SWindowMessageHandler {
public:
    struct WindgetInfo {
        SWidget* widget = nullptr;
    };

    explicit SGuiContext(SWidget* window);
    SGuiContext(const SGuiContext&) = delete;
    SGuiContext& operator=(const SGuiContext&) = delete;
    // Clears the application's monopoly window when it is this window; destroys the graphics and the
    // render targets. The widgets are not touched.
    ~SGuiContext() override;

    SWidget* getWindow() const { return m_window; }
    // The native window while it exists (null before it is made and once it reported its end).
    SAppWindow* getNativeWindow() const { return nativeWindow(); }
    EInvalidFlag getDirty() const { return m_dirty; }
    // Work for the next frame, which the application is asked for. A Paint flag given here repaints the whole
    // window (a widget's invalidate damages only where the widget draws).
    void markDirty(EInvalidFlag flags);

    // The damage region: the parts of the window (pixel rectangles of the main target, at most
    // MaxDamageRects, merged beyond) the next frame redraws. Before it draws, a frame adds where drawn widgets
    // appeared, vanished, moved or changed colour; it draws only the widgets that meet the region, each
    // rectangle under a scissor, and presents only the region where the platform can. Whatever cannot be
    // bounded (the first frame, a resize, an expose, a change of drawing order, a widget that reads what lies
    // behind it) repaints the whole window.
    static constexpr int MaxDamageRects = 8;
    void damageAll();
    void damagePixels(const SRectF& pixels);
    bool isDamagedAll() const { return m_damage_all; }
    const SArray<SRect>& getDamage() const { return m_damage; }
    // The region the last frame redrew: empty when it redrew the whole window (or drew nothing).
    const SArray<SRect>& getLastPaintRegion() const { return m_last_paint_region; }
    // The rectangles the last partial frame drew in passes of their own: the region, a rectangle that held much
    // of a rounded widget's inside cut into that inside and the parts around it (see SWidget::getMaskFreeInterior).
    const SArray<SRect>& getLastPasses() const { return m_last_passes; }
    // While a pass draws: whether the part it redraws lies inside `rect` (pixels); false in a whole-window pass
    // and for an empty rectangle.
    bool passLiesIn(const SRect& rect) const;
    // While a frame paints: whether it repaints all of `rect` (pixels) over its passes; always in a whole-window
    // frame, never outside a frame.
    bool frameRepaints(const SRect& rect) const;
    // Frames that drew something, and those among them that redrew only a region.
    uint64_t getPaintedFrames() const { return m_painted_frames; }
    // Frames run so far; while a frame paints, the same in each of its passes (a frame may draw its region in
    // several passes, and a widget met by two of them is painted twice).
    uint32_t getFrame() const { return m_frame; }
    uint64_t getPartialFrames() const { return m_partial_frames; }
    void clearDirty() { m_dirty = EInvalidFlag::None; }

    // The DPI factor: pixels per layout unit of the root window (SApplication::getDpi; 1.0 without an
    // application).
    static float GetDpi();
    // Pixels of the surface the tree is painted into: the graphics' current target (the window's client area
    // outside painting), else the native window's client area, else (0, 0).
    SVec2 getGraphicsSize() const;
    // The view matrix of painting: Scale3D(1, -1, 1), a vertical flip.
    const SMatrix4x4& getViewMatrix() const { return m_view_matrix; }

    // Creates the graphics of the native window and the main render target at its client size, once; later
    // calls do nothing. The window calls it when it is first shown, after the context became the native
    // window's message handler.
    void initGraphics();
    SGraphics* getGraphics() const { return m_graphics; }
    // The off-screen target the tree is painted into; presented onto the window at the end of each frame.
    SRenderTarget* getMainTarget() const { return m_main_target; }
    // The named target, created at the native window's client size on first request and resized with the
    // window ("MASK_A", "MASK_B" for mask clipping, "EFFECT_A", "EFFECT_B" for effect views). Null when the
    // renderer cannot make it.
    SRenderTarget* getRenderTarget(const char* name);
    // Counts drawing into the mask targets, so that a mask-clipped widget can tell whether the mask around it is
    // still in its target when it is done.
    void noteMaskWrite() { ++m_mask_writes; }
    uint64_t getMaskWrites() const { return m_mask_writes; }

    SWidget* getCaptured() const { return m_captured; }
    SWidget* getFront() const { return m_front; }
    SWidget* getPreviousFront() const { return m_previous_front; }
    const SArray<WindgetInfo>& getWidgets() const { return m_widgets; }
    // The widgets drawn in the last frame, in drawing order.
    const SArray<SWidget*>& getPaintList() const { return m_paint_list; }
    // The front control, then every control among its ancestors, nearest first.
    const SArray<SWidget*>& getHoverChain() const { return m_hover_chain; }
    const SVec2& getPointer() const { return m_pointer; }
    float getLastDelta() const { return m_last_delta; }

    // ---- the native window's messages ----
    void onMouseEnter(const SVec2& position) override;
    // Only records the position; the next tick sends it.
    void onMouseMove(const SVec2& position) override;
    void onMouseDown(EMouseButton button, const SVec2& position) override;
    void onMouseUp(EMouseButton button, const SVec2& position) override;
    void onMouseWheel(float step, const SVec2& position) override;
    void onMouseLeave() override;
    void onNcMouseEnter(const SVec2& position) override;
    void onNcMouseMove(const SVec2& position) override;
    void onNcMouseDown(EMouseButton button, const SVec2& position) override;
    void onNcMouseUp(EMouseButton button, const SVec2& position) override;
    void onNcMouseLeave() override;
    void onKeyDown(const SKey& key) override;
    void onKeyUp(const SKey& key) override;
    void onKeyChar(char16_t character, bool flag) override;
    void onCreate() override;
    // Builds the widget list, lays the tree out and paints it; the dirty bits stay as they are.
    void onShow() override;
    void onHide() override;
    void onExpose() override;
    void onMaximize(bool entering) override;
    void onMinimize(bool entering) override;
    // Takes the new size at once: resizes the render targets, lays out and paints inside the message
    // (ticking every widget by 0.1 s), then asks for a full update at the next tick.
    void onSizeChanged(const SSizeF& units, const SSize& pixels) override;
    void onFocus() override;
    void onLostFocus() override;
    void onDropFiles(const SArray<DrapFile>& files) override;
    // Tells the window; never lets the native window close by itself (the window widget decides).
    bool onClose() override;
    // The window forgets its native window and destroys its whole tree (deleted at the end of the frame).
    void onDestroy() override;
    // One frame: the pointer pass, the widget list when asked, every widget's tick, the update pass.
    void onTick(float delta) override;

private:
    friend class SWidget;
    friend struct SGuiContextProbe; // tests run single passes and fill records

    // The update pass: turns the dirty bits into work (widget list, layout with the size and layout
    // callbacks, front-widget search, paint, auto-size).
    void updateWindow();
    // Rebuilds the widget list: the window and every widget under it that is neither collapsed nor
    // destroyed, each parent before its children; sets each widget's layer.
    void updateWidgetTree();
    // The layout pass over the widget list: with a native window, the root takes the client size divided
    // by the DPI factor as its size and the factor as its layout scale; then measure (last to first),
    // arrange (first to last), measure and arrange again for widgets whose size follows their width, and
    // the geometry of every widget. force: measure every widget and skip the second round. True when the
    // second round ran.
    bool updateLayout(bool force);
    // The paint pass: the tree into the main target, then the pop-ups, then the main target onto the
    // window, and the frame is presented. Nothing without graphics, native window or area, or while
    // minimised.
    void paintWindow();
    // A widget was added to the tree or left it: the flags without damage, which the damage pass finds
    // (where widgets appeared or vanished).
    void markTreeChanged(EInvalidFlag flags);
    // invalidate's path: the flags, and for Paint the damage where the widget was drawn (a change of the
    // widget list asked this way, a style sheet's, repaints the whole window).
    void markWidgetDirty(SWidget* widget, EInvalidFlag flags);
    // invalidateRect's path: `rect` in the widget's layout units.
    void damageWidgetRect(SWidget* widget, const SRectF& rect);
    // Damages where the widget was drawn in the last frame, or where its drawn descendants were when it was
    // not drawn itself.
    void damageWidget(const SWidget* widget);
    void addDamage(SRect rect);
    // The damage pass before a frame: walks the tree as the paint will, records each widget that will be drawn
    // and damages what changed since the last frame.
    void findDamage();
    void walkDamage(SWidget* widget, bool popupPass, SArray<SWidget*>& popups);
    // Widgets that read what lies behind them (getBackdropReach): damage meeting the area they read joins it.
    void damageBackdrops();
    // m_passes from m_paint_region: a rectangle holding much of a rounded widget's mask-free inside is cut into
    // that inside and the parts around it, unless an area a widget reads from behind it would straddle a cut.
    void planPasses();
    // Whether the paint pass draws the widget: always in a full frame, else when its record meets the
    // rectangle being redrawn (and no clipping ancestor was found outside it).
    bool paintsWidget(const SWidget* widget) const;
    // Sends the enter, leave and front notifications when the front control changed, and the latest
    // pointer position when it moved.
    void processPointer();
    // A press, release, key or a move with a button held repaints the whole window; a lone move or a wheel
    // notch damages only what the widgets ask for.
    void repaintAfterInput();
    bool isDragging() const;
    // Finds the front control: the topmost control of the last paint list under the pointer.
    void updateFrontWidget();
    // Brings the hover up to date with the pointer at `position` (units), before a press, release or wheel
    // notch there is dispatched: the front control, the hover chain and its notifications, and the move that
    // was waiting for the frame's pointer pass.
    void followPointer(const SVec2& position);
    // Once the pointer has left both the client area and the frame's hit areas: the hover chain is emptied
    // at once.
    void leavePointer();
    void dispatchMouseDown(EMouseButton button, const SVec2& position);
    // Whether this window may take presses while the application has a monopoly window.
    bool passesMonopoly() const;
    // An event for `control` with the pointer at `position` (device-independent units).
    SPointerEvent makePointerEvent(SWidget* control, const SVec2& position, int index) const;
    // One key event along a copy of the focus chain until a control handles it.
    enum class KeyKind { Down, Up, Char };
    void dispatchKey(KeyKind kind, const SKey& key, char16_t character);

    // Drops every record of `widget` (capture, front, previous front, widget list, paint list, hover
    // chain), so that no pass reaches it after it is deleted. True when it held the pointer capture.
    bool forgetWidget(const SWidget* widget);
    // The native window, or null once it reported its destruction (SAppWindow deletes itself then).
    SAppWindow* nativeWindow() const { return m_native_destroyed ? nullptr : getAppWindow(); }

    float m_last_delta = 0.0f;
    SWidget* m_captured = nullptr;
    SWidget* m_front = nullptr;
    SWidget* m_previous_front = nullptr;
    SArray<WindgetInfo> m_widgets;
    SArray<SWidget*> m_paint_list;
    SArray<SWidget*> m_hover_chain;
    SArray<SWidget*> m_mask_stack; // used as a stack: the innermost mask last
    SArray<SWidget*> m_popup_list;
    SWidget* m_window = nullptr;
    SGraphics* m_graphics = nullptr;                        // owned
    SRenderTarget* m_main_target = nullptr;                 // owned
    std::map<std::string, SRenderTarget*> m_render_targets; // owned
    EInvalidFlag m_dirty = EInvalidFlag::None;
    uint64_t m_mask_writes = 0;
    SMatrix4x4 m_view_matrix;
    SVec2 m_last_pointer;
    SVec2 m_pointer;
    SVec2 m_last_auto_size;
    bool m_pointer_in_client = false;
    bool m_pointer_in_non_client = false;
    bool m_native_destroyed = false;
    bool m_painting = false; // inside paintWindow: an immediate update waits for the next pass
    // Damage: the region of the next frame, the frame counter (the records of widgets drawn in the last frame
    // hold it), the rectangle the paint pass redraws (null: all) and the depth of skipped clipping widgets.
    SArray<SRect> m_damage;
    SArray<SRect> m_paint_region;
    SArray<SRect> m_last_paint_region;
    SArray<SRect> m_passes;
    SArray<SRect> m_last_passes;
    SArray<SRect> m_mask_free; // the mask-free insides of the rounded widgets the frame draws, in pixels
    // The smallest part of a mask-free inside (pixels) that a rectangle is cut around: smaller ones would not pay
    // for the passes (each walks the tree and changes targets).
    int64_t m_smallest_cut_inside = 65536;
    SArray<SWidget*> m_unbounded;
    SArray<SWidget*> m_scratch_walk;
    bool m_damage_all = true;
    bool m_walk_unordered = false;
    uint32_t m_frame = 0;
    int32_t m_walk_order = 0;
    int32_t m_walk_last_order = -1;
    const SRect* m_paint_rect = nullptr;
    int m_paint_skip = 0;
    uint64_t m_painted_frames = 0;
    uint64_t m_partial_frames = 0;
    // Scratch lists of the pointer pass and pop-up passes, kept between frames for their storage.
    SArray<SWidget*> m_scratch_old;
    SArray<SWidget*> m_scratch_entered;
    SArray<SWidget*> m_scratch_popups;
    SArray<SWidget*> m_scratch_keys;
};

} // namespace Orv
