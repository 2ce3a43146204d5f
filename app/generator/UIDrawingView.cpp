#include "app/generator/UIDrawingView.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/renderer/SVertexData.h"
#include "orvcore/input/SKey.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/widget/SEventReply.h"
#include "orvgui/widget/SPointerEvent.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIDrawingView, UICanvas);
ORV_REFLECT_FIELDS(UIDrawingView) {}

namespace {

using Graph = GeneratorGraph;

bool CtrlDown() {
    const Orv::SApplication* application = Orv::SApplication::Get();
    return application != nullptr && application->isKeydown(Orv::SKey::LeftControl);
}

// Below this many pixels a side the inside of a rectangle is not worth a clear of its own.
constexpr float MinClearedSide = 32.0f;

// The solid quad (0-3), the fringe one pixel further out (4-7) and the cleared block (8-11), each corner order
// top-left, top-right, bottom-right, bottom-left. The fringe bands as the graphics layer's anti-aliased
// rectangle has them, then the solid rim between the quad and the block.
constexpr unsigned RimIndices[48] = {4, 5, 1, 1, 0, 4, 5, 6, 2,  2,  1, 5, 3, 2, 6,  6,  7,  3, 4, 0, 3, 3, 7,  4,
                                     0, 1, 9, 9, 8, 0, 1, 2, 10, 10, 9, 1, 2, 3, 11, 11, 10, 2, 3, 0, 8, 8, 11, 3};

bool PlainEffect(Orv::SGraphics& graphics) {
    const Orv::SEffect& effect = graphics.getEffect();
    const Orv::SEffect plain;
    return effect.m_brightness == plain.m_brightness && effect.m_contrast == plain.m_contrast &&
           effect.m_saturation == plain.m_saturation && effect.m_gamma == plain.m_gamma &&
           effect.m_overlay_color == plain.m_overlay_color;
}

} // namespace

void UIDrawingView::ConstructArgs::construct() {
    UICanvas::ConstructArgs::construct();
    useRenderTarget = true;
}

UIDrawingView::UIDrawingView() {
    pixelAlignment = false;
    // Scrolling and zooming change the whole picture every frame: a pass into the own target and a copy out of
    // it would double the pixels drawn.
    paintDirectWhileChanging = true;
}

UIDrawingView::~UIDrawingView() = default;

UIDrawingView::ConstructArgs UIDrawingView::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIDrawingView::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIDrawingView::onConstruct(Orv::SAbstractConstructArgs* args) {
    UICanvas::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_owner_panel = own->ownerPanel;
    }
    // Resolved like any family: where no font of that name is loaded, the interface's own CJK face.
    fontFamily = Orv::U8String("Noto Sans SC");
    zoom = Orv::SVec2(3.0f, 3.0f);
}

void UIDrawingView::scrollToVerticalRatio(float) {}

void UIDrawingView::scrollToHorizontalRatio(float) {}

Orv::SEventReply UIDrawingView::onMouseWheel(const Orv::SPointerEvent& event) {
    Orv::SControlWidget::onMouseWheel(event);
    turnWheel(event.m_wheel.y, event.m_position, CtrlDown());
    return {};
}

void UIDrawingView::turnWheel(float notches, Orv::SVec2 at, bool zoomModifier) {
    if (zoomModifier) {
        const float factor = 1.0f + notches / 10.0f;
        const Orv::SVec2 wanted(std::clamp(zoom.x * factor, MinZoom, MaxZoom),
                                std::clamp(zoom.y * factor, MinZoom, MaxZoom));
        zoomAt(wanted, at);
    } else {
        setOffset(Orv::SVec2(offset.x, offset.y + notches * 100.0f));
    }
}

void UIDrawingView::setPaintRows(float top, float bottom) {
    m_rows_top = top;
    m_rows_bottom = bottom;
}

void UIDrawingView::clearPaintRows() {
    m_rows_top = -1e30f;
    m_rows_bottom = 1e30f;
}

