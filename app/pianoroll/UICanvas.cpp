/*
 * A zoomable, pannable drawing surface widget. Subclasses give the content size and draw in
 * onRender through helpers that map content coordinates to the view as content × zoom +
 * centerOffset + offset. With useRenderTarget set, it draws into its own render target, redrawn by
 * onTick while m_dirty is set and by onArrange on a size change, and onPaint copies that texture
 * to the window. Otherwise, or while paintDirectWhileChanging applies, it paints straight into the
 * window's graphics. A right or middle drag pans and the wheel zooms about the pointer, both
 * clamped by clampOffset, and laid-out text lines are cached across paints.
 */
#include "app/pianoroll/UICanvas.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/image/SImage.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STextureRenderParams.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/widget/SEventReply.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UICanvas, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UICanvas) {}

namespace {

// Passed as the source rectangle of every texture draw here.
const Orv::SRectF WholeSource(-1.0f, -1.0f, -1.0f, -1.0f);

// A handled reply; a non-null capture keeps the pointer's later events on that widget.
Orv::SEventReply CanvasHandled(Orv::SControlWidget* capture = nullptr) {
    Orv::SEventReply reply;
    reply.m_handled = true;
    reply.m_capture = capture;
    return reply;
}

// Component-wise product, used to scale by the two zoom axes.
Orv::SVec2 Mul(Orv::SVec2 a, Orv::SVec2 b) {
    return Orv::SVec2(a.x * b.x, a.y * b.y);
}

} // namespace

void UICanvas::ConstructArgs::construct() {
    Orv::SControlWidget::ConstructArgs::construct();
    focusable = true;
    // Clips drawing to the widget's bounds when the style is a control style.
    if (auto* own = dynamic_cast<Orv::SControlWidget_Style*>(style.get())) {
        own->Clip(Orv::EClipType::ClipToBounds, false);
    }
}

// Laid-out text lines reused across paints, keyed by everything that changes their layout; frame
// counts paints so that unused lines can be dropped.
struct UICanvas::TextLines {
    struct Line {
        std::unique_ptr<Orv::STextBlock> block;
        Orv::SVec2 size;
        uint64_t lastFrame = 0;
    };
    // (line, font family, font size, colour, layout scale)
    using Key = std::tuple<std::string, std::string, float, uint32_t, float>;
    std::map<Key, Line> lines;
    uint64_t frame = 1;
};

UICanvas::UICanvas() : m_text_lines(std::make_unique<TextLines>()) {}

UICanvas::~UICanvas() {
    // Released only in render-target mode; otherwise m_graphics holds a painter lent by a paint.
    if (m_use_render_target) {
        if (m_graphics != nullptr) {
            m_graphics->destroy();
        }
        if (m_render_target != nullptr) {
            m_render_target->destroy();
        }
    }
    m_graphics = nullptr;
    m_render_target = nullptr;
}

UICanvas::ConstructArgs UICanvas::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UICanvas::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UICanvas::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_use_render_target = own->useRenderTarget;
    }
    if (m_use_render_target) {
        // Sized properly at the first arrange.
        m_render_target = Orv::SRenderer::CreateRenderTarget(100, 100);
        // No graphics without a target; redraw and onPaint then do nothing.
        m_graphics = m_render_target != nullptr ? Orv::SRenderer::CreateGraphics(m_render_target) : nullptr;
    }
}

Orv::SVec2 UICanvas::getViewSize() const {
    return getGeometry().getSize();
}

float UICanvas::layoutScale() const {
    return getGeometry().getLayoutScale();
}

// Example: zoom (2, 1), centerOffset 0, offset (-100, 0): content (80, 10) maps to (60, 10), and
// mapFromView undoes it.
Orv::SVec2 UICanvas::mapToView(Orv::SVec2 content) const {
    return Mul(content, zoom) + centerOffset + offset;
}

Orv::SVec2 UICanvas::mapFromView(Orv::SVec2 view) const {
    return (view - centerOffset - offset) / zoom;
}

