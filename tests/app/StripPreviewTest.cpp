// The strip page preview drawn without a display: pages one below the other, centred and labelled, the
// content size and the scroll range they give, the offset clamp and the scroll bars that follow it, the wheel's
// zoom limits, and the stroke widths and dashes of the generator's shapes, measured in the pixels. Then the
// generator panel around it, frame by frame: what it builds for the program, regenerating after an edit or
// the pointer's entry, the program choice, a new program at the old one's address, and the sidebar limits.

#include "tests/app/GeneratorTestProject.h"
#include "tests/app/OffscreenViewTest.h"

#include "app/generator/UIDrawingGeneratorPanel.h"
#include "app/generator/UIDrawingView.h"
#include "app/generator/UIPDFDrawingView.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvgui/controls/SComboBox.h"
#include "orvgui/controls/SScrollBar.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SBox.h"
#include "qvkeditor/generator/GeneratorGraph.h"
#include "qvkeditor/generator/GeneratorStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using AppTest::GeneratorEditor;
using AppTest::PagesProgram;
using Orv::SVec2;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

constexpr unsigned Width = 1000;
constexpr unsigned Height = 720;

using Page = PagesProgram::Page;
using Shape = Qvk::GeneratorGraph::Shape;

// Draws a list of shapes on a page at the content origin, for measuring.
class ShapeView : public Qvk::UIDrawingView {
public:
    std::vector<std::pair<const Shape*, bool>> shapes; // shape, debug

protected:
    void onRender() override {
        for (const auto& [shape, debug] : shapes) {
            drawShape(*shape, debug);
        }
    }
};

bool Bright(const Rgba& pixel) {
    return pixel.r > 128 && pixel.g > 128 && pixel.b > 128;
}

// Coverage summed along a row from x0 to x1 (pixels fully white count 1).
float RowCoverage(const Picture& picture, unsigned y, unsigned x0, unsigned x1) {
    float sum = 0.0f;
    for (unsigned x = x0; x < x1; ++x) {
        sum += static_cast<float>(picture.at(x, y).r) / 255.0f;
    }
    return sum;
}

float ColumnCoverage(const Picture& picture, unsigned x, unsigned y0, unsigned y1) {
    float sum = 0.0f;
    for (unsigned y = y0; y < y1; ++y) {
        sum += static_cast<float>(picture.at(x, y).r) / 255.0f;
    }
    return sum;
}

