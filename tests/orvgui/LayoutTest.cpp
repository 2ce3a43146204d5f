// Layout, geometry and hit testing without a display (SDL's offscreen video driver gives the native
// windows): measure and arrange over a window's widget list, the DPI factor of the root, positions and sizes, render
// transforms, perspective, bound boxes, the ray hit test, culling and the mapping of points into a transformed widget's
// own frame.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/window/SAppWindow.h"
#include "orvgui/style/SWidget_Style.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using GuiTest::Construct;
using GuiTest::TestWindow;

namespace {

// A container that puts each child into a fixed slot and reports a fixed content size.
class Panel : public SWidget {
public:
    std::vector<SRectF> slots; // left, top, width, height per child
    SVec2 content{10.0f, 20.0f};
    bool topNeedMeasure = false;
    bool afterMeasure = false;
    int measured = 0;
    int measureCalls = 0;
    std::vector<std::string>* journal = nullptr;
    std::string name;

    bool isTopNeedMeasure() override { return topNeedMeasure; }
    bool isAfterMeasure() override { return afterMeasure; }

protected:
    SVec2 onMeasure(SArray<SWidget*>&) override {
        ++measureCalls;
        if (journal != nullptr) {
            journal->push_back(name);
        }
        return content;
    }
    void onArrange(SArray<SWidget*>& children) override {
        for (unsigned i = 0; i < static_cast<unsigned>(children.size()) && i < slots.size(); ++i) {
            children[i]->setPosition(SVec2(slots[i].left, slots[i].top));
            children[i]->setSize(SVec2(slots[i].right, slots[i].bottom));
        }
    }
};

class Layout : public GuiTest::GuiEnvironment {
protected:
    void SetUp() override {
        GuiEnvironment::SetUp();
        environment.set("SDL_VIDEODRIVER", "offscreen");
        app = std::make_unique<SApplication>();
        window = std::make_unique<TestWindow>();
        Construct(window.get());
    }
    void TearDown() override {
        closeNative();
        window.reset();
        owned.clear();
        app.reset();
        GuiEnvironment::TearDown();
    }

    // The window's native window, with a client area of `pixels` at the DPI factor `dpi` (the system's
    // factor is 1.0 on the offscreen driver; the application's multiplier makes up the rest).
    void openNative(SSize pixels, float dpi) {
        if (native != nullptr && pixels == nativePixels && dpi == app->getDpi()) {
            return;
        }
        closeNative();
        app->setDpiMultiplier(dpi);
        native =
            SAppWindow::Create("layout", SPoint2F(0.0f, 0.0f),
                               SSizeF(static_cast<float>(pixels.width) / dpi, static_cast<float>(pixels.height) / dpi),
                               nullptr, nullptr, &window->context());
        nativePixels = pixels;
        ASSERT_EQ(window->context().getAppWindow(), native);
        ASSERT_EQ(native->getClientPixelSize(), pixels);
    }
    void closeNative() {
        if (native != nullptr) {
            // The window widget belongs to the test: the context must not destroy its tree with the native
            // window.
            native->setMessageHandler(nullptr);
            native->destroy();
            native = nullptr;
        }
    }

    Panel* add(SWidget* parent, SRectF slot, SStyle* style = nullptr) {
        owned.push_back(std::make_unique<Panel>());
        Panel* panel = owned.back().get();
        Construct(panel, style);
        parent->addWidget(panel);
        if (auto* container = dynamic_cast<Panel*>(parent)) {
            container->slots.push_back(slot);
        } else {
            rootSlots.push_back(slot);
        }
        return panel;
    }

    // One layout pass over a window of `pixels` at `dpi`; the root places its children as a panel does.
    bool layout(SSize pixels = SSize(400, 400), float dpi = 1.0f, bool force = false) {
        openNative(pixels, dpi);
        for (unsigned i = 0; i < rootSlots.size(); ++i) {
            window->getChild(i)->setPosition(SVec2(rootSlots[i].left, rootSlots[i].top));
            window->getChild(i)->setSize(SVec2(rootSlots[i].right, rootSlots[i].bottom));
        }
        context().clearDirty();
        return SGuiContextProbe::layout(window->context(), force);
    }

    SGuiContext& context() { return window->context(); }