void UICanvas::setOffset(Orv::SVec2 newOffset) {
    Orv::SVec2 value = newOffset;
    clampOffset(value);
    // A scroll held at an end, or over content that fits, changes nothing on the window: it asks for no frame.
    if (value != offset) {
        offset = value;
        invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout, false);
    }
    m_dirty = true;
}

void UICanvas::zoomAt(Orv::SVec2 newZoom, Orv::SVec2 anchor) {
    // a is minus the anchor's content point times the old zoom; the steps below keep that content
    // point under the anchor. Example: offset 0, zoom 1 to 2, anchor 50: offset becomes -50 and
    // content 50 still maps to 50.
    Orv::SVec2 a = offset - (anchor - centerOffset);
    // With the flag set, an anchor left of content x 0 zooms about x 0 instead.
    if (zoomAnchorNotLeftOfOrigin && a.x > 0.0f) {
        a.x = 0.0f;
    }
    const Orv::SVec2 t = a / zoom;
    offset = offset - (a - t);
    zoom = newZoom;
    Orv::SVec2 candidate = offset + (Mul(t, zoom) - t);
    clampOffset(candidate);
    offset = candidate;
    invalidate(Orv::EInvalidFlag::Paint | Orv::EInvalidFlag::Layout, false);
    m_dirty = true;
}

void UICanvas::onRender() {}

Orv::SVec2 UICanvas::getContentSize() {
    return Orv::SVec2(200.0f, 200.0f);
}

float UICanvas::getExtraVerticalRange() {
    return 0.0f;
}

bool UICanvas::canPanWithRightButton() {
    return true;
}

bool UICanvas::canPanWithMiddleButton() {
    return true;
}

Orv::SVec2 UICanvas::getCenterOffset() {
    return Orv::SVec2(0.0f, 0.0f);
}

// Returns true when it moved y or forced y to 0 for fitting content; x is only held at or below 0.
bool UICanvas::clampOffset(Orv::SVec2& value) {
    if (value.x > 0.0f) {
        value.x = 0.0f;
    }
    const float extent = getExtraVerticalRange() + m_content_size.y;
    const float height = getViewSize().y;
    if (value.y > 0.0f) {
        value.y = 0.0f;
        return true;
    }
    // Content shorter than the view stays at the top.
    if (height / zoom.y > extent) {
        value.y = 0.0f;
        return true;
    }
    // Example: extent 1000, zoom.y 2, height 500: y may go down to -1500, where the content's
    // bottom meets the view's.
    const float lowest = -(zoom.y * extent - height);
    if (value.y < lowest) {
        value.y = lowest;
        return true;
    }
    return false;
}

Orv::SEventReply UICanvas::onMouseDown(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseDown(event);
    bool pan = false;
    if (event.m_button == Orv::EMouseButton::Right) {
        pan = canPanWithRightButton();
    } else if (event.m_button == Orv::EMouseButton::Middle) {
        pan = canPanWithMiddleButton();
    }
    if (pan) {
        // Stored so that offset = pointer + anchor makes the content follow the pointer during the
        // drag.
        m_pan_anchor = offset - event.m_position;
        m_panning = true;
    }
    // Captured by this widget so that moves and the release arrive even outside it.
    return CanvasHandled(this);
}

Orv::SEventReply UICanvas::onMouseMove(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseMove(event);
    m_last_pointer_pos = event.m_position;
    if (m_panning) {
        // The pan cursor appears only once the pointer moves.
        applyCursor(Orv::EWidgetCursor::SizeAll);
        setOffset(event.m_position + m_pan_anchor);
    }
    return CanvasHandled();
}

Orv::SEventReply UICanvas::onMouseUp(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseUp(event);
    if ((event.m_button == Orv::EMouseButton::Right || event.m_button == Orv::EMouseButton::Middle) && m_panning) {
        applyCursor(Orv::EWidgetCursor::Default);
        m_panning = false;
    }
    Orv::SEventReply reply = CanvasHandled();
    // Capture is released whatever the button.
    reply.m_release_capture = true;
    return reply;
}

