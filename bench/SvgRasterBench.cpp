// Rasterising a handful of typical icons (strokes with joins and caps, a dashed frame, a gradient disc, an
// even-odd star) at 64 × 64 pixels: once with a fresh rasteriser per icon, as the icon cache does it, and
// once with one rasteriser kept warm across icons, which allocates nothing after the first round.
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvapp/svg/SSvgRasterizer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int Size = 64;

const char* const IconTexts[] = {
    // A close cross.
    R"svg(<svg width="9" height="9" viewBox="0 0 9 9"><path d="M1 1L8 8M8 1L1 8" stroke="#f7f8f8"
       stroke-width="1.2" stroke-linecap="round"/></svg>)svg",
    // A check mark.
    R"svg(<svg width="13" height="13" viewBox="0 0 13 13"><polyline points="2.5,7 5.5,10 10.5,3" fill="none"
       stroke="#fff" stroke-width="1.5" stroke-linejoin="round"/></svg>)svg",
    // A dashed rounded frame.
    R"svg(<svg width="16" height="16" viewBox="0 0 16 16"><rect x="1" y="1" width="14" height="14" rx="3"
       fill="none" stroke="#fff" stroke-dasharray="2 1.5"/></svg>)svg",
    // A disc with a radial gradient and an outline.
    R"svg(<svg width="13" height="13" viewBox="0 0 13 13"><defs><radialGradient id="g" cx="40%" cy="40%" r="60%">
       <stop offset="0" stop-color="#fff"/><stop offset="1" stop-color="#4060c0"/></radialGradient></defs>
       <circle cx="6.5" cy="6.5" r="5.5" fill="url(#g)" stroke="#203060"/></svg>)svg",
    // A star filled even-odd, with curves around it.
    R"svg(<svg width="24" height="24" viewBox="0 0 24 24"><path d="M12 2L15 21L2 9H22L9 21Z" fill="#e0a000"
       fill-rule="evenodd"/><path d="M2 12C2 4 22 4 22 12S2 20 2 12Z" fill="none" stroke="#804000"/></svg>)svg",
};

std::vector<std::unique_ptr<Orv::SSvgImage>> LoadIcons() {
    std::vector<std::unique_ptr<Orv::SSvgImage>> icons;
    for (const char* text : IconTexts) {
        icons.push_back(std::make_unique<Orv::SSvgImage>(text, unsigned(std::strlen(text))));
    }
    return icons;
}

const Orv::SSvgDocument& DocumentOf(const Orv::SSvgImage& image) {
    return *static_cast<const Orv::SSvgDocument*>(image.getData());
}

void BM_IconsFreshRasterizer(benchmark::State& state) {
    const auto icons = LoadIcons();
    std::vector<uint8_t> pixels(Size * Size * 4);
    for (auto _ : state) {
        for (const auto& icon : icons) {
            Orv::SSvgRasterizer rasterizer;
            rasterizer.render(DocumentOf(*icon), 0.0f, 0.0f, Size / icon->getWidth(), Size / icon->getHeight(),
                              pixels.data(), Size, Size, Size * 4);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(icons.size()));
}
BENCHMARK(BM_IconsFreshRasterizer);

void BM_IconsWarmRasterizer(benchmark::State& state) {
    const auto icons = LoadIcons();
    std::vector<uint8_t> pixels(Size * Size * 4);
    Orv::SSvgRasterizer rasterizer;
    for (auto _ : state) {
        for (const auto& icon : icons) {
            rasterizer.render(DocumentOf(*icon), 0.0f, 0.0f, Size / icon->getWidth(), Size / icon->getHeight(),
                              pixels.data(), Size, Size, Size * 4);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(icons.size()));
}
BENCHMARK(BM_IconsWarmRasterizer);

} // namespace
