#pragma once

#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"
#include "orvgui/widget/SControlWidget.h"

#include <memory>

namespace Orv {
class SGraphics;
class SGuiContext;
class SImage;
class SRenderTarget;
class SSvgImage;
class STextBlock;
enum class EStrokeAlign : int32_t;
} // namespace Orv

namespace Qvk {

// A scrollable, zoomable drawing surface: content units map to view pixels (layout units of the widget) as
// content × zoom + centre offset + scroll offset. The right or middle button pans, the wheel zooms about the
// pointer. Subclasses draw in onRender through the drawing helpers, which take content coordinates. With
// its own render target the content is redrawn only after a change and shown as one texture. GUI thread.
class UICanvas : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UICanvas);

public:
    class ConstructArgs;

    UICanvas();
    UICanvas(const UICanvas&) = delete;
    UICanvas& operator=(const UICanvas&) = delete;
    ~UICanvas() override;
    static ConstructArgs MakeConstructArgs();

    // Content point to view pixels and back.
    Orv::SVec2 mapToView(Orv::SVec2 content) const;
    Orv::SVec2 mapFromView(Orv::SVec2 view) const;
    // Stores the offset (view pixels) after clampOffset, and asks for a new layout and paint when it changed.
    void setOffset(Orv::SVec2 newOffset);
    // Changes the zoom (pixels per content unit) so that the content point under `anchor` stays there.
    void zoomAt(Orv::SVec2 newZoom, Orv::SVec2 anchor);

    // Renders the content into the own render target; nothing without one.
    virtual void redraw();
    // Draws the content through `target` in the current frame (the frame's begin and end are the caller's):
    // what painting without a render target does. For the widget's own painting and for measurements.
    void paintInto(Orv::SGraphics* target);

    Orv::SRenderTarget* getRenderTarget() const { return m_render_target; }
    bool usesRenderTarget() const { return m_use_render_target; }
    bool isPanning() const { return m_panning; }
    bool isDirty() const { return m_dirty; }
    // Whether the own render target lags behind the picture last painted straight into the window.
    bool isTargetStale() const { return m_target_stale; }
    // Whether the canvas was painted already in the frame being painted (a frame may draw its region in several
    // passes): a later pass shows the same picture without bringing the target up to date again.
    bool isShownThisFrame();
    Orv::SVec2 getContentSizeField() const { return m_content_size; }
    // Widget size in layout units.
    Orv::SVec2 getViewSize() const;

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // With the own render target: a frame whose content changed is painted straight into the window (no
    // pass into the target and copy out of it); the target is brought up to date at the first paint after the
    // changes stop, and paints after that show it.
    bool paintDirectWhileChanging = false;
    bool zoomAnchorNotLeftOfOrigin = false;   // zooming never anchors left of content x = 0
    bool pixelAlignment = true;               // automatic pixel alignment while the content is painted
    Orv::U8String fontFamily;                 // of every drawText; empty: the default font
    Orv::SVec2 drawOrigin;                    // content units added to every mapped drawing position
    Orv::SVec2 centerOffset;                  // view pixels of content (0, 0) before scrolling
    Orv::SVec2 offset;                        // scroll offset, view pixels
    Orv::SVec2 zoom = Orv::SVec2(1.0f, 1.0f); // view pixels per content unit

