/*
 * Checks that each GeneratorGraph builder appends one shape, in call order, carrying the values it
 * was given. Filled rectangles and ellipses get width 0, and addImage turns its opacity into a
 * white colour with that alpha. Debug lines go to a list of their own and never appear among the
 * shapes. clear empties both lists and the graph keeps accepting shapes afterwards.
 */
#include "qvkeditor/generator/GeneratorGraph.h"

#include <gtest/gtest.h>

namespace {

using Graph = Qvk::GeneratorGraph;
// Red has alpha 0.5, so a wrong colour or alpha shows up in the comparisons.
const Orv::SColorF Black(0.0f, 0.0f, 0.0f, 1.0f);
const Orv::SColorF Red(1.0f, 0.0f, 0.0f, 0.5f);

// dynamic_cast gives null when the shape at index is another type, so the callers' ASSERT_NE
// checks the type as well. The index is not bounds-checked; callers assert the list size first.
template <typename T> const T* ShapeAt(const Graph& graph, unsigned index) {
    return dynamic_cast<const T*>(graph.getShapes()[index]);
}

TEST(GeneratorGraph, BuildersAppendShapesWithTheirValuesInOrder) {
    Graph graph;
    graph.addLine(Red, 0.3f, Orv::SVec2(1.0f, 2.0f), Orv::SVec2(3.0f, 4.0f), 1.5f, 0.5f);
    graph.addRect(Black, 0.2f, Orv::SVec2(5.0f, 6.0f), Orv::SVec2(7.0f, 8.0f));
    // The solid builders take no width; the filled shapes they make must report width 0.
    graph.addSolidRect(Red, Orv::SVec2(1.0f, 1.0f), Orv::SVec2(2.0f, 2.0f));
    graph.addEllipse(Black, 0.4f, Orv::SVec2(0.0f, 0.0f), Orv::SVec2(9.0f, 3.0f));
    graph.addSolidEllipse(Black, Orv::SVec2(2.0f, 3.0f), Orv::SVec2(4.0f, 4.0f));
    graph.addText(Black, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.0f), Orv::U8String("A\nB"), 5, Orv::SVec2(10.0f, 20.0f),
                  90.0f, Orv::SVec2(0.5f, 1.0f));
    // A null image pointer is accepted and stored like any other.
    graph.addImage(nullptr, 0.5f, Orv::SVec2(3.0f, 3.0f), Orv::SVec2(6.0f, 2.0f));
    graph.addSvg(Red, nullptr, Orv::SVec2(1.0f, 2.0f), Orv::SVec2(3.0f, 4.0f));

    // Eight builder calls must give eight shapes, indexed 0 to 7 in call order.
    ASSERT_EQ(graph.getShapes().size(), 8);
    EXPECT_TRUE(graph.getDebugShapes().empty());

