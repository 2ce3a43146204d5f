// Frame pacing of the application's pump: a window's handler notes the time of every tick while the
// main loop pumps at 60 frames per second for three seconds. Reports the tick deltas' mean, median and
// spread in microseconds; the goal is a mean within 1000 us of 16,666 us. Run it on an X server
// (xvfb-run build/rel/bin/bench_AppFrameBench); without DISPLAY it uses SDL's offscreen driver.
#include "orvapp/application/SApplication.h"
#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SWindowMessageHandler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

namespace {

class TickClock : public Orv::SWindowMessageHandler {
public:
    std::vector<double> ticks; // microseconds on the steady clock
    void onTick(float) override {
        ticks.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count());
        // As an animation does: the frames it asks for are the paced ones (without, the pump waits for input).
        Orv::SApplication::RequestFrame();
    }
};

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[index];
}

void BM_FramePacing60(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    auto app = std::make_unique<Orv::SApplication>();
    app->setMaximumFrameRate(60);
    TickClock clock;
    Orv::SAppWindow* window = Orv::SAppWindow::Create("Frame pacing", Orv::SPoint2F(50.0f, 50.0f),
                                                      Orv::SSizeF(320.0f, 200.0f), nullptr, nullptr, &clock);
    window->show(0);
    std::vector<double> deltas;
    for (auto _ : state) {
        clock.ticks.clear();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            app->pump();
        }
        // The first frames follow start-up and window mapping; pacing is measured after them.
        for (size_t i = 11; i < clock.ticks.size(); ++i) {
            deltas.push_back(clock.ticks[i] - clock.ticks[i - 1]);
        }
    }
    window->destroy();
    app.reset();
    if (deltas.empty()) {
        state.SkipWithError("no frames ran");
        return;
    }
    const double mean = std::accumulate(deltas.begin(), deltas.end(), 0.0) / static_cast<double>(deltas.size());
    double variance = 0.0;
    for (double d : deltas) {
        variance += (d - mean) * (d - mean);
    }
    state.counters["frames"] = static_cast<double>(deltas.size());
    state.counters["mean_us"] = mean;
    state.counters["median_us"] = Percentile(deltas, 0.5);
    state.counters["stddev_us"] = std::sqrt(variance / static_cast<double>(deltas.size()));
    state.counters["p5_us"] = Percentile(deltas, 0.05);
    state.counters["p95_us"] = Percentile(deltas, 0.95);
    state.counters["mean_off_us"] = std::fabs(mean - 16666.0);
}

} // namespace

BENCHMARK(BM_FramePacing60)->Iterations(1)->Unit(benchmark::kMillisecond);