protected:
    // Subclasses draw their content here.
    virtual void onRender();
    virtual Orv::SVec2 getContentSize();
    // Content units that may be scrolled past the content's bottom.
    virtual float getExtraVerticalRange();
    virtual bool canPanWithRightButton();
    virtual bool canPanWithMiddleButton();
    // View pixels.
    virtual Orv::SVec2 getCenterOffset();
    // Holds an offset inside the scrollable range; true when the vertical part was changed.
    virtual bool clampOffset(Orv::SVec2& value);

    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    void onLayoutUpdated() override;
    void onArrange(Orv::SArray<Orv::SWidget*>& children) override;
    void onTick(float seconds) override;
    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseWheel(const Orv::SPointerEvent& event) override;

    // Drawing in content units (drawOrigin added, then mapped), through the graphics of the running paint.
    void fillRect(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size);
    void drawRect(const Orv::SColorF& color, float lineWidth, Orv::EStrokeAlign align, Orv::SVec3 position,
                  Orv::SVec2 size);
    void fillRoundRect(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size, const Orv::SRectCornerF& radii);
    // Position and size in view pixels.
    void fillRoundRectAt(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size,
                         const Orv::SRectCornerF& radii);
    void drawRoundRect(const Orv::SColorF& color, float lineWidth, Orv::SVec3 position, Orv::SVec2 size,
                       const Orv::SRectCornerF& radii);
    void fillEllipse(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size);
    void drawEllipse(const Orv::SColorF& color, float lineWidth, Orv::SVec3 position, Orv::SVec2 size);
    void drawLine(const Orv::SColorF& color, float lineWidth, Orv::SVec3 start, Orv::SVec3 end);
    void drawTexture(Orv::SImage* image, const Orv::SColorF& tint, Orv::SVec3 position, Orv::SVec2 size);
    void drawSvgIcon(Orv::SSvgImage* image, const Orv::SColorF& tint, Orv::SVec3 position, Orv::SVec2 size);
    void drawTextBlock(Orv::STextBlock* block, Orv::SVec3 position);
    // Position in view pixels.
    void drawTextBlockAt(Orv::STextBlock* block, Orv::SVec3 position);
    // Lines split at "\n", placed around the anchor by `alignment` (0..1 of the width and total height),
    // turned by `angle` degrees about it; sized with the vertical zoom unless `fixedSize`.
    void drawText(const Orv::SColorF& textColor, const Orv::SColorF& backgroundColor, const Orv::U8String& text,
                  float fontSize, Orv::SVec2 position, float angle, Orv::SVec2 alignment, float lineSpacing,
                  bool fixedSize);

    // Puts `target` and `graphics` (drawing into it) in place of the own render target and graphics, and hands back
    // the previous ones in them: a subclass keeping a second target draws into either in turn.
    void swapRenderTarget(Orv::SRenderTarget*& target, Orv::SGraphics*& graphics);
    // The content painted straight through `painter`, at the whole pixel where the copy of the own target would
    // go, so that both pictures are the same; the own graphics stay the drawing helpers' afterwards.
    void paintStraight(Orv::SGraphics* painter);

    // contentSize := getContentSize.
    void refreshContentSize() { m_content_size = getContentSize(); }
    // The graphics of the running paint (null outside one without a render target).
    Orv::SGraphics* graphics() const { return m_graphics; }
    float layoutScale() const;

private:
    // The content rectangle (position, size) as a view rectangle.
    void mapRect(Orv::SVec3 position, Orv::SVec2 size, Orv::SVec3& viewPosition, Orv::SVec2& viewSize) const;
    bool overlapsView(Orv::SVec3 viewPosition, Orv::SVec2 viewSize) const;
    void paintContent();

    // drawText's laid-out lines, kept across frames: a redraw of the same text lays nothing out again.
    struct TextLines;
    std::unique_ptr<TextLines> m_text_lines;
    bool m_use_render_target = false;
    Orv::SGraphics* m_graphics = nullptr;          // owned only with the own render target
    Orv::SRenderTarget* m_render_target = nullptr; // owned
    Orv::SVec2 m_content_size;
    Orv::SVec2 m_last_pointer_pos;
    Orv::SVec2 m_pan_anchor; // offset minus the pointer position at the press that started the pan
    Orv::SVec2 m_target_widget_size;
    bool m_panning = false;
    bool m_dirty = false;
    bool m_target_stale = false;
    // The frame of the last paint (context and its frame count) and whether it painted straight into the window.
    const Orv::SGuiContext* m_shown_context = nullptr;
    uint32_t m_shown_frame = 0;
    bool m_shown_straight = false;
};

class UICanvas::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    // Focusable, clipped to its bounds.
    void construct() override;

    bool useRenderTarget = false;
};

// Line culling of the canvas: whether a line between two view points can touch the view rectangle
// (0, 0, width, height).
bool CanvasLineVisible(Orv::SVec2 a, Orv::SVec2 b, Orv::SVec2 viewSize);

} // namespace Qvk
