/*
 * Fills a GeneratorGraph with heap-allocated shapes. Each add method builds one Shape subclass,
 * copies its arguments into it and appends the pointer to the main list, or to the debug list for
 * addDebugLine, so the order of the calls is the drawing order. clear and the destructor delete
 * every shape in both lists through DestroyShapes, while images and SVGs are only pointed to.
 */
#include "qvkeditor/generator/GeneratorGraph.h"

#include <utility>

namespace Qvk {

namespace {

// Shared by addLine and addDebugLine so that both lists hold the same shape type. The caller owns
// the returned object.
GeneratorGraph::Shape_Line* MakeLine(const Orv::SColorF& color, float width, const Orv::SVec2& from,
                                     const Orv::SVec2& to, float dashLength, float gapLength) {
    auto* line = new GeneratorGraph::Shape_Line();
    line->color = color;
    line->width = width;
    line->from = from;
    line->to = to;
    line->dashLength = dashLength;
    line->gapLength = gapLength;
    return line;
}

// Serves Shape_Rect and Shape_Ellipse, which declare the same members; any T used here needs
// color, width, filled, position and size.
template <typename T>
T* MakeBox(const Orv::SColorF& color, float lineWidth, bool filled, const Orv::SVec2& position,
           const Orv::SVec2& size) {
    auto* shape = new T();
    shape->color = color;
    shape->width = lineWidth;
    shape->filled = filled;
    shape->position = position;
    shape->size = size;
    return shape;
}

} // namespace

// Shape has a virtual destructor, so deleting through Shape* in clear also destroys each
// subclass's members, such as the text of a Shape_Text.
GeneratorGraph::~GeneratorGraph() {
    clear();
}

void GeneratorGraph::DestroyShapes(Orv::SArray<Shape*>& shapes) {
    for (Shape* shape : shapes) {
        delete shape;
    }
    // Emptying the array after the deletes leaves no dangling pointers, so the graph can be filled
    // again.
    shapes.clear();
}

void GeneratorGraph::clear() {
    DestroyShapes(m_shapes);
    DestroyShapes(m_debugShapes);
}

void GeneratorGraph::addLine(const Orv::SColorF& color, float width, const Orv::SVec2& from, const Orv::SVec2& to,
                             float dashLength, float gapLength) {
    m_shapes.append(MakeLine(color, width, from, to, dashLength, gapLength));
}

void GeneratorGraph::addDebugLine(const Orv::SColorF& color, float width, const Orv::SVec2& from, const Orv::SVec2& to,
                                  float dashLength, float gapLength) {
    m_debugShapes.append(MakeLine(color, width, from, to, dashLength, gapLength));
}

void GeneratorGraph::addRect(const Orv::SColorF& color, float lineWidth, const Orv::SVec2& position,
                             const Orv::SVec2& size) {
    m_shapes.append(MakeBox<Shape_Rect>(color, lineWidth, false, position, size));
}

void GeneratorGraph::addSolidRect(const Orv::SColorF& color, const Orv::SVec2& position, const Orv::SVec2& size) {
    // Filled shapes carry a line width of 0, since no outline is drawn.
    m_shapes.append(MakeBox<Shape_Rect>(color, 0.0f, true, position, size));
}

void GeneratorGraph::addEllipse(const Orv::SColorF& color, float lineWidth, const Orv::SVec2& position,
                                const Orv::SVec2& size) {
    m_shapes.append(MakeBox<Shape_Ellipse>(color, lineWidth, false, position, size));
}

void GeneratorGraph::addSolidEllipse(const Orv::SColorF& color, const Orv::SVec2& position, const Orv::SVec2& size) {
    m_shapes.append(MakeBox<Shape_Ellipse>(color, 0.0f, true, position, size));
}

void GeneratorGraph::addSvg(const Orv::SColorF& color, Orv::SSvgImage* svg, const Orv::SVec2& position,
                            const Orv::SVec2& size) {
    auto* shape = new Shape_Svg();
    shape->color = color;
    shape->svg = svg;
    shape->position = position;
    shape->size = size;
    m_shapes.append(shape);
}

void GeneratorGraph::addText(const Orv::SColorF& color, const Orv::SColorF& background, Orv::U8String text,
                             short fontSize, const Orv::SVec2& position, float rotation, const Orv::SVec2& anchor) {
    auto* shape = new Shape_Text();
    shape->color = color;
    shape->background = background;
    // The text is taken by value and moved in, so a caller passing a temporary does not pay for a
    // second copy.
    shape->text = std::move(text);
    shape->fontSize = static_cast<float>(fontSize);
    shape->position = position;
    shape->rotation = rotation;
    shape->anchor = anchor;
    m_shapes.append(shape);
}

void GeneratorGraph::addImage(Orv::SImage* image, float opacity, const Orv::SVec2& position, const Orv::SVec2& size) {
    auto* shape = new Shape_Image();
    shape->color = Orv::SColorF(1.0f, 1.0f, 1.0f, opacity);
    shape->image = image;
    shape->position = position;
    shape->size = size;
    m_shapes.append(shape);
}

} // namespace Qvk
