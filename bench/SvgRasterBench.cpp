// Rasterising a handful of typical icons (strokes with joins and caps, a dashed frame, a gradient disc, an
// even-odd star) at 64 × 64 pixels: once with a fresh rasteriser per icon, as the icon cache does it, and
// once with one rasteriser kept warm across icons, which allocates nothing after the first round.
//
// Then the program's kind of work side by side with the reference renderer (librsvg with cairo, in this
// process): a corpus of small icons and shapes, parsed and rendered at 64 and 256 pixels. Compare
// BM_CorpusParseAndRender/<size> with BM_CorpusReference/<size>.
#include "orvapp/svg/SSvgDocument.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvapp/svg/SSvgRasterizer.h"

#include <benchmark/benchmark.h>

#if defined(QVK_HAVE_RSVG)
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Every icon render in the two icon benchmarks targets this pixel edge; the scale passed to render
// is Size over the icon's own width and height, so the 9-pixel close cross is drawn at 64 / 9,
// about 7.1 times.
constexpr int Size = 64;

// Each icon exercises a different rasteriser path: round caps, a round join, a dash pattern on a
// rounded rectangle, a radial gradient with an outline, and an even-odd fill beside cubic and
// smooth curves. LoadIcons parses only these five; Corpus adds ShapeTexts to them.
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

// The toolkit's own kind of picture: the icons above and plain shapes such as its controls draw.
const char* const ShapeTexts[] = {
    R"svg(<svg width="16" height="16" viewBox="0 0 16 16"><rect x="3" y="3" width="10" height="10"
       fill="#3070d0"/></svg>)svg",
    R"svg(<svg width="16" height="16" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6" fill="#d04030"/></svg>)svg",
    R"svg(<svg width="16" height="16" viewBox="0 0 16 16"><rect x="1.5" y="1.5" width="13" height="13" rx="2.5"
       fill="#ffffff" stroke="#808080"/></svg>)svg",
    R"svg(<svg width="12" height="12" viewBox="0 0 12 12"><path d="M2 4L6 8L10 4" fill="none" stroke="#404040"
       stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg",
    R"svg(<svg width="16" height="16" viewBox="0 0 16 16"><ellipse cx="8" cy="8" rx="7" ry="4" fill="#20a060"
       fill-opacity="0.8"/><line x1="1" y1="15" x2="15" y2="1" stroke="#000"/></svg>)svg",
    R"svg(<svg width="16" height="16" viewBox="0 0 16 16"><defs><linearGradient id="l" x1="0" y1="0" x2="0"
       y2="1"><stop offset="0" stop-color="#f0f0f0"/><stop offset="1" stop-color="#c0c0c0"/></linearGradient>
       </defs><rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="url(#l)" stroke="#909090"/></svg>)svg",
    R"svg(<svg width="16" height="16" viewBox="0 0 16 16"><polygon points="8,1 10,6 15,6 11,9 13,15 8,11 3,15
       5,9 1,6 6,6" fill="#f0c000"/></svg>)svg",
};

// The result holds pointers into the static arrays, icons first and then shapes, 5 + 7 = 12 texts;
// the strings live for the whole program, so the pointers stay valid after Corpus returns.
std::vector<const char*> Corpus() {
    std::vector<const char*> texts(std::begin(IconTexts), std::end(IconTexts));
    texts.insert(texts.end(), std::begin(ShapeTexts), std::end(ShapeTexts));
    return texts;
}

// Parsing happens here, outside the timed loops, so the two icon benchmarks time rendering alone;
// the length passed is strlen, without the terminator.
std::vector<std::unique_ptr<Orv::SSvgImage>> LoadIcons() {
    std::vector<std::unique_ptr<Orv::SSvgImage>> icons;
    for (const char* text : IconTexts) {
        icons.push_back(std::make_unique<Orv::SSvgImage>(text, unsigned(std::strlen(text))));
    }
    return icons;
}

// The cast is unchecked, so the result is only as valid as what getData returns, and the reference
// lives no longer than the image it came from.
const Orv::SSvgDocument& DocumentOf(const Orv::SSvgImage& image) {
    return *static_cast<const Orv::SSvgDocument*>(image.getData());
}