void UIDrawingView::drawDashedLine(const GeneratorGraph::Shape_Line& line, float width) {
    const float length = (line.to - line.from).length();
    if (!(length > 0.0f)) {
        return;
    }
    const float period = line.dashLength + line.gapLength;
    // Gaps narrower than a pixel on screen do not show: the line is drawn whole, as it looks.
    const float finest = std::max(zoom.x, zoom.y);
    if (line.gapLength * finest < 1.0f || length / period > static_cast<float>(MaxDashesPerLine)) {
        drawLine(line.color, width, Orv::SVec3(line.from.x, line.from.y, 0.0f), Orv::SVec3(line.to.x, line.to.y, 0.0f));
        return;
    }
    // Only the dashes of the stretch that crosses the view (widened by the line width) are drawn: the line's
    // parameter range inside the view rectangle, clipped slab by slab.
    const Orv::SVec2 a = mapToView(line.from + drawOrigin);
    const Orv::SVec2 b = mapToView(line.to + drawOrigin);
    const Orv::SVec2 view = getViewSize();
    float enter = 0.0f;
    float leave = 1.0f;
    const auto clip = [&](float start, float delta, float low, float high) {
        if (delta == 0.0f) {
            return start >= low && start <= high;
        }
        float t0 = (low - start) / delta;
        float t1 = (high - start) / delta;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        return enter <= leave;
    };
    const float margin = width + 2.0f;
    const float low = std::max(0.0f, m_rows_top) - margin;
    const float high = std::min(view.y, m_rows_bottom) + margin;
    if (!clip(a.x, b.x - a.x, -margin, view.x + margin) || !clip(a.y, b.y - a.y, low, high)) {
        return;
    }
    // From the first dash that reaches the visible stretch, by whole periods from the start, so that the pattern
    // stands still while the view scrolls; to where the line leaves the widened view.
    const float first = std::floor(enter * length / period) * period;
    const float last = std::min(length, std::max(leave * length, first));
    // Content units along this line to view pixels (the zoom may differ per axis).
    const float pixelsPerUnit = (b - a).length() / length;
    const Orv::SVec2 from = a + (b - a) * (first / length);
    const Orv::SVec2 to = a + (b - a) * (last / length);
    graphics()->drawDashedLine(Orv::SPen(line.color, width, Orv::EStrokeAlign::Center, Orv::ECapStyle::Flat),
                               Orv::SVec3(from.x, from.y, 0.0f), Orv::SVec3(to.x, to.y, 0.0f),
                               line.dashLength * pixelsPerUnit, line.gapLength * pixelsPerUnit, 0.0f);
}