Orv::SEventReply UICanvas::onMouseWheel(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseWheel(event);
    // Both axes scale by 1 + wheel / 10, so a wheel value of 1 multiplies the zoom by 1.1.
    const float d = event.m_wheel.y / 10.0f;
    zoomAt(zoom + zoom * d, event.m_position);
    return CanvasHandled();
}

void UICanvas::onLayoutUpdated() {
    Orv::SControlWidget::onLayoutUpdated();
    // Refreshed before the clamp, which reads it.
    m_content_size = getContentSize();
    Orv::SVec2 value = offset;
    // Only a real change: setOffset asks for another layout, and the clamp reports a fitting content as
    // clamped on every pass, which would lay the window out again on every frame.
    if (clampOffset(value) && value != offset) {
        setOffset(value);
    }
}

void UICanvas::onArrange(Orv::SArray<Orv::SWidget*>& children) {
    Orv::SControlWidget::onArrange(children);
    if (!m_use_render_target) {
        return;
    }
    const Orv::SVec2 size = getViewSize();
    if (size.x != m_target_widget_size.x || size.y != m_target_widget_size.y) {
        // redraw resizes the target to the new view size.
        redraw();
        m_target_widget_size = size;
    }
}

void UICanvas::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    // While direct painting is on, changes are painted by onPaint instead, which clears m_dirty
    // itself.
    if (m_use_render_target && m_dirty && !paintDirectWhileChanging) {
        redraw();
        m_dirty = false;
    }
}

void UICanvas::redraw() {
    if (!m_use_render_target || m_render_target == nullptr || m_graphics == nullptr) {
        return;
    }
    const float scale = layoutScale();
    const Orv::SVec2 size = getViewSize();
    // Device pixels: the view size times the layout scale, with negatives taken as 0.
    const auto width = static_cast<unsigned>(std::max(0.0f, size.x * scale));
    const auto height = static_cast<unsigned>(std::max(0.0f, size.y * scale));
    if (m_render_target->getWidth() != width || m_render_target->getHeight() != height) {
        // Never below 8 pixels a side.
        m_render_target->resize(
            Orv::SSize(static_cast<int>(std::max(8u, width)), static_cast<int>(std::max(8u, height))));
    }
    m_graphics->begin();
    m_graphics->setDpi(scale);
    m_graphics->clear(Orv::SColorF::Transparent);
    paintContent();
    m_graphics->end();
    m_graphics->present();
    // onPaint redraws first only when this flag is set again.
    m_target_stale = false;
}

// The caller gets back the canvas's previous target and graphics; nothing happens unless the
// canvas is in render-target mode and both given are non-null.
void UICanvas::swapRenderTarget(Orv::SRenderTarget*& target, Orv::SGraphics*& graphics) {
    if (!m_use_render_target || target == nullptr || graphics == nullptr) {
        return;
    }
    std::swap(m_render_target, target);
    std::swap(m_graphics, graphics);
}

void UICanvas::paintContent() {
    m_graphics->setAutoPixelAlignment(pixelAlignment);
    // Content size and centre offset are refreshed before onRender so that the mapping helpers use
    // this paint's values.
    m_content_size = getContentSize();
    centerOffset = getCenterOffset();
    // Lines no frame drew since the one before go; a frame's own lines stay for the next.
    TextLines& cache = *m_text_lines;
    // Example: with frame 5 here, lines last stamped 3 or earlier go, and this paint's drawText
    // calls stamp 6.
    std::erase_if(cache.lines, [&](const auto& entry) { return entry.second.lastFrame + 1 < cache.frame; });
    ++cache.frame;
    onRender();
    // Set back to on, whatever pixelAlignment chose for the content.
    m_graphics->setAutoPixelAlignment(true);
}

void UICanvas::paintInto(Orv::SGraphics* target) {
    if (target == nullptr) {
        return;
    }
    // The own graphics stay the canvas's: a paint through another graphics lends the drawing helpers to it.
    Orv::SGraphics* const own = m_graphics;
    m_graphics = target;
    paintContent();
    if (m_use_render_target) {
        m_graphics = own;
    }
}

