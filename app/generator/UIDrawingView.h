#pragma once

#include "app/pianoroll/UICanvas.h"
#include "qvkeditor/generator/GeneratorGraph.h"

namespace Qvk {

class UIDrawingGeneratorPanel;

// A canvas that draws the drawing generator's shapes (page millimetres as content units) and zooms or
// scrolls with the wheel. Base of the strip page preview. GUI thread only.
class UIDrawingView : public UICanvas {
    ORV_REFLECT_BODY(UIDrawingView);

public:
    class ConstructArgs;

    // Dashes of one dashed line at most; a finer pattern is drawn as one solid line, so that a tiny dash or
    // gap cannot stall the frame.
    static constexpr int MaxDashesPerLine = 4096;

    UIDrawingView();
    ~UIDrawingView() override;
    static ConstructArgs MakeConstructArgs();

    // Scroll-bar callbacks, ratio 0..1; nothing here.
    virtual void scrollToVerticalRatio(float ratio);
    virtual void scrollToHorizontalRatio(float ratio);

    // One wheel turn of `notches` (+1 a notch up) with the pointer at `at` (view pixels): with the zoom
    // modifier (left Ctrl) the zoom grows by a tenth a notch about the pointer, held to [MinZoom, MaxZoom];
    // without it the content moves down 100 pixels a notch.
    void turnWheel(float notches, Orv::SVec2 at, bool zoomModifier);

    UIDrawingGeneratorPanel* getOwnerPanel() const { return m_owner_panel; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Zoom limits of Ctrl + wheel.
    static constexpr float MinZoom = 0.5f;
    static constexpr float MaxZoom = 15.0f;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // turnWheel with the state of left Ctrl.
    Orv::SEventReply onMouseWheel(const Orv::SPointerEvent& event) override;

    // Draws one generator shape. Outlines of rectangles and ellipses are stroked half their width (times the
    // zoom), lines their full width; debug shapes keep their width at any zoom. Shapes wholly outside the
    // view are skipped.
    void drawShape(const GeneratorGraph::Shape& shape, bool debug);

    // Only shapes that reach the view's rows [top, bottom) (layout units) are drawn, until cleared: for a paint
    // that the scissor holds to those rows.
    void setPaintRows(float top, float bottom);
    void clearPaintRows();

    // A filled rectangle as fillRect draws it. An opaque one large on screen has its inside cleared to the colour
    // and only its rim (the solid edge pixels and the anti-aliased fringe) drawn as triangles: the same pixels
    // for a fraction of the rasteriser's work. With `insideCovered` an opaque fill of the same rectangle follows, whose
    // clear covers this one's: only the rim is drawn.
    void fillRectOpaqueFast(const Orv::SColorF& color, Orv::SVec3 position, Orv::SVec2 size,
                            bool insideCovered = false);

private:
    // Dashes of `dashLength` after gaps of `gapLength` from the line's start, the stretch across the view in one
    // call of the graphics layer; a pattern too fine for the screen (gaps under a pixel, or more than
    // MaxDashesPerLine dashes) as one solid line.
    void drawDashedLine(const GeneratorGraph::Shape_Line& line, float width);

    UIDrawingGeneratorPanel* m_owner_panel = nullptr; // not owned
    float m_rows_top = -1e30f;                        // setPaintRows, layout units of the view
    float m_rows_bottom = 1e30f;
};

class UIDrawingView::ConstructArgs : public UICanvas::ConstructArgs {
public:
    // Focusable, clipped to its bounds, with its own render target.
    void construct() override;

    UIDrawingGeneratorPanel* ownerPanel = nullptr;
};

} // namespace Qvk