void UIDrawingView::fillRectOpaqueFast(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size,
                                       bool insideCovered) {
    Orv::SGraphics* const g = graphics();
    // The view rectangle exactly as the canvas's fillRect hands it on, then the graphics layer's pixels.
    const Orv::SVec2 shift = centerOffset + offset;
    const Orv::SVec2 start(position.x + drawOrigin.x, position.y + drawOrigin.y);
    const Orv::SVec2 topLeft(start.x * zoom.x + shift.x, start.y * zoom.y + shift.y);
    const Orv::SVec2 bottomRight((start.x + size.x) * zoom.x + shift.x, (start.y + size.y) * zoom.y + shift.y);
    const Orv::SVec2 extent = bottomRight - topLeft;
    const Orv::SVec3 at = g->getPositionOffset();
    const float dpi = g->getDpi();
    float rl = topLeft.x + at.x;
    float rt = topLeft.y + at.y;
    float rr = topLeft.x + extent.x + at.x;
    float rb = topLeft.y + extent.y + at.y;
    if (dpi != 1.0f) {
        rl *= dpi;
        rt *= dpi;
        rr *= dpi;
        rb *= dpi;
    }
    const bool align = g->isAutoPixelAlignment();
    const auto snap = [align](float v) { return align ? std::roundf(v) : v; };
    const float left = snap(rl) + 0.5f;
    const float top = snap(rt) + 0.5f;
    const float right = snap(rr - 1.0f) + 0.5f;
    const float bottom = snap(rb - 1.0f) + 0.5f;
    // Pixels whose centres lie inside the solid quad: every one of them takes the plain colour.
    const float x0 = std::ceil(left);
    const float x1 = std::floor(right);
    const float y0 = std::ceil(top);
    const float y1 = std::floor(bottom);
    const bool plain = color.a >= 1.0f && g->getAntiAliasing() && !g->getScreenSpace() &&
                       g->getMaskTexture() == nullptr && g->getModelMatrix() == Orv::SMatrix4x4::Identity() &&
                       PlainEffect(*g);
    if (!plain || !(x1 - x0 >= MinClearedSide) || !(y1 - y0 >= MinClearedSide) || !(std::fabs(x1) < 1e7f) ||
        !(std::fabs(y1) < 1e7f) || !(std::fabs(x0) < 1e7f) || !(std::fabs(y0) < 1e7f)) {
        fillRect(color, position, size);
        return;
    }

    // The block, held to the current clip and the surface.
    const Orv::SRect saved = g->getScissor();
    const Orv::SSize surface = g->getSize();
    Orv::SRect block(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                     static_cast<int32_t>(y1));
    block.left = std::max(block.left, 0);
    block.top = std::max(block.top, 0);
    block.right = std::min(block.right, surface.width);
    block.bottom = std::min(block.bottom, surface.height);
    if (saved.right >= saved.left && saved.bottom >= saved.top) {
        block.left = std::max(block.left, saved.left);
        block.top = std::max(block.top, saved.top);
        block.right = std::min(block.right, saved.right);
        block.bottom = std::min(block.bottom, saved.bottom);
    }
    if (block.right > block.left && block.bottom > block.top && !insideCovered) {
        g->setScissor(block);
        g->clear(color);
        g->setScissor(saved);
    }

    const Orv::SColorF faded(color.r, color.g, color.b, 0.0f);
    const Orv::SVertexData vertices[12] = {
        {Orv::SVec3(left, top, 0.0f), Orv::SVec2(0.0f, 0.0f), color},
        {Orv::SVec3(right, top, 0.0f), Orv::SVec2(0.0f, 0.0f), color},
        {Orv::SVec3(right, bottom, 0.0f), Orv::SVec2(0.0f, 0.0f), color},
        {Orv::SVec3(left, bottom, 0.0f), Orv::SVec2(0.0f, 0.0f), color},
        {Orv::SVec3(left - 1.0f, top - 1.0f, 0.0f), Orv::SVec2(0.0f, 0.0f), faded},
        {Orv::SVec3(right + 1.0f, top - 1.0f, 0.0f), Orv::SVec2(0.0f, 0.0f), faded},
        {Orv::SVec3(right + 1.0f, bottom + 1.0f, 0.0f), Orv::SVec2(0.0f, 0.0f), faded},
        {Orv::SVec3(left - 1.0f, bottom + 1.0f, 0.0f), Orv::SVec2(0.0f, 0.0f), faded},
        {Orv::SVec3(x0, y0, 0.0f), Orv::SVec2(0.0f, 0.0f), color},
        {Orv::SVec3(x1, y0, 0.0f), Orv::SVec2(0.0f, 0.0f), color},
        {Orv::SVec3(x1, y1, 0.0f), Orv::SVec2(0.0f, 0.0f), color},
        {Orv::SVec3(x0, y1, 0.0f), Orv::SVec2(0.0f, 0.0f), color},
    };
    // Already in pixels.
    g->setPositionOffset(Orv::SVec3(0.0f, 0.0f, at.z));
    g->setDpi(1.0f);
    g->drawVertices(vertices, 12, RimIndices, 48);
    g->setDpi(dpi);
    g->setPositionOffset(at);
}