// True when an earlier onPaint already ran in this same context and frame.
bool UICanvas::isShownThisFrame() {
    const Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(this);
    return context != nullptr && context == m_shown_context && context->getFrame() == m_shown_frame;
}

void UICanvas::onPaint(Orv::SGraphics* painter) {
    Orv::SControlWidget::onPaint(painter);
    if (painter == nullptr) {
        return;
    }
    if (!m_use_render_target) {
        paintInto(painter);
        return;
    }
    if (m_render_target == nullptr || m_graphics == nullptr) {
        return;
    }
    const bool again = isShownThisFrame();
    const Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(this);
    // Recorded so that the next onPaint can tell a second pass of the same frame.
    m_shown_context = context;
    m_shown_frame = context != nullptr ? context->getFrame() : 0;
    // A later pass of the frame paints as the first one did.
    if (paintDirectWhileChanging && (m_dirty || (again && m_shown_straight))) {
        m_dirty = false;
        // The texture no longer shows the content, so the next texture paint redraws it first.
        m_target_stale = true;
        m_shown_straight = true;
        paintStraight(painter);
        return;
    }
    m_shown_straight = false;
    // A redraw is needed here only after a straight paint left the texture behind.
    if (m_target_stale) {
        redraw();
    }
    // The texture is already in device pixels, so dpi 1, no position offset and a pixel-rounded
    // place copy it 1:1; the painter's state is restored afterwards.
    const float scale = layoutScale();
    const Orv::SVec3 savedOffset = painter->getPositionOffset();
    const float savedDpi = painter->getDpi();
    painter->setAutoPixelAlignment(false);
    painter->setPositionOffset(Orv::SVec3(0.0f, 0.0f, 0.0f));
    painter->setDpi(1.0f);
    const Orv::SVec2 at = getGeometry().getAbsolutePosition();
    painter->drawTexture(
        m_render_target, Orv::SVec3(std::roundf(at.x * scale), std::roundf(at.y * scale), 0.0f),
        Orv::SVec2(static_cast<float>(m_render_target->getWidth()), static_cast<float>(m_render_target->getHeight())),
        Orv::SColorF::White, WholeSource, Orv::STextureRenderParams::PixelCopy());
    painter->setAutoPixelAlignment(true);
    painter->setDpi(savedDpi);
    painter->setPositionOffset(savedOffset);
}

void UICanvas::paintStraight(Orv::SGraphics* painter) {
    if (painter == nullptr) {
        return;
    }
    const float scale = layoutScale();
    const Orv::SVec2 at = getGeometry().getAbsolutePosition();
    const Orv::SVec3 savedOffset = painter->getPositionOffset();
    // The widget's place is rounded to whole device pixels and given in layout units, so straight
    // painting lands on the same pixels the texture copy would use.
    painter->setPositionOffset(
        Orv::SVec3(std::roundf(at.x * scale) / scale, std::roundf(at.y * scale) / scale, savedOffset.z));
    Orv::SGraphics* const own = m_graphics;
    // paintInto leaves m_graphics as the painter when not in render-target mode; it is put back
    // here.
    paintInto(painter);
    m_graphics = own;
    painter->setPositionOffset(savedOffset);
}

void UICanvas::mapRect(Orv::SVec3 position, Orv::SVec2 size, Orv::SVec3& viewPosition, Orv::SVec2& viewSize) const {
    // Both corners are mapped, so the size scales with zoom; z passes through unchanged.
    const Orv::SVec2 start(position.x + drawOrigin.x, position.y + drawOrigin.y);
    const Orv::SVec2 shift = centerOffset + offset;
    const Orv::SVec2 topLeft = Mul(start, zoom) + shift;
    const Orv::SVec2 bottomRight = Mul(start + size, zoom) + shift;
    viewPosition = Orv::SVec3(topLeft.x, topLeft.y, position.z);
    viewSize = bottomRight - topLeft;
}