// Bright pixels inside the rectangle [x0, x1) x [y0, y1).
int BrightIn(const Picture& picture, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    int count = 0;
    for (unsigned y = y0; y < y1; ++y) {
        for (unsigned x = x0; x < x1; ++x) {
            count += Bright(picture.at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

class StripPreview : public AppTest::OffscreenViewTest {
protected:
    StripPreview() : OffscreenViewTest(Width, Height, false) {}

    void SetUp() override {
        OffscreenViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        generator = std::make_unique<GeneratorEditor>();
    }
    void TearDown() override {
        for (Orv::SWidget* widget : widgets) {
            widget->destroyAll(true);
        }
        generator.reset();
        OffscreenViewTest::TearDown();
    }

    template <typename V> V* make(SVec2 size = SVec2(static_cast<float>(Width), static_cast<float>(Height))) {
        auto* view = new V();
        typename V::ConstructArgs args = V::MakeConstructArgs();
        args.useRenderTarget = false;
        view->construct(&args);
        view->setSize(size);
        widgets.push_back(view);
        return view;
    }
    Orv::SScrollBar* makeBar(bool vertical) {
        Orv::SScrollBar::ConstructArgs args = Orv::SScrollBar::MakeConstructArgs();
        args.Vertical(vertical);
        auto* bar = new Orv::SScrollBar();
        bar->construct(&args);
        widgets.push_back(bar);
        return bar;
    }
    Picture paint(Qvk::UICanvas* view, const std::string& name) { return paintView(view, name); }
    // A page of 211 x 297 and one of 100 x 100 (mm).
    void twoPages() { generator->setPages({{SVec2(211.0f, 297.0f), nullptr}, {SVec2(100.0f, 100.0f), nullptr}}); }

    std::unique_ptr<GeneratorEditor> generator;
    std::vector<Orv::SWidget*> widgets;
};

TEST_F(StripPreview, PagesStandOneBelowTheOtherCentredAndLabelled) {
    twoPages();
    auto* view = make<Qvk::UIPDFDrawingView>();
    EXPECT_EQ(view->zoom, SVec2(3.0f, 3.0f));
    // (10 + 211 + 10) x 3 wide; (10 + 297 + 10 + 100 + 10) x 3 high.
    EXPECT_EQ(view->getPagesSize(), SVec2(693.0f, 1281.0f));
    EXPECT_EQ(view->getScrollRange(), SVec2(-307.0f, 561.0f));

    const Picture top = paint(view, "StripPreview_Top");
    // The first sheet's left edge half its width (rounded: 106) left of the middle: 500 - 318 = 182.
    EXPECT_TRUE(Bright(top.at(184, 100)));
    EXPECT_TRUE(Bright(top.at(813, 100)));
    EXPECT_FALSE(Bright(top.at(179, 100)));
    EXPECT_FALSE(Bright(top.at(818, 100)));
    EXPECT_TRUE(Bright(top.at(500, 32)));
    EXPECT_FALSE(Bright(top.at(500, 27))) << "a gap of 10 units above the first sheet";
    EXPECT_GT(BrightIn(top, 182, 10, 240, 29), 5) << "the label stands above the sheet's top-left corner";
    EXPECT_EQ(BrightIn(top, 260, 10, 800, 29), 0) << "and nowhere else above it";

    // Scrolled far down: held at the content's end, 561 pixels up.
    view->setOffset(SVec2(0.0f, -5000.0f));
    EXPECT_EQ(view->offset, SVec2(0.0f, -561.0f));
    const Picture bottom = paint(view, "StripPreview_Bottom");
    // Second sheet: top at (10 + 297 + 10) x 3 - 561 = 390, 300 pixels square, centred at 500.
    EXPECT_TRUE(Bright(bottom.at(500, 392)));
    EXPECT_FALSE(Bright(bottom.at(500, 387)));
    EXPECT_TRUE(Bright(bottom.at(352, 688)));
    EXPECT_FALSE(Bright(bottom.at(347, 600)));
    EXPECT_FALSE(Bright(bottom.at(500, 693))) << "a gap of 10 units below the last sheet";
    EXPECT_GT(BrightIn(bottom, 350, 372, 400, 389), 5) << "the second label at content y 317";
}

TEST_F(StripPreview, OffsetClampAndScrollBarsFollowTheContent) {
    twoPages();
    auto* view = make<Qvk::UIPDFDrawingView>();
    Orv::SScrollBar* vertical = makeBar(true);
    Orv::SScrollBar* horizontal = makeBar(false);
    const auto shown = [](Orv::SScrollBar* bar) {
        return bar->getStyle()->getVisibility() != Orv::EVisibility::Collapsed;
    };

    // Narrower than the view: no horizontal scrolling, the pages stay centred.
    view->setOffset(SVec2(200.0f, -280.5f));
    EXPECT_EQ(view->offset, SVec2(0.0f, -280.5f));
    view->syncScrollBars(vertical, horizontal);
    EXPECT_TRUE(shown(vertical));
    EXPECT_FALSE(shown(horizontal));
    EXPECT_FLOAT_EQ(vertical->getPercentage(), 1.0f - 561.0f / 1281.0f);
    EXPECT_FLOAT_EQ(vertical->getValue(), 0.5f);

    // Twice the zoom: 1386 wide, 386 to scroll, half each way from the centre.
    view->zoom = SVec2(6.0f, 6.0f);
    struct Case {
        SVec2 asked;
        SVec2 held;
        float horizontalValue;
    };
    const Case cases[] = {
        {SVec2(500.0f, 100.0f), SVec2(193.0f, 0.0f), 0.0f},
        {SVec2(-500.0f, -1e6f), SVec2(-193.0f, -(2562.0f - 720.0f)), 1.0f},
        {SVec2(0.0f, -100.0f), SVec2(0.0f, -100.0f), 0.5f},
    };
    for (const Case& c : cases) {
        view->setOffset(c.asked);
        EXPECT_EQ(view->offset, c.held) << c.asked.x << ", " << c.asked.y;
        view->syncScrollBars(vertical, horizontal);
        EXPECT_TRUE(shown(horizontal));
        EXPECT_FLOAT_EQ(horizontal->getPercentage(), 1.0f - 386.0f / 1386.0f);
        EXPECT_FLOAT_EQ(horizontal->getValue(), c.horizontalValue);
    }
    // The bars' callbacks scroll back.
    view->scrollToVerticalRatio(1.0f);
    view->scrollToHorizontalRatio(0.25f);
    EXPECT_EQ(view->offset, SVec2(96.5f, -1842.0f));

    // No pages: nothing to scroll, both bars collapse.
    generator->setPages({});
    view->setOffset(SVec2(50.0f, -50.0f));
    EXPECT_EQ(view->offset, SVec2(0.0f, 0.0f));
    EXPECT_EQ(view->getPagesSize(), SVec2(120.0f, 60.0f)) << "the gaps alone, at zoom 6";
    view->syncScrollBars(vertical, horizontal);
    EXPECT_FALSE(shown(vertical));
    EXPECT_FALSE(shown(horizontal));

    // No program at all ("None"): no content.
    generator->instrument->generator->setProgram(-1);
    EXPECT_EQ(view->getPagesSize(), SVec2(0.0f, 0.0f));
    const Picture empty = paint(view, "StripPreview_NoProgram");
    EXPECT_EQ(BrightIn(empty, 0, 0, Width, Height), 0);
}

TEST_F(StripPreview, WheelZoomsWithinItsLimitsAndScrollsAHundredPixelsANotch) {
    twoPages();
    auto* view = make<Qvk::UIPDFDrawingView>();
    struct Case {
        float from;
        float notches;
        float to;
    };
    const Case cases[] = {
        {3.0f, 1.0f, 3.3f},   {3.0f, -1.0f, 2.7f}, {14.5f, 1.0f, 15.0f}, // not 15.95
        {15.0f, 1.0f, 15.0f}, {0.5f, -1.0f, 0.5f}, {0.52f, -1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        view->zoom = SVec2(c.from, c.from);
        view->turnWheel(c.notches, SVec2(500.0f, 300.0f), true);
        EXPECT_FLOAT_EQ(view->zoom.x, c.to) << c.from << " by " << c.notches;
        EXPECT_FLOAT_EQ(view->zoom.y, c.to) << c.from << " by " << c.notches;
    }

    // Zooming keeps the content point under the pointer where it was (vertically: content narrower than the
    // view stays centred).
    view->zoom = SVec2(3.0f, 3.0f);
    view->setOffset(SVec2(0.0f, -300.0f));
    paint(view, "StripPreview_BeforeZoom");
    const SVec2 pointer(600.0f, 400.0f);
    const SVec2 before = view->mapFromView(pointer);
    view->turnWheel(1.0f, pointer, true);
    const SVec2 after = view->mapFromView(pointer);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_EQ(view->offset.x, 0.0f);

    // Without the modifier: a notch up moves the content down 100 pixels, held to the range.
    view->zoom = SVec2(3.0f, 3.0f);
    view->setOffset(SVec2(0.0f, -300.0f));
    view->turnWheel(1.0f, pointer, false);
    EXPECT_EQ(view->offset, SVec2(0.0f, -200.0f));
    view->turnWheel(-2.0f, pointer, false);
    EXPECT_EQ(view->offset, SVec2(0.0f, -400.0f));
    view->turnWheel(5.0f, pointer, false);
    EXPECT_EQ(view->offset, SVec2(0.0f, 0.0f));
    EXPECT_EQ(view->zoom, SVec2(3.0f, 3.0f));
}

TEST_F(StripPreview, StrokesAreHalfTheOutlineWidthTimesTheZoomAndDebugShapesKeepTheirWidth) {
    using Rect = Qvk::GeneratorGraph::Shape_Rect;
    using Ellipse = Qvk::GeneratorGraph::Shape_Ellipse;
    using Line = Qvk::GeneratorGraph::Shape_Line;
    struct Case {
        const char* name;
        float zoom;
        bool debug;
        float pixels; // stroke width on screen
    };
    const Case cases[] = {
        {"Zoom3", 3.0f, false, 1.5f},
        {"Zoom3Debug", 3.0f, true, 1.0f},
        {"Zoom6", 6.0f, false, 3.0f},
        {"Zoom6Debug", 6.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        auto* view = make<ShapeView>(SVec2(400.0f, 300.0f));
        view->zoom = SVec2(c.zoom, c.zoom);
        view->offset = SVec2(20.0f, 20.0f);
        Rect rect;
        rect.color = Orv::SColorF::White;
        rect.width = 1.0f;
        rect.position = SVec2(0.0f, 0.0f);
        rect.size = SVec2(20.0f, 20.0f);
        Ellipse ellipse;
        ellipse.color = Orv::SColorF::White;
        ellipse.width = 1.0f;
        ellipse.position = SVec2(30.0f, 0.0f);
        ellipse.size = SVec2(10.0f, 20.0f);
        Line line;
        line.color = Orv::SColorF::White;
        line.width = 1.0f;
        line.from = SVec2(0.0f, 30.0f);
        line.to = SVec2(20.0f, 30.0f);
        view->shapes = {{&rect, c.debug}, {&ellipse, c.debug}, {&line, c.debug}};
        const Picture picture = paint(view, std::string("StripPreview_Stroke") + c.name);
        const auto z = static_cast<unsigned>(c.zoom);
        // Across the rectangle's left side and the ellipse's left end, half-way down.
        const unsigned middle = 20 + 10 * z;
        EXPECT_NEAR(RowCoverage(picture, middle, 10, 20 + 5 * z), c.pixels, 0.3f) << c.name << " rectangle";
        EXPECT_NEAR(RowCoverage(picture, middle, 20 + 25 * z, 20 + 35 * z), c.pixels, 0.4f) << c.name << " ellipse";
        // Lines take their full width times the zoom (debug: the width alone).
        const float lineWidth = c.debug ? 1.0f : c.zoom;
        EXPECT_NEAR(ColumnCoverage(picture, 20 + 10 * z, 20 + 25 * z, 20 + 35 * z), lineWidth, 0.3f)
            << c.name << " line";
    }
}

TEST_F(StripPreview, DashedLinesShortOrFinePatternsAndTheDashCap) {
    using Line = Qvk::GeneratorGraph::Shape_Line;
    auto* view = make<ShapeView>(SVec2(400.0f, 100.0f));
    view->zoom = SVec2(1.0f, 1.0f);
    const auto lineOf = [](float length, float dash, float gap) {
        Line line;
        line.color = Orv::SColorF::White;
        line.width = 4.0f;
        line.from = SVec2(10.0f, 50.0f);
        line.to = SVec2(10.0f + length, 50.0f);
        line.dashLength = dash;
        line.gapLength = gap;
        return line;
    };
    struct Case {
        const char* name;
        Line line;
        // Pixels lit along the line. A dash covers its length, its edges box-filtered (the edge pixels half lit);
        // where the line's end cuts a dash, the end lies half a pixel further out, as a solid line's ends do.
        float covered;
    };
    const Case cases[] = {
        // Shorter than one dash: one segment of the whole length, the end cutting the dash.
        {"Short", lineOf(30.0f, 50.0f, 10.0f), 30.0f + 0.5f},
        // 100 long in dashes of 10 and gaps of 10: five dashes, and the half pixel of a sixth at the end.
        {"Dashed", lineOf(100.0f, 10.0f, 10.0f), 50.0f + 0.5f},
        // A gap alone does not dash.
        {"NoDash", lineOf(100.0f, 0.0f, 10.0f), 100.0f + 1.0f},
        // A pattern far finer than a pixel would take millions of dashes: one solid line instead.
        {"Fine", lineOf(300.0f, 1e-6f, 1e-6f), 300.0f + 1.0f},
        // Gaps under a pixel on screen do not show: one line.
        {"NarrowGaps", lineOf(300.0f, 4.0f, 0.9f), 300.0f + 1.0f},
        // Far past the view's right edge: every visible dash is there (10..20, 30..40, ... 390..400).
        {"PastTheEdge", lineOf(1000.0f, 10.0f, 10.0f), 200.0f},
    };
    for (const Case& c : cases) {
        view->shapes = {{&c.line, true}};
        const Picture picture = paint(view, std::string("StripPreview_Dash") + c.name);
        EXPECT_NEAR(RowCoverage(picture, 50, 0, 400), c.covered, 0.75f) << c.name;
    }
}

TEST_F(StripPreview, DashedLinesKeepTheirPatternAtEveryZoomAndScroll) {
    // A grid line's pattern (dashes 4, gaps 1) stays anchored at the line's start wherever the view shows it: the
    // middles of its dashes are lit and those of its gaps dark. At zoom 0.5 the gaps are under a pixel: solid.
    using Line = Qvk::GeneratorGraph::Shape_Line;
    Line line;
    line.color = Orv::SColorF::White;
    line.width = 1.0f;
    line.from = SVec2(0.0f, 10.0f);
    line.to = SVec2(2000.0f, 10.0f);
    line.dashLength = 4.0f;
    line.gapLength = 1.0f;
    struct Case {
        const char* name;
        float zoom;
        float left; // content x at the view's left edge
    };
    const Case cases[] = {
        {"Zoom3", 3.0f, 0.0f},   {"Zoom3Scrolled", 3.0f, 777.3f},
        {"Zoom15", 15.0f, 0.0f}, {"Zoom15Scrolled", 15.0f, 1234.56f},
        {"Zoom05", 0.5f, 0.0f},
    };
    constexpr unsigned ViewWidth = 400;
    for (const Case& c : cases) {
        auto* view = make<ShapeView>(SVec2(static_cast<float>(ViewWidth), 200.0f));
        view->zoom = SVec2(c.zoom, c.zoom);
        view->offset = SVec2(-c.left * c.zoom, 0.0f);
        view->shapes = {{&line, false}};
        const Picture picture = paint(view, std::string("StripPreview_DashZoom") + c.name);
        const auto row = static_cast<unsigned>(10.0f * c.zoom);
        if (c.zoom < 1.0f) {
            int lowest = 255, highest = 0;
            for (unsigned x = 2; x + 2 < ViewWidth; ++x) {
                lowest = std::min(lowest, static_cast<int>(picture.at(x, row).r));
                highest = std::max(highest, static_cast<int>(picture.at(x, row).r));
            }
            EXPECT_EQ(lowest, highest) << c.name << ": one solid line";
            EXPECT_GT(lowest, 100) << c.name;
            continue;
        }
        // The pixel at content x on the line: content x maps to view x, and the pixel's centre is view x.
        const auto pixel = [&](float x) {
            return picture.at(static_cast<unsigned>(std::lround((x - c.left) * c.zoom)), row);
        };
        int dashes = 0;
        for (float k = std::ceil(c.left / 5.0f); (k * 5.0f - c.left) * c.zoom < static_cast<float>(ViewWidth) - 8.0f;
             k += 1.0f) {
            EXPECT_GT(pixel(k * 5.0f + 2.0f).r, 240) << c.name << " dash " << k;
            EXPECT_LT(pixel(k * 5.0f + 4.5f).r, 10) << c.name << " gap " << k;
            ++dashes;
        }
        EXPECT_GT(dashes, 3) << c.name;
    }
}

TEST_F(StripPreview, ThinCutAndGridLinesKeepTheirDarknessAtEveryZoomAndSubPixelOffset) {
    // A strip's dashed cut line (0.1 wide, dashes 1.5 after gaps 1) and a solid grid line (0.15 wide) at the zooms
    // the wheel reaches about the default, eight copies each a further eighth of a pixel across, the view scrolled
    // by a fraction as a zoom at the pointer leaves it. However a line falls between the pixel centres, its light
    // summed across its columns over many rows is its width on screen times the share of it that is dash.
    using Line = Qvk::GeneratorGraph::Shape_Line;
    constexpr unsigned ViewWidth = 420;
    constexpr unsigned ViewHeight = 400;
    constexpr int Copies = 8;
    constexpr float Spacing = 25.0f; // pixels between copies
    constexpr unsigned Top = 20;
    constexpr unsigned Bottom = 380;
    struct Kind {
        const char* name;
        float width, dash, gap;
        float left; // view x of the first copy, before the scroll
    };
    const Kind kinds[] = {{"Cut", 0.1f, 1.5f, 1.0f, 12.0f}, {"Grid", 0.15f, 0.0f, 0.0f, 12.0f + Spacing * Copies}};
    const float zooms[] = {2.7f, 3.0f, 3.0f * 1.1f * 1.1f * 1.1f * 1.1f, 4.0f, 7.0f};
    const float scrolled = -0.37f;
    for (const float zoom : zooms) {
        auto* view = make<ShapeView>(SVec2(static_cast<float>(ViewWidth), static_cast<float>(ViewHeight)));
        view->zoom = SVec2(zoom, zoom);
        view->offset = SVec2(scrolled, 0.0f);
        std::vector<Line> lines;
        lines.reserve(2 * Copies);
        for (const Kind& kind : kinds) {
            for (int i = 0; i < Copies; ++i) {
                const float x = (kind.left + Spacing * static_cast<float>(i) + static_cast<float>(i) / Copies) / zoom;
                Line line;
                line.color = Orv::SColorF::White;
                line.width = kind.width;
                line.from = SVec2(x, 0.0f);
                line.to = SVec2(x, static_cast<float>(ViewHeight) / zoom);
                line.dashLength = kind.dash;
                line.gapLength = kind.gap;
                lines.push_back(line);
            }
        }
        view->shapes.clear();
        for (const Line& line : lines) {
            view->shapes.emplace_back(&line, false);
        }
        const std::string name = "StripPreview_ThinLinesZoom" + std::to_string(static_cast<int>(zoom * 100.0f));
        const Picture picture = paint(view, name);
        for (size_t k = 0; k < lines.size(); ++k) {
            const Line& line = lines[k];
            const float share = line.dashLength > 0.0f ? line.dashLength / (line.dashLength + line.gapLength) : 1.0f;
            const float expected = line.width * zoom * share;
            const auto centre = static_cast<unsigned>(line.from.x * zoom + scrolled);
            float sum = 0.0f;
            for (unsigned x = centre - 3; x <= centre + 4; ++x) {
                sum += ColumnCoverage(picture, x, Top, Bottom);
            }
            const float perRow = sum / static_cast<float>(Bottom - Top);
            EXPECT_NEAR(perRow, expected, 0.12f * expected + 0.01f)
                << name << ": " << kinds[k / Copies].name << " copy " << k % Copies << " at view x "
                << line.from.x * zoom + scrolled;
        }
    }
}

// One filled rectangle, through the cleared-inside path or the plain fill.
class FillView : public Qvk::UIDrawingView {
public:
    bool fast = false;
    bool paper = false;        // a white fill of the same rectangle first, as a page's paper under its background
    bool paperCovered = false; // that fill told that the next one covers its inside
    Orv::SColorF color;
    Orv::SVec3 position;
    SVec2 size;

protected:
    void onRender() override {
        if (paper) {
            fillRectOpaqueFast(Orv::SColorF::White, position, size, paperCovered);
        }
        if (fast) {
            fillRectOpaqueFast(color, position, size);
        } else {
            fillRect(color, position, size);
        }
    }
};

TEST_F(StripPreview, ALargeOpaqueFillClearedInsideGivesThePixelsOfThePlainFill) {
    auto* view = make<FillView>(SVec2(400.0f, 300.0f));
    const Orv::SColorF teal(0.1f, 0.6f, 0.55f, 1.0f);
    struct Case {
        const char* name;
        Orv::SColorF color;
        Orv::SVec3 position;
        SVec2 size;
        SVec2 zoom;
        SVec2 offset;
        SVec2 drawOrigin;
    };
    const Case cases[] = {
        {"Whole", Orv::SColorF::White, Orv::SVec3(20.0f, 30.0f, 0.0f), SVec2(200.0f, 150.0f), SVec2(1.0f, 1.0f),
         SVec2(0.0f, 0.0f), SVec2(0.0f, 0.0f)},
        {"Fractional", teal, Orv::SVec3(10.3f, 20.7f, 0.0f), SVec2(120.4f, 90.2f), SVec2(1.7f, 1.7f),
         SVec2(0.35f, -0.6f), SVec2(-3.25f, 2.5f)},
        // Larger than the view on every side.
        {"BeyondTheView", teal, Orv::SVec3(-40.0f, -25.5f, 0.0f), SVec2(700.0f, 500.0f), SVec2(1.0f, 1.0f),
         SVec2(0.0f, 0.0f), SVec2(0.0f, 0.0f)},
        // Partly off the left and bottom edges.
        {"CutByTheEdges", Orv::SColorF::White, Orv::SVec3(-30.2f, 200.6f, 0.0f), SVec2(150.0f, 300.0f),
         SVec2(1.0f, 1.0f), SVec2(0.0f, 0.0f), SVec2(0.0f, 0.0f)},
        // Small: drawn plainly.
        {"Small", teal, Orv::SVec3(50.5f, 50.5f, 0.0f), SVec2(20.0f, 20.0f), SVec2(1.0f, 1.0f), SVec2(0.0f, 0.0f),
         SVec2(0.0f, 0.0f)},
        // Translucent: blended, so drawn plainly.
        {"Translucent", Orv::SColorF(1.0f, 1.0f, 1.0f, 0.5f), Orv::SVec3(20.0f, 30.0f, 0.0f), SVec2(200.0f, 150.0f),
         SVec2(1.0f, 1.0f), SVec2(0.0f, 0.0f), SVec2(0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        view->color = c.color;
        view->position = c.position;
        view->size = c.size;
        view->zoom = c.zoom;
        view->offset = c.offset;
        view->drawOrigin = c.drawOrigin;
        view->fast = false;
        const Picture plain = paint(view, std::string("StripPreview_FillPlain") + c.name);
        view->fast = true;
        const Picture fast = paint(view, std::string("StripPreview_FillCleared") + c.name);
        int different = 0;
        int lit = 0;
        for (unsigned y = 0; y < plain.height; ++y) {
            for (unsigned x = 0; x < plain.width; ++x) {
                different += TestSupport::Near(fast.at(x, y), plain.at(x, y), 0) ? 0 : 1;
                lit += plain.at(x, y).g > 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(different, 0) << c.name;
        EXPECT_GT(lit, 300) << c.name;
    }
}

// A page's white paper under an opaque background of the same rectangle: the paper's inside is left to the
// background's clear and only its rim is drawn, with the same pixels as both fills drawn whole.
TEST_F(StripPreview, APaperUnderAnOpaqueBackgroundDrawsOnlyItsRimWithTheSamePixels) {
    auto* view = make<FillView>(SVec2(400.0f, 300.0f));
    const Orv::SColorF cream(0.98f, 0.95f, 0.85f, 1.0f);
    struct Case {
        const char* name;
        Orv::SVec3 position;
        SVec2 size;
        SVec2 zoom;
        SVec2 offset;
    };
    const Case cases[] = {
        {"Whole", Orv::SVec3(20.0f, 30.0f, 0.0f), SVec2(200.0f, 150.0f), SVec2(1.0f, 1.0f), SVec2(0.0f, 0.0f)},
        {"Fractional", Orv::SVec3(10.3f, 20.7f, 0.0f), SVec2(120.4f, 90.2f), SVec2(1.7f, 1.7f), SVec2(0.35f, -0.6f)},
        {"BeyondTheView", Orv::SVec3(-40.0f, -25.5f, 0.0f), SVec2(700.0f, 500.0f), SVec2(1.0f, 1.0f),
         SVec2(0.0f, 0.0f)},
        {"Small", Orv::SVec3(50.5f, 50.5f, 0.0f), SVec2(20.0f, 20.0f), SVec2(1.0f, 1.0f), SVec2(0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        view->color = cream;
        view->position = c.position;
        view->size = c.size;
        view->zoom = c.zoom;
        view->offset = c.offset;
        view->fast = true;
        view->paper = true;
        view->paperCovered = false;
        const Picture both = paint(view, std::string("StripPreview_PaperWhole") + c.name);
        view->paperCovered = true;
        const Picture rim = paint(view, std::string("StripPreview_PaperRim") + c.name);
        int different = 0;
        int cream = 0;
        for (unsigned y = 0; y < both.height; ++y) {
            for (unsigned x = 0; x < both.width; ++x) {
                different += TestSupport::Near(rim.at(x, y), both.at(x, y), 0) ? 0 : 1;
                cream += both.at(x, y).b > 200 && both.at(x, y).b < 225 ? 1 : 0;
            }
        }
        EXPECT_EQ(different, 0) << c.name;
        EXPECT_GT(cream, 300) << c.name;
    }
}

// The panel with its frame handlers in reach.
class Panel : public Qvk::UIDrawingGeneratorPanel {
public:
    using UIDrawingGeneratorPanel::onMouseEnter;
    using UIDrawingGeneratorPanel::onTick;
};

// The preview with its own target, and the frame steps a window runs.
class TargetView : public Qvk::UIPDFDrawingView {
public:
    using UIPDFDrawingView::onArrange;
    using UIPDFDrawingView::onPaint;
    using UIPDFDrawingView::onTick;
};

// Sheets with what a strip holds: an opaque background, solid and dashed lines, holes, text and a translucent band.
void StripSheets(AppTest::GeneratorEditor& generator) {
    const auto fill = [](Page& page) {
        page.addSolidRect(Orv::SColorF(1.0f, 0.98f, 0.9f, 1.0f), SVec2(0.0f, 0.0f), page.size);
        for (float y = 12.0f; y < page.size.y - 5.0f; y += 7.3f) {
            page.addLine(Orv::SColorF(0.2f, 0.4f, 0.9f, 1.0f), 0.3f, SVec2(8.0f, y), SVec2(page.size.x - 8.0f, y), 0.0f,
                         0.0f);
        }
        for (float x = 10.0f; x < page.size.x - 8.0f; x += 6.1f) {
            page.addLine(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f), 0.2f, SVec2(x, 10.0f), SVec2(x, page.size.y - 10.0f),
                         2.0f, 1.0f);
            page.addSolidEllipse(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f), SVec2(x - 1.1f, x * 1.3f), SVec2(2.2f, 2.2f));
        }
        page.addText(Orv::SColorF(0.1f, 0.1f, 0.1f, 1.0f), Orv::SColorF(0.0f, 0.0f, 0.0f, 0.0f),
                     Orv::U8String("BPM=120 第一段"), 5, SVec2(20.0f, 30.0f), 0.0f, SVec2(0.0f, 0.0f));
        page.addRect(Orv::SColorF(0.8f, 0.1f, 0.1f, 0.5f), 4.0f, SVec2(30.0f, 60.0f), SVec2(90.0f, 120.0f));
    };
    generator.setPages({{SVec2(120.0f, 200.0f), fill}, {SVec2(120.0f, 160.0f), fill}, {SVec2(80.0f, 100.0f), fill}});
}

TEST_F(StripPreview, AScrollMovesTheTargetsRowsAndDrawsTheNewOnesAsADrawingAfreshWould) {
    StripSheets(*generator);
    // The view scrolled, and a twin drawn afresh at every step to compare with.
    const SVec2 size(400.0f, 300.0f);
    const auto makeView = [&] {
        auto* view = new TargetView();
        TargetView::ConstructArgs args = TargetView::MakeConstructArgs();
        view->construct(&args);
        view->setSize(size);
        widgets.push_back(view);
        Orv::SArray<Orv::SWidget*> children;
        view->onArrange(children);
        return view;
    };
    TargetView* view = makeView();
    TargetView* fresh = makeView();
    ASSERT_TRUE(view->usesRenderTarget());
    ASSERT_EQ(view->getRenderTarget()->getWidth(), 400u);

    struct Step {
        const char* name;
        std::function<void(TargetView&)> change;
        unsigned copies; // 2: the rows moved through the scratch target; 0: drawn afresh, or nothing changed
    };
    const Step steps[] = {
        {"NotchDown", [](TargetView& v) { v.turnWheel(-1.0f, SVec2(200.0f, 150.0f), false); }, 2},
        {"NotchDownAgain", [](TargetView& v) { v.turnWheel(-1.0f, SVec2(200.0f, 150.0f), false); }, 2},
        {"ThreePixelsDown", [](TargetView& v) { v.setOffset(SVec2(v.offset.x, v.offset.y - 3.0f)); }, 2},
        {"NotchUp", [](TargetView& v) { v.turnWheel(1.0f, SVec2(200.0f, 150.0f), false); }, 2},
        {"FarDown", [](TargetView& v) { v.setOffset(SVec2(v.offset.x, v.offset.y - 450.0f)); }, 0},
        {"NotchDownAtTheGap", [](TargetView& v) { v.turnWheel(-1.0f, SVec2(200.0f, 150.0f), false); }, 2},
        {"HalfAPixel", [](TargetView& v) { v.setOffset(SVec2(v.offset.x, v.offset.y - 0.5f)); }, 0},
        {"Zoomed", [](TargetView& v) { v.turnWheel(1.0f, SVec2(200.0f, 150.0f), true); }, 0},
        {"NotchDownZoomed", [](TargetView& v) { v.turnWheel(-1.0f, SVec2(200.0f, 150.0f), false); }, 2},
        {"Sideways", [](TargetView& v) { v.setOffset(SVec2(v.offset.x - 30.0f, v.offset.y)); }, 0},
        {"ToTheEnd", [](TargetView& v) { v.setOffset(SVec2(v.offset.x, -1e6f)); }, 0},
        {"NotchPastTheEnd", [](TargetView& v) { v.turnWheel(-1.0f, SVec2(200.0f, 150.0f), false); }, 0},
    };
    for (const Step& step : steps) {
        step.change(*view);
        ASSERT_TRUE(view->isDirty()) << step.name;
        const Orv::SRenderStatistics before = Orv::SRenderer::GetStatistics();
        view->onTick(1.0f / 60.0f);
        const Orv::SRenderStatistics spent = Orv::SRenderer::GetStatistics() - before;
        EXPECT_FALSE(view->isDirty()) << step.name << ": the tick brought the target up to date";
        EXPECT_EQ(spent.copies, step.copies) << step.name;
        if (std::string(step.name) == "NotchPastTheEnd") {
            EXPECT_EQ(spent.drawCalls + spent.clears, 0u) << "held at the end: the target stays as it is";
        }

        fresh->zoom = view->zoom;
        fresh->setOffset(view->offset);
        fresh->redraw();
        ASSERT_EQ(fresh->offset, view->offset) << step.name;
        const Picture moved = TestSupport::ReadBack(view->getRenderTarget());
        const Picture drawn = TestSupport::ReadBack(fresh->getRenderTarget());
        ASSERT_EQ(moved.width, drawn.width);
        ASSERT_EQ(moved.height, drawn.height);
        int differing = 0;
        int unlike = 0;
        for (unsigned y = 0; y < moved.height; ++y) {
            for (unsigned x = 0; x < moved.width; ++x) {
                differing += TestSupport::Near(moved.at(x, y), drawn.at(x, y), 2) ? 0 : 1;
                unlike += moved.at(x, y) == drawn.at(x, y) ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0) << step.name << ": pixels unlike the drawing afresh";
        // Geometry moved by whole pixels lands a rounding step apart here and there, as the picture does between a
        // frame painted straight into the window and one copied.
        EXPECT_LT(unlike, static_cast<int>(moved.width * moved.height / 100)) << step.name << ": pixels a step off";
        if (differing > 0) {
            moved.writePng(std::string("StripPreview_Moved") + step.name);
            drawn.writePng(std::string("StripPreview_Fresh") + step.name);
        }
    }

    // On the frame's dark colour, the target copied out gives the window what painting the pages straight there
    // gives; the narrow side columns are blended, the rest copied. A notch between a frame's tick and its paint is
    // drawn by the paint.
    const Orv::SColorF frameColour = view->background;
    auto* plain = make<Qvk::UIPDFDrawingView>(size);
    const auto compareOut = [&](const std::string& name, unsigned copies) {
        graphics->begin();
        graphics->clear(frameColour);
        const Orv::SRenderStatistics before = Orv::SRenderer::GetStatistics();
        view->onPaint(graphics);
        graphics->end();
        graphics->present();
        EXPECT_EQ((Orv::SRenderer::GetStatistics() - before).copies, copies) << name;
        const Picture copied = TestSupport::ReadBack(target);
        EXPECT_FALSE(copied.writePng("StripPreview_CopiedOut" + name).empty());
        plain->zoom = view->zoom;
        plain->setOffset(view->offset);
        graphics->begin();
        graphics->clear(frameColour);
        plain->paintInto(graphics);
        graphics->end();
        graphics->present();
        const Picture direct = TestSupport::ReadBack(target);
        int differing = 0;
        for (unsigned y = 0; y < 300; ++y) {
            for (unsigned x = 0; x < 400; ++x) {
                differing += TestSupport::Near(copied.at(x, y), direct.at(x, y), 2) ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0) << name << ": pixels where the copied view differs from the pages painted straight";
        EXPECT_EQ(copied.at(399, 150), (TestSupport::Rgba{49, 50, 57, 255})) << name << ": the background at the edge";
    };
    compareOut("", 1);
    view->turnWheel(1.0f, SVec2(200.0f, 150.0f), false);
    compareOut("NotchBeforeTheTick", 2 + 1);
}

class GeneratorPanel : public StripPreview {
protected:
    Panel* makePanel() {
        auto* panel = new Panel();
        Qvk::UIDrawingGeneratorPanel::ConstructArgs args = Qvk::UIDrawingGeneratorPanel::MakeConstructArgs();
        panel->construct(&args);
        widgets.push_back(panel);
        return panel;
    }
    static std::vector<std::string> OptionNames(const Panel* panel) {
        std::vector<std::string> names;
        for (const Orv::SComboBoxOption& option : panel->getProgramCombo()->getOptions()) {
            names.emplace_back(option.name.data());
        }
        return names;
    }
};

TEST_F(GeneratorPanel, BuildsForTheProgramAndRegeneratesOnTheFrameAfterAnEditOrThePointersEntry) {
    twoPages();
    const int before = generator->program().runs;
    Panel* panel = makePanel();
    ASSERT_NE(panel->getPreviewView(), nullptr) << "a PDF program gets the page preview";
    EXPECT_EQ(panel->getPreviewView()->getParent(), panel->getPreviewHolder());
    EXPECT_EQ(panel->getPreviewView()->getOwnerPanel(), panel);
    EXPECT_EQ(generator->program().runs, before + 1) << "generated once on construction";
    EXPECT_EQ(panel->getProgramEditor()->getObject(), &generator->program());
    EXPECT_EQ(panel->getStyleEditor()->getObject(), generator->program().getStyle());
    EXPECT_EQ(OptionNames(panel), (std::vector<std::string>{"None", "PDF"}));
    EXPECT_EQ(panel->getProgramCombo()->getSelectedId(), 1u);
    EXPECT_STREQ(panel->getProgramCombo()->getOptions()[1].value.data(), "0");

    // A frame with nothing changed generates nothing.
    panel->onTick(1.0f / 60.0f);
    EXPECT_EQ(generator->program().runs, before + 1);

    // An edit in either editor: the project is modified at once, the drawing follows on the next frame.
    generator->project->clearModified();
    panel->getStyleEditor()->notifyFieldChanged(nullptr);
    EXPECT_TRUE(generator->project->isModified());
    EXPECT_TRUE(panel->isDirty());
    EXPECT_EQ(generator->program().runs, before + 1);
    panel->onTick(1.0f / 60.0f);
    EXPECT_EQ(generator->program().runs, before + 2);
    EXPECT_FALSE(panel->isDirty());
    panel->getProgramEditor()->notifyFieldChanged(nullptr);
    panel->onTick(1.0f / 60.0f);
    EXPECT_EQ(generator->program().runs, before + 3);

    // The pointer coming in regenerates although nothing changed (edits in the main window meanwhile).
    panel->onMouseEnter();
    panel->onTick(1.0f / 60.0f);
    EXPECT_EQ(generator->program().runs, before + 4);
}

TEST_F(GeneratorPanel, NoneEmptiesThePanelAndANewProgramAtAnyAddressRebuildsIt) {
    twoPages();
    Panel* panel = makePanel();

    // "None": the generator's program is -1 at once; the next frame empties the preview and the editors.
    generator->project->clearModified();
    panel->selectProgramOption(0);
    EXPECT_EQ(generator->instrument->generator->getCurrentProgramIndex(), -1);
    EXPECT_TRUE(generator->project->isModified());
    panel->onTick(1.0f / 60.0f);
    EXPECT_EQ(panel->getPreviewView(), nullptr);
    EXPECT_TRUE(panel->getPreviewHolder()->getChildren().empty() ||
                panel->getPreviewHolder()->getChildren()[0]->isDestroyed());
    EXPECT_EQ(panel->getProgramEditor()->getObject(), nullptr);
    EXPECT_EQ(panel->getStyleEditor()->getObject(), nullptr);
    EXPECT_EQ(OptionNames(panel), (std::vector<std::string>{"None", "PDF"}));
    EXPECT_EQ(panel->getProgramCombo()->getSelectedId(), 0u);

    panel->selectProgramOption(1);
    panel->onTick(1.0f / 60.0f);
    ASSERT_NE(panel->getPreviewView(), nullptr);
    EXPECT_EQ(panel->getProgramCombo()->getSelectedId(), 1u);

    // A new instrument: its program is a new one even where it stands at the old one's address.
    for (int round = 0; round < 3; ++round) {
        panel->getProgramEditor()->setObject(nullptr);
        panel->getStyleEditor()->setObject(nullptr);
        auto* instrument = new AppTest::PagesInstrument();
        generator->project->setInstrument(instrument);
        generator->instrument = instrument;
        panel->onTick(1.0f / 60.0f);
        EXPECT_EQ(panel->getProgramEditor()->getObject(), &generator->program()) << round;
        EXPECT_EQ(panel->getStyleEditor()->getObject(), generator->program().getStyle()) << round;
        EXPECT_EQ(generator->program().runs, 1) << round;
    }

    // No project: the list holds "None" alone and nothing is shown.
    panel->getProgramEditor()->setObject(nullptr);
    panel->getStyleEditor()->setObject(nullptr);
    generator->editor->closePorject();
    panel->onTick(1.0f / 60.0f);
    EXPECT_EQ(OptionNames(panel), (std::vector<std::string>{"None"}));
    EXPECT_EQ(panel->getPreviewView(), nullptr);
    EXPECT_EQ(panel->getStyleEditor()->getObject(), nullptr);
    panel->markDirty();
    panel->onTick(1.0f / 60.0f); // nothing to run
    panel->selectProgramOption(0);
    panel->saveOutput(); // nothing to save
}

TEST_F(GeneratorPanel, TheSidebarStaysBetween150And400) {
    Panel* panel = makePanel();
    EXPECT_EQ(panel->getSidebarFrame()->getStyle()->getWidth(), 250.0f);
    struct Case {
        float asked;
        float width;
    };
    const Case cases[] = {{-1000.0f, 150.0f}, {149.0f, 150.0f}, {151.0f, 151.0f},
                          {320.0f, 320.0f},   {400.5f, 400.0f}, {5000.0f, 400.0f}};
    for (const Case& c : cases) {
        panel->setSidebarWidth(c.asked);
        EXPECT_EQ(panel->getSidebarFrame()->getStyle()->getWidth(), c.width) << c.asked;
    }
}

} // namespace