void UIDrawingView::drawShape(const GeneratorGraph::Shape& shape, bool debug) {
    const float zx = zoom.x;
    const Orv::SVec2 view = getViewSize();
    // Whether the content rectangle (position, size) meets the view, after the drawing origin and zoom.
    const auto visible = [&](Orv::SVec2 position, Orv::SVec2 size, float grow) {
        const Orv::SVec2 a = mapToView(position + drawOrigin);
        const Orv::SVec2 b = mapToView(position + size + drawOrigin);
        const float left = std::min(a.x, b.x) - grow;
        const float right = std::max(a.x, b.x) + grow;
        const float top = std::min(a.y, b.y) - grow;
        const float bottom = std::max(a.y, b.y) + grow;
        // Rows of a paint held to a band keep two units' margin: an edge's anti-aliased fringe may reach in.
        return right >= 0.0f && left <= view.x && bottom >= std::max(0.0f, m_rows_top - 2.0f) &&
               top <= std::min(view.y, m_rows_bottom + 2.0f);
    };

    if (const auto* line = dynamic_cast<const Graph::Shape_Line*>(&shape)) {
        const float width = debug ? line->width : line->width * zx;
        // Half the width, the anti-aliased fringe and a pixel of alignment around the line's box.
        if (!visible(line->from, line->to - line->from, width * 0.5f + 2.0f)) {
            return;
        }
        const Orv::SVec3 from(line->from.x, line->from.y, 0.0f);
        if (line->dashLength > 0.0f && line->gapLength > 0.0f) {
            drawDashedLine(*line, width);
            return;
        }
        drawLine(line->color, width, from, Orv::SVec3(line->to.x, line->to.y, 0.0f));
        return;
    }
    if (const auto* rect = dynamic_cast<const Graph::Shape_Rect*>(&shape)) {
        const float stroke = debug ? rect->width : rect->width * 0.5f * zx;
        if (!visible(rect->position, rect->size, stroke)) {
            return;
        }
        const Orv::SVec3 at(rect->position.x, rect->position.y, 0.0f);
        if (rect->filled) {
            fillRectOpaqueFast(rect->color, at, rect->size);
        } else {
            drawRect(rect->color, stroke, Orv::EStrokeAlign::Center, at, rect->size);
        }
        return;
    }
    if (const auto* ellipse = dynamic_cast<const Graph::Shape_Ellipse*>(&shape)) {
        const float stroke = debug ? ellipse->width : ellipse->width * 0.5f * zx;
        if (!visible(ellipse->position, ellipse->size, (ellipse->filled ? 0.0f : stroke) + 2.0f)) {
            return;
        }
        const Orv::SVec3 at(ellipse->position.x, ellipse->position.y, 0.0f);
        if (ellipse->filled) {
            fillEllipse(ellipse->color, at, ellipse->size);
        } else {
            drawEllipse(ellipse->color, stroke, at, ellipse->size);
        }
        return;
    }
    if (const auto* svg = dynamic_cast<const Graph::Shape_Svg*>(&shape)) {
        if (visible(svg->position, svg->size, 0.0f)) {
            drawSvgIcon(svg->svg, svg->color, Orv::SVec3(svg->position.x, svg->position.y, 0.0f), svg->size);
        }
        return;
    }
    if (const auto* text = dynamic_cast<const Graph::Shape_Text*>(&shape)) {
        // Laying a text out costs far more than drawing it, so texts far off the view are skipped first: no
        // line of the block, whatever its anchor and rotation, reaches further from the position than the
        // font size times the byte count plus two line heights a line.
        const auto lines =
            static_cast<float>(std::count(text->text.data(), text->text.data() + text->text.size(), '\n') + 1);
        const float reach = 2.0f * text->fontSize * (static_cast<float>(text->text.size()) + 2.0f * lines);
        if (!visible(text->position, Orv::SVec2(0.0f, 0.0f), reach * zoom.y)) {
            return;
        }
        drawText(text->color, text->background, text->text, text->fontSize, text->position, text->rotation,
                 text->anchor, 0.7f, false);
        return;
    }
    if (const auto* image = dynamic_cast<const Graph::Shape_Image*>(&shape)) {
        if (visible(image->position, image->size, 0.0f)) {
            drawTexture(image->image, image->color, Orv::SVec3(image->position.x, image->position.y, 0.0f),
                        image->size);
        }
    }
}

} // namespace Qvk