bool UICanvas::overlapsView(Orv::SVec3 p, Orv::SVec2 s) const {
    const Orv::SVec2 view = getViewSize();
    // Strict tests: a shape that only touches an edge counts as outside.
    return p.y + s.y > 0.0f && view.y > p.y && p.x + s.x > 0.0f && view.x > p.x;
}

void UICanvas::fillRect(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size) {
    Orv::SVec3 p;
    Orv::SVec2 s;
    mapRect(position, size, p, s);
    m_graphics->fillRect(Orv::SBrush(color), p, s);
}

void UICanvas::drawRect(const Orv::SColorF& color, float lineWidth, Orv::EStrokeAlign align, Orv::SVec3 position,
                        Orv::SVec2 size) {
    Orv::SVec3 p;
    Orv::SVec2 s;
    mapRect(position, size, p, s);
    m_graphics->drawRect(Orv::SPen(color, lineWidth, align, Orv::ECapStyle::Flat), p, s, Orv::SRectF(1.0f));
}

void UICanvas::fillRoundRect(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size,
                             const Orv::SRectCornerF& radii) {
    Orv::SVec3 p;
    Orv::SVec2 s;
    mapRect(position, size, p, s);
    m_graphics->fillRoundRect(Orv::SBrush(color), p, s, radii);
}

void UICanvas::fillRoundRectAt(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size,
                               const Orv::SRectCornerF& radii) {
    // View coordinates: no drawOrigin, zoom or offset is applied.
    m_graphics->fillRoundRect(Orv::SBrush(color), position, size, radii);
}

void UICanvas::drawRoundRect(const Orv::SColorF& color, float lineWidth, Orv::SVec3 position, Orv::SVec2 size,
                             const Orv::SRectCornerF& radii) {
    Orv::SVec3 p;
    Orv::SVec2 s;
    mapRect(position, size, p, s);
    m_graphics->drawRoundRect(Orv::SPen(color, lineWidth, Orv::EStrokeAlign::Center, Orv::ECapStyle::Flat), p, s, radii,
                              Orv::SRectF(1.0f));
}

void UICanvas::fillEllipse(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size) {
    Orv::SVec3 p;
    Orv::SVec2 s;
    mapRect(position, size, p, s);
    // Ellipses wholly outside the view are skipped, while the rectangle helpers draw unculled.
    if (overlapsView(p, s)) {
        m_graphics->fillEllipse(Orv::SBrush(color), p, s, 0);
    }
}

void UICanvas::drawEllipse(const Orv::SColorF& color, float lineWidth, Orv::SVec3 position, Orv::SVec2 size) {
    Orv::SVec3 p;
    Orv::SVec2 s;
    mapRect(position, size, p, s);
    if (overlapsView(p, s)) {
        m_graphics->drawEllipse(Orv::SPen(color, lineWidth, Orv::EStrokeAlign::Center, Orv::ECapStyle::Flat), p, s, 0);
    }
}

bool CanvasLineVisible(Orv::SVec2 a, Orv::SVec2 b, Orv::SVec2 view) {
    const auto inside = [&](Orv::SVec2 p) { return p.x > 0.0f && p.x < view.x && p.y > 0.0f && p.y < view.y; };
    // One end strictly inside the view is enough.
    if (inside(a) || inside(b)) {
        return true;
    }
    // The implicit line equation at two opposite corners.
    const auto side = [&](float x, float y) { return (b.y - a.y) * x - (b.x - a.x) * y + b.x * a.y - b.y * a.x; };
    // The line meets the box when its sign differs, or is 0, at the two ends of either diagonal.
    const bool separatesMain = side(0.0f, 0.0f) * side(view.x, view.y) <= 0.0f;
    const bool separatesOther = side(0.0f, view.y) * side(view.x, 0.0f) <= 0.0f;
    if (!separatesMain && !separatesOther) {
        return false;
    }
    // The infinite line may cross the box while the segment lies wholly beyond one edge.
    if ((a.x < 0.0f && b.x < 0.0f) || (a.x > view.x && b.x > view.x) || (a.y < 0.0f && b.y < 0.0f) ||
        (a.y > view.y && b.y > view.y)) {
        return false;
    }
    // Example: view (200, 100), ends (-10, 50) and (210, 50): neither end is inside, the diagonal
    // test passes and no edge holds both ends, so the line is visible.
    return true;
}