    TestSupport::ScopedEnvironment environment;
    std::unique_ptr<SApplication> app;
    std::vector<std::unique_ptr<Panel>> owned; // outlive the window, which detaches them
    std::vector<SRectF> rootSlots;
    std::unique_ptr<TestWindow> window;
    SAppWindow* native = nullptr; // deletes itself when destroyed
    SSize nativePixels;
};

SWidget_Style* Sized(float width, float height) {
    auto* style = new SWidget_Style();
    style->Width(width, true).Height(height, true);
    return style;
}

constexpr float NotSet = SWidget_Style::SizeNotSet;

TEST_F(Layout, MeasureTakesSetLengthsOnHookOrDefault) {
    struct Case {
        const char* name;
        float width, height;
        bool child, topNeedMeasure;
        SVec2 desired;
        int hookCalls;
    } cases[] = {
        {"both set: no hook", 50, 60, true, true, SVec2(50, 60), 0},
        {"childless: default desired size", NotSet, NotSet, false, false, SVec2(32, 32), 0},
        {"childless, measured by its content", NotSet, NotSet, false, true, SVec2(10, 20), 1},
        {"with a child: the hook", NotSet, NotSet, true, false, SVec2(10, 20), 1},
        {"width set, height measured", 70, NotSet, true, false, SVec2(70, 20), 1},
        {"height set, width from the default", NotSet, 5, false, false, SVec2(32, 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel widget;
        widget.topNeedMeasure = c.topNeedMeasure;
        Construct(&widget, Sized(c.width, c.height));
        Panel child;
        Construct(&child);
        if (c.child) {
            widget.addWidget(&child);
        }
        TestWindow root;
        Construct(&root);
        root.addWidget(&widget);
        SGuiContextProbe::layout(root.context());
        EXPECT_EQ(widget.getDesiredSize(), c.desired);
        EXPECT_EQ(widget.measureCalls, c.hookCalls);
        widget.clearChildren();
    }
}

TEST_F(Layout, WindowOfThreeHundredByOneHundredFiftyPixelsAtDpiOneAndAHalf) {
    Panel* child = add(window.get(), SRectF(20, 10, 100, 50));
    Panel* scaled = add(child, SRectF(4, 6, 10, 10));
    scaled->setLayoutScale(2.0f);
    layout(SSize(300, 150), 1.5f);

    EXPECT_EQ(window->getGeometry().getSize(), SVec2(200, 100));
    EXPECT_FLOAT_EQ(window->getGeometry().getLayoutScale(), 1.5f);
    EXPECT_FLOAT_EQ(child->getGeometry().getLayoutScale(), 1.5f);
    EXPECT_FLOAT_EQ(scaled->getGeometry().getLayoutScale(), 3.0f);
    EXPECT_EQ(child->getGeometry().getAbsolutePosition(), SVec2(20, 10));
    EXPECT_EQ(scaled->getGeometry().getAbsolutePosition(), SVec2(24, 16));
    EXPECT_EQ(scaled->getGeometry().getLocalPosition(), SVec2(4, 6));
    // The bound box is in pixels: layout units times the widget's effective scale.
    EXPECT_EQ(child->getGeometry().getBoundBox(), SRectF(30, 15, 180, 90));
    EXPECT_EQ(scaled->getGeometry().getBoundBox(), SRectF(72, 48, 102, 78));
    EXPECT_EQ(window->getGeometry().getBoundBox(), SRectF(0, 0, 300, 150));
}

TEST_F(Layout, PositionSizeAndScaleStoreAndMarkTheirPasses) {
    Panel* child = add(window.get(), SRectF(0, 0, 10, 10));
    context().clearDirty();

    child->setSize(SVec2(-5.0f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(child->getGeometry().getSize(), SVec2(0, 0));
    EXPECT_EQ(context().getDirty(), EInvalidFlag::Layout | EInvalidFlag::Paint);

    context().clearDirty();
    child->setPosition(SVec2(7, 8));
    EXPECT_EQ(child->getGeometry().getLocalPosition(), SVec2(7, 8));
    EXPECT_EQ(context().getDirty(), EInvalidFlag::Paint);

    context().clearDirty();
    child->setLayoutScale(2.0f);
    EXPECT_EQ(context().getDirty(), EInvalidFlag::Layout | EInvalidFlag::Paint);
    EXPECT_FLOAT_EQ(child->getGeometry().getLayoutScale(), 1.0f) << "the effective scale follows at arrange";

    // A root's position is its absolute position; its local position is 0.
    window->setPosition(SVec2(3, 4));
    EXPECT_EQ(window->getGeometry().getAbsolutePosition(), SVec2(3, 4));
    EXPECT_EQ(window->getGeometry().getLocalPosition(), SVec2(0, 0));

    // Marks raised while the layout pass places widgets are dropped.
    context().clearDirty();
    layout();
    EXPECT_EQ(context().getDirty(), EInvalidFlag::None);
}

TEST_F(Layout, WidgetsWhoseSizeFollowsTheirWidthAreMeasuredAgainWithTheirAncestors) {
    std::vector<std::string> journal;
    Panel* outer = add(window.get(), SRectF(0, 0, 200, 200));
    Panel* left = add(outer, SRectF(0, 0, 100, 100));
    Panel* right = add(outer, SRectF(100, 0, 100, 100));
    Panel* wrapping = add(left, SRectF(0, 0, 50, 50));
    Panel* leaf = add(wrapping, SRectF(0, 0, 10, 10));
    Panel* wrapping2 = add(right, SRectF(0, 0, 50, 50));
    Panel* leaf2 = add(wrapping2, SRectF(0, 0, 10, 10));
    (void)leaf;
    (void)leaf2;
    wrapping->afterMeasure = true;
    wrapping2->afterMeasure = true;
    const std::pair<Panel*, const char*> names[] = {
        {outer, "outer"}, {left, "left"}, {right, "right"}, {wrapping, "wrapping"}, {wrapping2, "wrapping2"}};
    for (const auto& [panel, name] : names) {
        panel->journal = &journal;
        panel->name = name;
    }
    EXPECT_TRUE(layout());
    // First round: every widget but the two that wait for their width, children before parents; then the
    // two in list order and their ancestors deepest first (among equal layers the one recorded last
    // first), each once.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"left", "right", "outer", "wrapping", "wrapping2", "right", "left", "outer"}));

    // Forced: everything measured once, no second round.
    journal.clear();
    EXPECT_FALSE(layout(SSize(400, 400), 1.0f, true));
    EXPECT_EQ(journal.size(), 5u);
}

TEST_F(Layout, PointsOnTheLeftAndTopEdgesHitThoseOnTheRightAndBottomDoNot) {
    Panel* child = add(window.get(), SRectF(10, 20, 30, 40));
    layout(SSize(400, 400), 2.0f); // pixels: (20, 40) to (80, 120)
    const struct {
        SVec2 pixels;
        bool hit;
    } cases[] = {
        {SVec2(20, 40), true},   {SVec2(79.9f, 119.9f), true}, {SVec2(80, 60), false},
        {SVec2(50, 120), false}, {SVec2(19.9f, 60), false},    {SVec2(50, 39.9f), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(child->hitTest(&context(), c.pixels), c.hit) << c.pixels.x << "," << c.pixels.y;
    }
}

TEST_F(Layout, RotatedWidgetsAreHitWhereTheyShow) {
    auto* style = new SWidget_Style();
    style->RenderTransform_Rotation(SRotator(0, 0, 90), true); // about z, around the centre (150, 125)
    Panel* child = add(window.get(), SRectF(100, 100, 100, 50), style);
    layout();

    const SRectF box = child->getGeometry().getBoundBox();
    EXPECT_NEAR(box.left, 125, 1e-3);
    EXPECT_NEAR(box.top, 75, 1e-3);
    EXPECT_NEAR(box.right, 175, 1e-3);
    EXPECT_NEAR(box.bottom, 175, 1e-3);

    EXPECT_TRUE(child->hitTest(&context(), SVec2(150, 80)));   // only inside the turned shape
    EXPECT_FALSE(child->hitTest(&context(), SVec2(110, 125))); // only inside the original rectangle
    EXPECT_TRUE(child->hitTest(&context(), SVec2(150, 125)));

    // Points travel between the window and the widget's own frame.
    const SVec2 corner = child->getGeometry().projectTransformedClientToClient(SVec2(200, 100));
    EXPECT_TRUE(corner.equals(SVec2(175, 175), 1e-3f)) << corner.x << "," << corner.y;
    const SVec2 back = child->getGeometry().projectClientToTransformedClient(SVec2(175, 175));
    EXPECT_TRUE(back.equals(SVec2(200, 100), 1e-2f)) << back.x << "," << back.y;

    // Translation is in pixels and moves the hit area with it; children follow their parent's transform.
    auto* moved = new SWidget_Style();
    moved->RenderTransform_Translation(SVec3(50, 0, 0), true);
    Panel* shifted = add(window.get(), SRectF(0, 300, 20, 20), moved);
    Panel* inner = add(shifted, SRectF(0, 0, 10, 10));
    layout(SSize(400, 400), 2.0f);
    EXPECT_TRUE(shifted->hitTest(&context(), SVec2(55, 605)));
    EXPECT_FALSE(shifted->hitTest(&context(), SVec2(5, 605)));
    EXPECT_EQ(inner->getGeometry().getRenderTransformSource(), shifted);
    EXPECT_TRUE(inner->hitTest(&context(), SVec2(65, 615)));
}

TEST_F(Layout, AWidgetPitchedNinetyDegreesIsNeverHit) {
    for (const SVec2& size : {SVec2(4, 4), SVec2(100, 50), SVec2(300, 300)}) {
        SCOPED_TRACE(size.x);
        auto* style = new SWidget_Style();
        style->RenderTransform_Rotation(SRotator(0, 90, 0), true);
        Panel* child = add(window.get(), SRectF(50, 50, size.x, size.y), style);
        layout();
        const float centre = 50 + size.x / 2;
        int hits = 0;
        for (float y = 0; y <= 400; y += 5) {
            for (float x : {centre, centre - 0.25f, centre + 0.25f, 0.0f, 60.0f, 120.0f, 399.0f}) {
                hits += child->hitTest(&context(), SVec2(x, y)) ? 1 : 0;
            }
        }
        EXPECT_EQ(hits, 0);
        child->removeFromParent();
        rootSlots.pop_back();
    }
}

TEST_F(Layout, PerspectiveScalesDepthAboutItsOriginAndIsNotNested) {
    auto* outerStyle = new SWidget_Style();
    outerStyle->Perspective(500, true);
    Panel* outer = add(window.get(), SRectF(0, 0, 400, 400), outerStyle);
    auto* deepStyle = new SWidget_Style();
    deepStyle->RenderTransform_Translation(SVec3(0, 0, 100), true);
    Panel* deep = add(outer, SRectF(100, 100, 100, 100), deepStyle);
    auto* innerStyle = new SWidget_Style();
    innerStyle->Perspective(100, true);
    Panel* inner = add(outer, SRectF(0, 0, 50, 50), innerStyle);
    layout();

    EXPECT_EQ(outer->getFistPerspectiveWidget(), outer);
    EXPECT_EQ(outer->getGeometry().getRenderProjectionSource(), outer);
    EXPECT_EQ(inner->getFistPerspectiveWidget(), outer);
    EXPECT_EQ(inner->getGeometry().getRenderProjectionSource(), outer);
    EXPECT_EQ(window->getGeometry().getRenderProjectionSource(), window.get());

    // 100 pixels behind the plane, with d = 500: scaled by 500 / 600 about the origin (200, 200).
    const SRectF box = deep->getGeometry().getBoundBox();
    const float k = 500.0f / 600.0f;
    EXPECT_NEAR(box.left, 200 - 100 * k, 1e-2);
    EXPECT_NEAR(box.top, 200 - 100 * k, 1e-2);
    EXPECT_NEAR(box.right, 200, 1e-2);
    EXPECT_NEAR(box.bottom, 200, 1e-2);
    EXPECT_TRUE(deep->hitTest(&context(), SVec2(120, 120)));
    EXPECT_FALSE(deep->hitTest(&context(), SVec2(110, 110)));
}

TEST_F(Layout, ATransformResetToIdentityKeepsAMatrixEqualToItsParents) {
    auto* parentStyle = new SWidget_Style();
    parentStyle->RenderTransform_Translation(SVec3(10, 0, 0), true);
    Panel* parent = add(window.get(), SRectF(0, 0, 100, 100), parentStyle);
    auto* childStyle = new SWidget_Style();
    childStyle->RenderTransform_Rotation(SRotator(0, 0, 30), true);
    Panel* child = add(parent, SRectF(10, 10, 20, 20), childStyle);
    layout();
    ASSERT_TRUE(child->getGeometry().hasOwnRenderTransform());

    child->getStyle()->setRenderTransform(SRenderTransform());
    layout();
    EXPECT_TRUE(child->getGeometry().hasOwnRenderTransform());
    EXPECT_EQ(child->getGeometry().getRenderTransformSource(), child);
    EXPECT_EQ(child->getGeometry().getRenderTransformMatrix(), parent->getGeometry().getRenderTransformMatrix());
}

TEST_F(Layout, WithoutAWindowTheGeometryStaysAndPointsPassUnchanged) {
    auto* style = new SWidget_Style();
    style->RenderTransform_Rotation(SRotator(0, 0, 45), true);
    Panel* child = add(window.get(), SRectF(10, 10, 50, 50), style);
    layout();
    const SRectF box = child->getGeometry().getBoundBox();

    // Detached, the widget keeps what the last pass gave it; its points map to themselves.
    child->removeFromParent();
    rootSlots.clear();
    child->setPosition(SVec2(300, 300));
    SGuiContext loose(child); // a pass over a tree that reaches no window
    SGuiContextProbe::layout(loose);
    EXPECT_EQ(child->getGeometry().getBoundBox(), box);
    EXPECT_EQ(child->getGeometry().projectClientToTransformedClient(SVec2(12, 34)), SVec2(12, 34));
    EXPECT_EQ(child->getGeometry().projectTransformedClientToClient(SVec2(12, 34)), SVec2(12, 34));

    // An untransformed widget maps points to themselves as well.
    Panel* plain = add(window.get(), SRectF(0, 0, 20, 20));
    layout();
    EXPECT_EQ(plain->getGeometry().projectClientToTransformedClient(SVec2(5, 6)), SVec2(5, 6));
}

TEST_F(Layout, FloatingFollowsTheAlignmentOfTheWholeChain) {
    Panel* grandparent = add(window.get(), SRectF(0, 0, 100, 100));
    Panel* parent = add(grandparent, SRectF(0, 0, 100, 100));
    Panel* child = add(parent, SRectF(0, 0, 100, 100));
    EXPECT_FALSE(child->isFloating(ELayoutDir::Horizontal));
    grandparent->getStyle()->setHAlign(EHAlign::Center);
    EXPECT_TRUE(child->isFloating(ELayoutDir::Horizontal));
    EXPECT_FALSE(child->isFloating(ELayoutDir::Vertical));
    child->getStyle()->setVAlign(EVAlign::Bottom);
    EXPECT_TRUE(child->isFloating(ELayoutDir::Vertical));
    EXPECT_FALSE(parent->isFloating(ELayoutDir::Vertical));
}

TEST_F(Layout, CullingKeepsWidgetsThatTouchTheTarget) {
    const struct {
        SRectF slot;
        bool culled; // fails the test
    } cases[] = {
        {SRectF(-30, 10, 20, 20), true},  {SRectF(-20, 10, 20, 20), false}, // right edge exactly 0
        {SRectF(200, 10, 20, 20), false}, {SRectF(201, 10, 20, 20), true},  // left edge on the target's width
        {SRectF(10, -21, 20, 20), true},  {SRectF(10, 50, 20, 20), false},
    };
    std::vector<Panel*> children;
    for (const auto& c : cases) {
        children.push_back(add(window.get(), c.slot));
    }
    layout(SSize(400, 400), 2.0f); // 200 x 200 units
    // The test reads the size of the graphics' target.
    TestSupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.log();
    SRenderTarget* target = SRenderer::CreateRenderTarget(400, 400);
    SGraphics* graphics = SRenderer::CreateGraphics(target);
    ASSERT_NE(graphics, nullptr);
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(!children[i]->cullingTest(graphics), cases[i].culled) << i;
    }
    // Roots and widgets that switch the test off always pass.
    EXPECT_TRUE(window->cullingTest(nullptr));
    children[0]->getStyle()->setCullingTest(false);
    EXPECT_TRUE(children[0]->cullingTest(graphics));
    graphics->destroy();
    target->destroy();
}

TEST_F(Layout, WidgetListLeavesOutCollapsedWidgetsAndOrdersByZ) {
    Panel* a = add(window.get(), SRectF(0, 0, 1, 1));
    Panel* b = add(window.get(), SRectF(0, 0, 1, 1));
    Panel* c = add(window.get(), SRectF(0, 0, 1, 1));
    Panel* under = add(a, SRectF(0, 0, 1, 1));
    b->getStyle()->setVisibility(EVisibility::Collapsed);
    layout();
    std::vector<SWidget*> list;
    for (const auto& info : context().getWidgets()) {
        list.push_back(info.widget);
    }
    EXPECT_EQ(list, (std::vector<SWidget*>{window.get(), c, a, under}));
    EXPECT_EQ(under->getLayer(), 2u);

    // A positive z-order sorts the children ascending, equal values in child order.
    b->getStyle()->setVisibility(EVisibility::Visible);
    a->getStyle()->setZOrder(2);
    layout(); // the geometry pass raises the parent's flag
    SGuiContextProbe::updateWidgetTree(context());
    list.clear();
    for (const auto& info : context().getWidgets()) {
        list.push_back(info.widget);
    }
    EXPECT_EQ(list, (std::vector<SWidget*>{window.get(), b, c, a, under}));
}

} // namespace
