#pragma once

// What the widget tests stand on: one colour chart in use for the whole test program (chart references
// are identifiers shared by every chart of a process), a GUI application for deferred deletion, the
// reflection system, a window-like root with its own GUI context, and a widget whose style class is
// chosen by the test.

#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidget.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace Orv {

// Fills the context records that the pointer and paint passes fill, and runs the context's passes.
struct SGuiContextProbe {
    static void capture(SGuiContext& context, SWidget* widget) { context.m_captured = widget; }
    static void front(SGuiContext& context, SWidget* front, SWidget* previous) {
        context.m_front = front;
        context.m_previous_front = previous;
    }
    static void record(SGuiContext& context, SWidget* widget) {
        context.m_widgets.append(SGuiContext::WindgetInfo{widget});
        context.m_paint_list.append(widget);
        context.m_hover_chain.append(widget);
    }
    // The widget-list and layout passes, which the context's update pass runs, over the context's window.
    static bool layout(SGuiContext& context, bool force = false) {
        context.updateWidgetTree();
        return context.updateLayout(force);
    }
    static void updateWidgetTree(SGuiContext& context) { context.updateWidgetTree(); }
    static void updateWindow(SGuiContext& context) { context.updateWindow(); }
    static void paintWindow(SGuiContext& context) { context.paintWindow(); }
    // The smallest mask-free inside a damaged rectangle is cut around (pixels): small test windows lower it.
    static void smallestCutInside(SGuiContext& context, int64_t pixels) { context.m_smallest_cut_inside = pixels; }
    static void updateFrontWidget(SGuiContext& context) { context.updateFrontWidget(); }
    static void processPointer(SGuiContext& context) { context.processPointer(); }
    static void pointerInClient(SGuiContext& context, bool inside) { context.m_pointer_in_client = inside; }
};

// Sets the focus chain, which SGuiApplication::setFocus will fill.
struct SGuiApplicationProbe {
    static void focusChain(SGuiApplication& application, std::initializer_list<SWidget*> chain) {
        application.m_focus_chain.clear();
        for (SWidget* widget : chain) {
            application.m_focus_chain.append(widget);
        }
        application.m_focused_widget = chain.size() > 0 ? *chain.begin() : nullptr;
    }
};

} // namespace Orv

namespace GuiTest {

inline Orv::SColorChart& Chart() {
    static Orv::SColorChart chart;
    return chart;
}

// A root widget that owns a GUI context, as a shown window does.
class TestWindow : public Orv::SWidget {
public:
    TestWindow() : m_context(std::make_unique<Orv::SGuiContext>(this)) {}
    // A widget deletes no children; the test's children outlive the window, so they are detached first.
    ~TestWindow() override { clearChildren(); }
    Orv::SGuiContext& context() { return *m_context; }

protected:
    Orv::SGuiContext* getOwnContext() const override { return m_context.get(); }

private:
    std::unique_ptr<Orv::SGuiContext> m_context;
};

// A widget whose live style is of class S.
template <typename S> class StyledWidget : public Orv::SWidget {
public:
    S* style() const { return dynamic_cast<S*>(getStyleRaw()); }

private:
    Orv::SStyle* newStyle(Orv::SStyle* source) override { return makeOwnStyle<S>(source); }
};

// Constructs `widget` with default arguments whose main style is `style` (adopted), or the default.
inline void Construct(Orv::SWidget* widget, Orv::SStyle* style = nullptr, const char* classes = "",
                      const char* id = "") {
    Orv::SWidget::ConstructArgs args;
    if (style != nullptr) {
        args.style = Orv::SStyleAdaper(style);
    }
    args.className = Orv::U8String(classes);
    args.idName = Orv::U8String(id);
    widget->construct(&args);
}

class GuiEnvironment : public testing::Test {
protected:
    void SetUp() override {
        Orv::SColorChart::SetInUse(&Chart());
        Orv::SReflectSystem::Init(false);
        m_application = std::make_unique<Orv::SGuiApplication>();
    }
    void TearDown() override {
        m_application.reset();
        Orv::SColorChart::SetInUse(nullptr);
    }

    Orv::SGuiApplication& application() { return *m_application; }

private:
    std::unique_ptr<Orv::SGuiApplication> m_application;
};

} // namespace GuiTest