void UICanvas::drawLine(const Orv::SColorF& color, float lineWidth, Orv::SVec3 start, Orv::SVec3 end) {
    const Orv::SVec2 a = mapToView(Orv::SVec2(start.x + drawOrigin.x, start.y + drawOrigin.y));
    const Orv::SVec2 b = mapToView(Orv::SVec2(end.x + drawOrigin.x, end.y + drawOrigin.y));
    if (!CanvasLineVisible(a, b, getViewSize())) {
        return;
    }
    m_graphics->drawLine(Orv::SPen(color, lineWidth, Orv::EStrokeAlign::Center, Orv::ECapStyle::Flat),
                         Orv::SVec3(a.x, a.y, start.z), Orv::SVec3(b.x, b.y, end.z));
}

void UICanvas::drawTexture(Orv::SImage* image, const Orv::SColorF& tint, Orv::SVec3 position, Orv::SVec2 size) {
    if (image == nullptr || image->getTexture() == nullptr) {
        return;
    }
    Orv::SVec3 p;
    Orv::SVec2 s;
    mapRect(position, size, p, s);
    m_graphics->drawTexture(image->getTexture(), p, s, tint, WholeSource, Orv::STextureRenderParams());
}

void UICanvas::drawSvgIcon(Orv::SSvgImage* image, const Orv::SColorF& tint, Orv::SVec3 position, Orv::SVec2 size) {
    if (image == nullptr) {
        return;
    }
    Orv::SVec3 p;
    Orv::SVec2 s;
    mapRect(position, size, p, s);
    m_graphics->drawSvgIcon(image, p, s, tint);
}

void UICanvas::drawTextBlock(Orv::STextBlock* block, Orv::SVec3 position) {
    if (block == nullptr) {
        return;
    }
    const Orv::SVec2 at = mapToView(Orv::SVec2(position.x + drawOrigin.x, position.y + drawOrigin.y));
    m_graphics->drawTextBlock(block, Orv::SVec3(at.x, at.y, position.z), true);
}

void UICanvas::drawTextBlockAt(Orv::STextBlock* block, Orv::SVec3 position) {
    if (block != nullptr) {
        m_graphics->drawTextBlock(block, position, true);
    }
}

