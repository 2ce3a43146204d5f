#include "app/generator/UIDrawingView.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SPen.h"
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

} // namespace

void UIDrawingView::ConstructArgs::construct() {
    UICanvas::ConstructArgs::construct();
    useRenderTarget = true;
}

UIDrawingView::UIDrawingView() {
    pixelAlignment = false;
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

void UIDrawingView::drawDashedLine(const GeneratorGraph::Shape_Line& line, float width) {
    Orv::SVec2 direction = line.to - line.from;
    const float length = direction.length();
    if (!(length > 0.0f)) {
        return;
    }
    direction = direction.normalize(1e-8f);
    const float period = line.dashLength + line.gapLength;
    // Gaps narrower than a pixel on screen do not show: the line is drawn whole, as it looks.
    const float pixelsPerUnit = std::max(zoom.x, zoom.y);
    if (line.gapLength * pixelsPerUnit < 1.0f || length / period > static_cast<float>(MaxDashesPerLine)) {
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
    if (!clip(a.x, b.x - a.x, -margin, view.x + margin) || !clip(a.y, b.y - a.y, -margin, view.y + margin)) {
        return;
    }
    // The first dash that reaches the visible stretch, by whole periods from the start.
    float s = std::floor(enter * length / period) * period;
    const float end = leave * length;
    do {
        const Orv::SVec2 from = line.from + direction * s;
        const Orv::SVec2 to = line.from + direction * std::min(s + line.dashLength, length);
        drawLine(line.color, width, Orv::SVec3(from.x, from.y, 0.0f), Orv::SVec3(to.x, to.y, 0.0f));
        s += period;
    } while (length > s && end >= s);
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
        return right >= 0.0f && left <= view.x && bottom >= 0.0f && top <= view.y;
    };

    if (const auto* line = dynamic_cast<const Graph::Shape_Line*>(&shape)) {
        const float width = debug ? line->width : line->width * zx;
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
            fillRect(rect->color, at, rect->size);
        } else {
            drawRect(rect->color, stroke, Orv::EStrokeAlign::Center, at, rect->size);
        }
        return;
    }
    if (const auto* ellipse = dynamic_cast<const Graph::Shape_Ellipse*>(&shape)) {
        const Orv::SVec3 at(ellipse->position.x, ellipse->position.y, 0.0f);
        if (ellipse->filled) {
            fillEllipse(ellipse->color, at, ellipse->size);
        } else {
            drawEllipse(ellipse->color, debug ? ellipse->width : ellipse->width * 0.5f * zx, at, ellipse->size);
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
