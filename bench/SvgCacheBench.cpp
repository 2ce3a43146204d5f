// The SVG icon cache's cold path: 100 different icons requested at 64 x 64 pixels, rasterised, cropped and
// packed into 1024 x 1024 pages by one packPendingIcons call, as the first frame of a window full of icons
// does. No renderer runs, so the pages are not uploaded to textures. The icons are five shapes typical of
// toolbar icons (filled circle, stroked star, gradient rounded square, stroked check mark, ring with a
// dash) in twenty variations each. A second benchmark times the warm path: the same 100 lookups once the
// icons are packed.
#include "orvapp/svg/SSvgCache.h"
#include "orvapp/svg/SSvgImage.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int IconCount = 100;
constexpr uint16_t IconSize = 64;

std::string IconText(int i) {
    const int v = i / 5;
    std::string colour = "#";
    colour += "0123456789abcdef"[v % 16];
    colour += "0a0c0";
    const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">)";
    switch (i % 5) {
    case 0:
        return head + R"(<circle cx="12" cy="12" r=")" + std::to_string(6 + v % 5) + R"(" fill=")" + colour +
               R"("/></svg>)";
    case 1:
        return head + R"(<path d="M12 2 L15 9 L22 9 L16.5 13.5 L18.5 21 L12 16.5 L5.5 21 L7.5 13.5 L2 9 L9 9 Z")" +
               R"( fill=")" + colour + R"(" stroke="#102060" stroke-width=")" + std::to_string(1 + v % 3) +
               R"(" stroke-linejoin="round"/></svg>)";
    case 2:
        return head +
               R"svg(<defs><linearGradient id="g" x1="0%" y1="0%" x2="100%" y2="100%"><stop offset="0" stop-color="#ffcc00"/>)svg" +
               R"svg(<stop offset="1" stop-color=")svg" + colour +
               R"svg("/></linearGradient></defs><rect x="2" y="2" width="20" height="20" rx=")svg" +
               std::to_string(2 + v % 6) + R"svg(" fill="url(#g)"/></svg>)svg";
    case 3:
        return head + R"(<path d="M4 12 L10 18 L20 )" + std::to_string(4 + v % 6) + R"(" fill="none" stroke=")" +
               colour + R"(" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
    default:
        return head + R"(<circle cx="12" cy="12" r="9" fill="none" stroke=")" + colour +
               R"(" stroke-width="2" stroke-dasharray=")" + std::to_string(3 + v % 4) +
               R"( 2"/><path d="M12 7 V12 H16" fill="none" stroke="#333" stroke-width="2"/></svg>)";
    }
}

std::vector<std::unique_ptr<Orv::SSvgImage>> MakeIcons() {
    std::vector<std::unique_ptr<Orv::SSvgImage>> icons;
    for (int i = 0; i < IconCount; ++i) {
        const std::string text = IconText(i);
        icons.push_back(std::make_unique<Orv::SSvgImage>(text.data(), static_cast<unsigned>(text.size())));
    }
    return icons;
}

void BM_Rasterise100IconsAt64(benchmark::State& state) {
    const auto icons = MakeIcons();
    size_t pages = 0;
    for (auto _ : state) {
        Orv::SSvgCache cache;
        for (const auto& icon : icons) {
            benchmark::DoNotOptimize(cache.getMappedSvgData(icon.get(), IconSize, IconSize));
        }
        cache.packPendingIcons();
        pages = cache.getPageCount();
        if (cache.getPendingCount() != 0) {
            state.SkipWithError("icons left unpacked");
        }
    }
    state.SetItemsProcessed(state.iterations() * IconCount);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["s_per_icon"] = benchmark::Counter(static_cast<double>(IconCount) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_Rasterise100IconsAt64)->Unit(benchmark::kMillisecond);

void BM_Lookup100PackedIcons(benchmark::State& state) {
    const auto icons = MakeIcons();
    Orv::SSvgCache cache;
    for (const auto& icon : icons) {
        cache.getMappedSvgData(icon.get(), IconSize, IconSize);
    }
    cache.packPendingIcons();
    for (auto _ : state) {
        for (const auto& icon : icons) {
            benchmark::DoNotOptimize(cache.getMappedSvgData(icon.get(), IconSize, IconSize));
        }
        cache.packPendingIcons(); // nothing pending: returns at once
    }
    state.SetItemsProcessed(state.iterations() * IconCount);
}
BENCHMARK(BM_Lookup100PackedIcons)->Unit(benchmark::kMicrosecond);

} // namespace