void UICanvas::drawText(const Orv::SColorF& textColor, const Orv::SColorF& backgroundColor, const Orv::U8String& text,
                        float fontSize, Orv::SVec2 position, float angle, Orv::SVec2 alignment, float lineSpacing,
                        bool fixedSize) {
    const bool savedAlignment = m_graphics->isAutoPixelAlignment();
    m_graphics->setAutoPixelAlignment(true);
    const float scale = layoutScale();
    // Fixed-size text ignores the vertical zoom; other text is laid out at the zoomed scale.
    const float blockScale = fixedSize ? scale : zoom.y * scale;

    struct Line {
        Orv::STextBlock* block;
        Orv::SVec2 size;
    };
    std::vector<Line> lines;
    float totalHeight = 0.0f;
    Orv::SArray<Orv::U8String> parts;
    text.split(parts, Orv::U8String("\n"));
    // When the split yields no parts, the whole text becomes one line.
    if (parts.size() == 0) {
        parts.append(text);
    }
    const Orv::SColor colour = textColor.toColor();
    // The colour is packed as RGBA bytes for the cache key.
    const uint32_t packed = (static_cast<uint32_t>(colour.r) << 24) | (static_cast<uint32_t>(colour.g) << 16) |
                            (static_cast<uint32_t>(colour.b) << 8) | colour.a;
    const float size = std::max(0.0f, fontSize);
    TextLines& cache = *m_text_lines;
    for (const Orv::U8String& part : parts) {
        // The key holds the layout scale, so a zoom change lays the line out anew as a separate
        // entry.
        TextLines::Key key(std::string(part.data()), std::string(fontFamily.data()), size, packed, blockScale);
        auto found = cache.lines.find(key);
        // A miss lays the line out once; a hit reuses the block and only refreshes its stamp.
        if (found == cache.lines.end()) {
            auto block = std::make_unique<Orv::STextBlock>();
            Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
            Orv::STextBlock::Span* span = Orv::STextBlock::Span::Create(part);
            span->setColor(colour);
            if (!fontFamily.empty()) {
                span->setFont(fontFamily);
            }
            span->setSize(static_cast<uint16_t>(size));
            paragraph->addNode(span);
            block->addParagraph(paragraph);
            block->setDpi(blockScale);
            block->setSize(Orv::SSize(0, 0));
            block->relayout();
            const Orv::SSize bound = block->getBound();
            // The bound is divided by the layout scale, so sizes are in view units, with zoom
            // included unless fixedSize is set.
            const Orv::SVec2 laidOut(static_cast<float>(bound.width) / scale, static_cast<float>(bound.height) / scale);
            found = cache.lines.emplace(std::move(key), TextLines::Line{std::move(block), laidOut, 0}).first;
        }
        // Stamped so that paintContent's sweep keeps it.
        found->second.lastFrame = cache.frame;
        totalHeight += found->second.size.y;
        lines.push_back(Line{found->second.block.get(), found->second.size});
    }

    // The same mapping as mapToView.
    const Orv::SVec2 anchor = Mul(position + drawOrigin, zoom) + offset + centerOffset;
    std::vector<Orv::SVec2> places;
    places.reserve(lines.size());
    float acc = 0.0f;
    for (const Line& line : lines) {
        places.emplace_back(-line.size.x * alignment.x, acc - alignment.y * totalHeight);
        acc += line.size.y * lineSpacing;
    }
    // Read once for the matrix, which works in device pixels.
    const float dpi = m_graphics->getDpi();
    const auto place = [&](size_t i, const auto& draw) {
        const Orv::SVec2 local = places[i];
        if (angle == 0.0f) {
            draw(Orv::SVec3(anchor.x + local.x, anchor.y + local.y, 0.0f));
            return;
        }
        // The turn is about the anchor in pixels: the graphics' position offset (the widget's place when painting
        // into a window) goes into the matrix, or the turn would swing it too.
        const Orv::SVec3 shift = m_graphics->getPositionOffset();
        m_graphics->setPositionOffset(Orv::SVec3(0.0f, 0.0f, shift.z));
        m_graphics->setModelMatrix(
            Orv::SMatrix4x4::Translation3D(Orv::SVec3((anchor.x + shift.x) * dpi, (anchor.y + shift.y) * dpi, 0.0f)) *
            Orv::SMatrix4x4::RotationZ(angle) *
            Orv::SMatrix4x4::Translation3D(Orv::SVec3(local.x * dpi, local.y * dpi, 0.0f)));
        draw(Orv::SVec3(0.0f, 0.0f, 0.0f));
        // Identity and the saved offset are restored so that later drawing is not turned.
        m_graphics->setModelMatrix(Orv::SMatrix4x4::Identity());
        m_graphics->setPositionOffset(shift);
    };
    // Backgrounds go first, so no line's background covers another line's text.
    if (backgroundColor.a > 0.0f) {
        for (size_t i = 0; i < lines.size(); ++i) {
            place(i, [&](Orv::SVec3 at) { m_graphics->fillRect(Orv::SBrush(backgroundColor), at, lines[i].size); });
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        place(i, [&](Orv::SVec3 at) { m_graphics->drawTextBlock(lines[i].block, at, true); });
    }
    m_graphics->setAutoPixelAlignment(savedAlignment);
}

} // namespace Qvk