    const auto* line = ShapeAt<Graph::Shape_Line>(graph, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->color, Red);
    EXPECT_FLOAT_EQ(line->width, 0.3f);
    EXPECT_EQ(line->from, Orv::SVec2(1.0f, 2.0f));
    EXPECT_EQ(line->to, Orv::SVec2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(line->dashLength, 1.5f);
    EXPECT_FLOAT_EQ(line->gapLength, 0.5f);

    const auto* outlined = ShapeAt<Graph::Shape_Rect>(graph, 1);
    ASSERT_NE(outlined, nullptr);
    EXPECT_FALSE(outlined->filled);
    EXPECT_FLOAT_EQ(outlined->width, 0.2f);
    EXPECT_EQ(outlined->position, Orv::SVec2(5.0f, 6.0f));
    EXPECT_EQ(outlined->size, Orv::SVec2(7.0f, 8.0f));

    // Both rectangle builders produce Shape_Rect, and only the filled flag and width tell them
    // apart.
    const auto* solid = ShapeAt<Graph::Shape_Rect>(graph, 2);
    ASSERT_NE(solid, nullptr);
    EXPECT_TRUE(solid->filled);
    EXPECT_EQ(solid->width, 0.0f);
    EXPECT_EQ(solid->color, Red);

    const auto* ellipse = ShapeAt<Graph::Shape_Ellipse>(graph, 3);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_FALSE(ellipse->filled);
    EXPECT_FLOAT_EQ(ellipse->width, 0.4f);

    const auto* solidEllipse = ShapeAt<Graph::Shape_Ellipse>(graph, 4);
    ASSERT_NE(solidEllipse, nullptr);
    EXPECT_TRUE(solidEllipse->filled);
    EXPECT_EQ(solidEllipse->width, 0.0f);
    EXPECT_EQ(solidEllipse->position, Orv::SVec2(2.0f, 3.0f));

    const auto* text = ShapeAt<Graph::Shape_Text>(graph, 5);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text.data(), "A\nB");
    EXPECT_EQ(text->fontSize, 5.0f);
    // A fully transparent background is stored as given, not dropped.
    EXPECT_EQ(text->background.a, 0.0f);
    EXPECT_EQ(text->position, Orv::SVec2(10.0f, 20.0f));
    EXPECT_EQ(text->rotation, 90.0f);
    EXPECT_EQ(text->anchor, Orv::SVec2(0.5f, 1.0f));

    const auto* image = ShapeAt<Graph::Shape_Image>(graph, 6);
    ASSERT_NE(image, nullptr);
    // The image's 0.5 opacity becomes the alpha of a white colour.
    EXPECT_EQ(image->color, Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_EQ(image->size, Orv::SVec2(6.0f, 2.0f));

    const auto* svg = ShapeAt<Graph::Shape_Svg>(graph, 7);
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->color, Red);
    EXPECT_EQ(svg->svg, nullptr);
}

TEST(GeneratorGraph, DebugLinesStayOutOfTheShapes) {
    Graph graph;
    graph.addSolidRect(Black, Orv::SVec2(0.0f, 0.0f), Orv::SVec2(1.0f, 1.0f));
    // Goes only into the debug list; the shape count stays at 1.
    graph.addDebugLine(Red, 0.1f, Orv::SVec2(0.0f, 0.0f), Orv::SVec2(5.0f, 0.0f), 0.0f, 0.0f);

    ASSERT_EQ(graph.getShapes().size(), 1);
    ASSERT_EQ(graph.getDebugShapes().size(), 1);
    const auto* line = dynamic_cast<const Graph::Shape_Line*>(graph.getDebugShapes()[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->to, Orv::SVec2(5.0f, 0.0f));
}

TEST(GeneratorGraph, ClearEmptiesBothListsAndTheGraphStaysUsable) {
    Graph graph;
    // Clearing a graph that is still empty must be harmless.
    graph.clear();
    EXPECT_TRUE(graph.getShapes().empty());
    EXPECT_TRUE(graph.getDebugShapes().empty());

    // Forty entries in each list, so clear has to empty lists holding many entries.
    for (int i = 0; i < 40; ++i) {
        graph.addLine(Black, 0.1f, Orv::SVec2(0.0f, 0.0f), Orv::SVec2(1.0f, 1.0f), 0.0f, 0.0f);
        graph.addDebugLine(Black, 0.1f, Orv::SVec2(0.0f, 0.0f), Orv::SVec2(1.0f, 1.0f), 0.0f, 0.0f);
    }
    graph.clear();
    EXPECT_TRUE(graph.getShapes().empty());
    EXPECT_TRUE(graph.getDebugShapes().empty());

    graph.addText(Black, Black, Orv::U8String("kept until the graph dies"), 3, Orv::SVec2(0.0f, 0.0f), 0.0f,
                  Orv::SVec2(0.0f, 0.0f));
    EXPECT_EQ(graph.getShapes().size(), 1); // destroyed by the destructor (the leak checker watches)
}

} // namespace