// The rasteriser is built inside the inner loop, so its construction and whatever it allocates on
// first use are paid once per icon, as a cache miss pays them. All icons share one 64 × 64 × 4 =
// 16384-byte buffer that each render overwrites.
void BM_IconsFreshRasterizer(benchmark::State& state) {
    const auto icons = LoadIcons();
    std::vector<uint8_t> pixels(Size * Size * 4);
    for (auto _ : state) {
        for (const auto& icon : icons) {
            Orv::SSvgRasterizer rasterizer;
            // Arguments: origin offsets 0 and 0, horizontal and vertical scale, destination
            // pixels, width, height, and a stride of Size * 4 = 256 bytes per row for four bytes
            // per pixel.
            rasterizer.render(DocumentOf(*icon), 0.0f, 0.0f, Size / icon->getWidth(), Size / icon->getHeight(),
                              pixels.data(), Size, Size, Size * 4);
            // Only the buffer's address is kept alive for the optimiser; the pixel values are
            // never read or checked.
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    // Items are icons, iterations × 5, so the reported rate reads as icons rendered per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(icons.size()));
}
BENCHMARK(BM_IconsFreshRasterizer);

void BM_IconsWarmRasterizer(benchmark::State& state) {
    const auto icons = LoadIcons();
    std::vector<uint8_t> pixels(Size * Size * 4);
    // One rasteriser serves every icon and every iteration; its time against
    // BM_IconsFreshRasterizer gives the per-render setup cost.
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

// Parse plus render of every corpus document at `size` pixels, as the icon cache does a new icon.
void BM_CorpusParseAndRender(benchmark::State& state) {
    // range(0) is 64 or 256 from the registration below, giving a buffer of 16384 or 262144 bytes.
    const int size = int(state.range(0));
    const std::vector<const char*> texts = Corpus();
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    for (auto _ : state) {
        for (const char* text : texts) {
            // Parsing and a fresh rasteriser sit inside the inner loop, so every document pays
            // parse, setup and render on each iteration.
            Orv::SSvgImage image(text, unsigned(std::strlen(text)));
            Orv::SSvgRasterizer rasterizer;
            rasterizer.render(DocumentOf(image), 0.0f, 0.0f, float(size) / image.getWidth(),
                              float(size) / image.getHeight(), pixels.data(), size, size, size * 4);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    // Twelve documents per iteration, so items per second is documents parsed and rendered per
    // second.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(BM_CorpusParseAndRender)->Arg(64)->Arg(256);

// One 256-pixel render of a small rectangle with a warm rasteriser: the cost around the drawing.
void BM_SmallRectangleAt256(benchmark::State& state) {
    // The first shape is a 10 × 10 filled square in a 16 × 16 view box; at a scale of 256 / 16 =
    // 16 it covers 160 × 160 of the 256 × 256 pixels.
    const char* text = ShapeTexts[0];
    Orv::SSvgImage image(text, unsigned(std::strlen(text)));
    std::vector<uint8_t> pixels(256 * 256 * 4);
    Orv::SSvgRasterizer rasterizer;
    for (auto _ : state) {
        rasterizer.render(DocumentOf(image), 0.0f, 0.0f, 256.0f / image.getWidth(), 256.0f / image.getHeight(),
                          pixels.data(), 256, 256, 256 * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_SmallRectangleAt256);

// Hostile geometry from the fuzz corpus (wide_miter_polyline.svg, wide_dashes.svg, wide_fine_dashes.svg):
// strokes far wider than any target. Each render must stay well under a second.
const char* const HostileTexts[] = {
    R"svg(<svg width="24" height="20" viewBox="0 0 24 20"><polyline points="2,2 22,3 3,18 21,17 4,9" fill="none" stroke="#204080" stroke-width="1e30" stroke-linejoin="miter" stroke-miterlimit="1e30"/></svg>)svg",
    R"svg(<svg width="24" height="20" viewBox="0 0 24 20"><polyline points="0,1 20,3 2,18 22,10" fill="none" stroke="#0060a0" stroke-width="3e38" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="1.0 0.5"/><polyline points="1,1 19,4 3,17 21,11" fill="none" stroke="#1e60a0" stroke-width="3e38" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="1.5 0.75"/><polyline points="2,1 18,5 4,16 20,12" fill="none" stroke="#3c60a0" stroke-width="3e38" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="2.0 1.0"/><polyline points="3,1 17,6 5,15 19,13" fill="none" stroke="#5a60a0" stroke-width="3e38" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="2.5 1.25"/><polyline points="4,1 16,7 6,14 18,14" fill="none" stroke="#7860a0" stroke-width="3e38" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="3.0 1.5"/><polyline points="5,1 15,8 7,13 17,15" fill="none" stroke="#9660a0" stroke-width="3e38" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="3.5 1.75"/><polyline points="6,1 14,9 8,12 16,16" fill="none" stroke="#b460a0" stroke-width="3e38" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="4.0 2.0"/><polyline points="7,1 13,10 9,11 15,17" fill="none" stroke="#d260a0" stroke-width="3e38" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="4.5 2.25"/></svg>)svg",
    R"svg(<svg width="24" height="20" viewBox="0 0 24 20"><polyline points="0,1 20,3 2,18 22,10" fill="none" stroke="#0060a0" stroke-width="3e38" stroke-dasharray="0.001 0.002" stroke-dashoffset="0.0"/><polyline points="1,1 19,4 3,17 21,11" fill="none" stroke="#1e60a0" stroke-width="3e38" stroke-dasharray="0.001 0.002" stroke-dashoffset="0.0003"/><polyline points="2,1 18,5 4,16 20,12" fill="none" stroke="#3c60a0" stroke-width="3e38" stroke-dasharray="0.001 0.002" stroke-dashoffset="0.0006"/><polyline points="3,1 17,6 5,15 19,13" fill="none" stroke="#5a60a0" stroke-width="3e38" stroke-dasharray="0.001 0.002" stroke-dashoffset="0.0009"/><polyline points="4,1 16,7 6,14 18,14" fill="none" stroke="#7860a0" stroke-width="3e38" stroke-dasharray="0.001 0.002" stroke-dashoffset="0.0012"/><polyline points="5,1 15,8 7,13 17,15" fill="none" stroke="#9660a0" stroke-width="3e38" stroke-dasharray="0.001 0.002" stroke-dashoffset="0.0014999999999999998"/><polyline points="6,1 14,9 8,12 16,16" fill="none" stroke="#b460a0" stroke-width="3e38" stroke-dasharray="0.001 0.002" stroke-dashoffset="0.0018"/><polyline points="7,1 13,10 9,11 15,17" fill="none" stroke="#d260a0" stroke-width="3e38" stroke-dasharray="0.001 0.002" stroke-dashoffset="0.0021"/></svg>)svg",
};

void BM_HostileDocument(benchmark::State& state) {
    // range(0) picks the hostile document, 0 to 2, and range(1) the target edge, 24 or 256;
    // nothing checks the pixels, so the benchmark reports time only.
    const char* text = HostileTexts[state.range(0)];
    const int size = int(state.range(1));
    Orv::SSvgImage image(text, unsigned(std::strlen(text)));
    // The buffer is sized in size_t before multiplying, and the same rasteriser is reused across
    // iterations, so each iteration times one render alone.
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    Orv::SSvgRasterizer rasterizer;
    for (auto _ : state) {
        rasterizer.render(DocumentOf(image), 0.0f, 0.0f, float(size) / image.getWidth(),
                          float(size) / image.getHeight(), pixels.data(), size, size, size * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}
// ArgsProduct yields all six pairs of the three documents and the two sizes; milliseconds suit
// renders that must stay well under a second.
BENCHMARK(BM_HostileDocument)->ArgsProduct({{0, 1, 2}, {24, 256}})->Unit(benchmark::kMillisecond);

#if defined(QVK_HAVE_RSVG)
// The same corpus through librsvg: parse, then render into a cleared cairo image of the same size.
void BM_CorpusReference(benchmark::State& state) {
    const int size = int(state.range(0));
    const std::vector<const char*> texts = Corpus();
    // One ARGB32 surface serves every document and iteration and is destroyed once, after the
    // loop, so its creation is not timed.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    for (auto _ : state) {
        for (const char* text : texts) {
            RsvgHandle* handle =
                rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text), std::strlen(text), nullptr);
            if (handle == nullptr) {
                state.SkipWithError("librsvg did not read a corpus document");
                break;
            }
            cairo_t* cr = cairo_create(surface);
            // The CLEAR operator wipes the surface to transparent so each document starts from an
            // empty image, and OVER restores normal compositing for the render itself.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            // The viewport covers the whole surface, so librsvg fits each document to size × size,
            // matching the scales given to the program's rasteriser; the render's return value is
            // not checked.
            const RsvgRectangle viewport{0.0, 0.0, double(size), double(size)};
            rsvg_handle_render_document(handle, cr, &viewport, nullptr);
            // The context and handle are released per document, so their cost is timed, as the
            // image and rasteriser built per document are in BM_CorpusParseAndRender.
            cairo_destroy(cr);
            g_object_unref(handle);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        }
    }
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
// The same two sizes as BM_CorpusParseAndRender, so each pair of runs compares the same documents
// at the same resolution.
BENCHMARK(BM_CorpusReference)->Arg(64)->Arg(256);
#endif

} // namespace
