// Frames of a window holding 1,000 widgets, on the headless OpenGL device (SDL's offscreen driver): ten clipping
// panels of 99 leaves each, every leaf filling its 16 x 10 rectangle. A frame is the GUI context's tick, as the
// application runs it: pointer pass, every widget's tick, and the update pass; the GPU work is finished
// (glFinish) inside the timed frame.
//
// BM_WidgetTreeFrameUnchanged: nothing changed since the last frame, so only the ticks run.
// BM_WidgetTreeFrameInvalidated: every dirty bit set before the frame (widget list, layout, front search,
// paint and presentation of the whole tree).
// BM_WidgetTreeFrameRatio times both in one run and reports unchanged_us, invalidated_us and ratio (unchanged
// over invalidated); the goal is a ratio of at most 0.05.

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidget.h"
#include "tests/support/HeadlessGL.h"

#include <benchmark/benchmark.h>
#include <glad/gl.h>

#include <chrono>
#include <memory>

namespace {

using namespace Orv;

constexpr int kPanels = 10;
constexpr int kLeavesPerPanel = 99; // with the panels: 1,000 widgets under the window

class BenchWindow : public SWidget {
public:
    BenchWindow() : m_context(std::make_unique<SGuiContext>(this)) {}
    SGuiContext& context() { return *m_context; }

protected:
    SGuiContext* getOwnContext() const override { return m_context.get(); }

private:
    std::unique_ptr<SGuiContext> m_context;
};

class Leaf : public SWidget {
protected:
    void onPaint(SGraphics* graphics) override {
        graphics->fillRect(SBrush(SColorF(0.2f, 0.6f, 0.9f, 1.0f)), SVec3(0.0f, 0.0f, 0.0f), getGeometry().getSize());
    }
};

void Construct(SWidget* widget, SWidget_Style* style = nullptr) {
    SWidget::ConstructArgs args;
    if (style != nullptr) {
        args.style = SStyleAdaper(style);
    }
    widget->construct(&args);
}

// Everything a shown window of the tree needs; torn down in the right order.
class Scene {
public:
    Scene() {
        SColorChart::SetInUse(&m_chart);
        SReflectSystem::Init(false);
        m_application = std::make_unique<SGuiApplication>();
        if (!m_gl.ok()) {
            return;
        }
        m_window = new BenchWindow();
        Construct(m_window);
        for (int p = 0; p < kPanels; ++p) {
            auto* panelStyle = new SWidget_Style();
            panelStyle->Clip(EClipType::ClipToBounds, true);
            auto* panel = new Leaf();
            Construct(panel, panelStyle);
            m_window->addWidget(panel);
            panel->setPosition(SVec2(static_cast<float>(p % 2) * 200.0f, static_cast<float>(p / 2) * 120.0f));
            panel->setSize(SVec2(198.0f, 118.0f));
            for (int l = 0; l < kLeavesPerPanel; ++l) {
                auto* leaf = new Leaf();
                Construct(leaf);
                panel->addWidget(leaf);
                leaf->setPosition(SVec2(static_cast<float>(l % 11) * 18.0f, static_cast<float>(l / 11) * 12.0f));
                leaf->setSize(SVec2(16.0f, 10.0f));
            }
        }
        m_native = SAppWindow::Create("widget tree", SPoint2F(0.0f, 0.0f), SSizeF(400.0f, 600.0f), nullptr, nullptr,
                                      &m_window->context());
        if (m_native->getNativeHandle() == nullptr) {
            return;
        }
        m_window->context().initGraphics();
        m_ok = m_window->context().getGraphics() != nullptr;
        frame(); // the first full frame
    }
    ~Scene() {
        if (m_native != nullptr) {
            m_native->destroy(); // destroys the tree; the application deletes it
        }
        m_application.reset();
        SColorChart::SetInUse(nullptr);
    }
    bool ok() const { return m_ok; }
    void invalidateAll() {
        m_window->context().markDirty(EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint |
                                      EInvalidFlag::Hover);
    }
    void frame() {
        m_window->context().onTick(1.0f / 60.0f);
        glFinish();
    }
    size_t painted() { return static_cast<size_t>(m_window->context().getPaintList().size()); }

private:
    SColorChart m_chart;
    std::unique_ptr<SGuiApplication> m_application;
    TestSupport::HeadlessGL m_gl;
    BenchWindow* m_window = nullptr;
    SAppWindow* m_native = nullptr;
    bool m_ok = false;
};

void BM_WidgetTreeFrameUnchanged(benchmark::State& state) {
    Scene scene;
    if (!scene.ok()) {
        state.SkipWithError("no OpenGL window (SDL's offscreen driver with EGL is needed)");
        return;
    }
    for (auto _ : state) {
        scene.frame();
    }
    state.counters["painted"] = static_cast<double>(scene.painted());
}
BENCHMARK(BM_WidgetTreeFrameUnchanged)->Unit(benchmark::kMicrosecond);

void BM_WidgetTreeFrameInvalidated(benchmark::State& state) {
    Scene scene;
    if (!scene.ok()) {
        state.SkipWithError("no OpenGL window (SDL's offscreen driver with EGL is needed)");
        return;
    }
    for (auto _ : state) {
        scene.invalidateAll();
        scene.frame();
    }
    state.counters["painted"] = static_cast<double>(scene.painted());
}
BENCHMARK(BM_WidgetTreeFrameInvalidated)->Unit(benchmark::kMicrosecond);

void BM_WidgetTreeFrameRatio(benchmark::State& state) {
    Scene scene;
    if (!scene.ok()) {
        state.SkipWithError("no OpenGL window (SDL's offscreen driver with EGL is needed)");
        return;
    }
    using Clock = std::chrono::steady_clock;
    constexpr int kFrames = 50;
    double unchanged = 0.0;
    double invalidated = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            scene.frame();
        }
        unchanged += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        start = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            scene.invalidateAll();
            scene.frame();
        }
        invalidated += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        rounds += kFrames;
    }
    if (rounds > 0) {
        state.counters["unchanged_us"] = unchanged / static_cast<double>(rounds);
        state.counters["invalidated_us"] = invalidated / static_cast<double>(rounds);
        state.counters["ratio"] = unchanged / invalidated;
    }
}
BENCHMARK(BM_WidgetTreeFrameRatio)->Unit(benchmark::kMillisecond);

} // namespace
