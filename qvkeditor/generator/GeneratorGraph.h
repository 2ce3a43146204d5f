#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {
class SImage;
class SSvgImage;
} // namespace Orv

namespace Qvk {

// One page of generated output as a flat list of simple shapes in drawing order. Lengths and positions
// are millimetres on the page, origin at the top-left corner, y growing downward. The graph owns every
// shape of both lists; images and SVG images are only referenced and must outlive the graph.
class GeneratorGraph {
public:
    class Shape {
    public:
        Shape() = default;
        explicit Shape(const Orv::SColorF& color_) : color(color_) {}
        virtual ~Shape() = default;

        Orv::SColorF color;
    };

    // Solid when dashLength or gapLength is 0 or less.
    class Shape_Line : public Shape {
    public:
        float width = 0.0f; // mm
        Orv::SVec2 from;
        Orv::SVec2 to;
        float dashLength = 0.0f; // mm
        float gapLength = 0.0f;  // mm
    };

    // Axis-aligned rectangle with its top-left corner at position; outlined with `width` unless filled.
    class Shape_Rect : public Shape {
    public:
        float width = 0.0f; // mm, 0 for filled shapes
        bool filled = false;
        Orv::SVec2 position;
        Orv::SVec2 size;
    };

    // The ellipse inscribed in the rectangle position/size.
    class Shape_Ellipse : public Shape {
    public:
        float width = 0.0f;
        bool filled = false;
        Orv::SVec2 position;
        Orv::SVec2 size;
    };

    class Shape_Svg : public Shape {
    public:
        Orv::SSvgImage* svg = nullptr; // not owned
        Orv::SVec2 position;
        Orv::SVec2 size;
    };

    // Lines separated by "\n", placed so that the point `anchor` (fractions of the block's width and
    // height, 0,0 = top-left) lies at `position`, rotated about `position`.
    class Shape_Text : public Shape {
    public:
        Orv::SColorF background; // no background band when alpha is 0
        Orv::U8String text;
        float fontSize = 0.0f; // whole millimetres
        Orv::SVec2 position;
        float rotation = 0.0f; // degrees
        Orv::SVec2 anchor;
    };

    // A raster image stretched into position/size; the colour is white with the image's opacity.
    class Shape_Image : public Shape {
    public:
        Orv::SImage* image = nullptr; // not owned
        Orv::SVec2 position;
        Orv::SVec2 size;
    };

    GeneratorGraph() = default;
    // A copy would share the owned shapes, so graphs are not copied.
    GeneratorGraph(const GeneratorGraph&) = delete;
    GeneratorGraph& operator=(const GeneratorGraph&) = delete;
    virtual ~GeneratorGraph();

    void addLine(const Orv::SColorF& color, float width, const Orv::SVec2& from, const Orv::SVec2& to, float dashLength,
                 float gapLength);
    // The same line in the debug list (layout aids such as crop marks; never written to a PDF).
    void addDebugLine(const Orv::SColorF& color, float width, const Orv::SVec2& from, const Orv::SVec2& to,
                      float dashLength, float gapLength);
    void addRect(const Orv::SColorF& color, float lineWidth, const Orv::SVec2& position, const Orv::SVec2& size);
    void addSolidRect(const Orv::SColorF& color, const Orv::SVec2& position, const Orv::SVec2& size);
    void addEllipse(const Orv::SColorF& color, float lineWidth, const Orv::SVec2& position, const Orv::SVec2& size);
    void addSolidEllipse(const Orv::SColorF& color, const Orv::SVec2& position, const Orv::SVec2& size);
    void addSvg(const Orv::SColorF& color, Orv::SSvgImage* svg, const Orv::SVec2& position, const Orv::SVec2& size);
    // fontSize: whole millimetres; rotation: degrees.
    void addText(const Orv::SColorF& color, const Orv::SColorF& background, Orv::U8String text, short fontSize,
                 const Orv::SVec2& position, float rotation, const Orv::SVec2& anchor);
    // opacity 0 to 1, stored as the alpha of a white colour.
    void addImage(Orv::SImage* image, float opacity, const Orv::SVec2& position, const Orv::SVec2& size);

    // Destroys every shape of both lists and empties them.
    void clear();

    Orv::SArray<Shape*>& getShapes() { return m_shapes; }
    const Orv::SArray<Shape*>& getShapes() const { return m_shapes; }
    Orv::SArray<Shape*>& getDebugShapes() { return m_debugShapes; }
    const Orv::SArray<Shape*>& getDebugShapes() const { return m_debugShapes; }

private:
    static void DestroyShapes(Orv::SArray<Shape*>& shapes);

    Orv::SArray<Shape*> m_shapes;
    Orv::SArray<Shape*> m_debugShapes;
};

} // namespace Qvk
