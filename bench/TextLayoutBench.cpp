// Cost of laying out one 10,000-character paragraph of mixed Chinese and Latin text (with a few tabs and
// line feeds) at three box widths: no wrapping, a wide column and a narrow column. Once with the fixed
// test measures (the layouter's own work) and once through the glyph cache with WenQuanYi Micro Hei
// (warm after the first pass, as in a running program). Beside the time, "allocs/layout" counts the heap
// allocations of one layout once warm (the fixed measures make a glyph record per character themselves).
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/text/SFontCollection.h"
#include "orvapp/text/SFontManager.h"
#include "orvapp/text/SGlyphCache.h"
#include "tests/support/FixedGlyphSource.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Counts every heap allocation of the process: the C library's allocator is called through its own entry
// points, so operator new and the toolkit's heap (malloc) are both seen. A sanitizer build has its own
// allocator, which must not be bypassed: there nothing is counted.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {
std::atomic<uint64_t> g_allocations{0};
} // namespace

extern "C" void* malloc(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
extern "C" void* memalign(size_t alignment, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** block, size_t alignment, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : 12; // ENOMEM
}
extern "C" void free(void* block) {
    __libc_free(block);
}
#define QVK_COUNTS_ALLOCATIONS 1
#else
namespace {
std::atomic<uint64_t> g_allocations{0};
} // namespace
#endif

namespace {

// 10,000 characters: runs of Latin words, Chinese phrases, a tab now and then, a line feed every 500.
std::string MixedText() {
    const char* latin = "mixed text ";                                                    // 11 characters
    const char* chinese = "\xE4\xB8\xAD\xE8\x8B\xB1\xE6\x96\x87\xE6\xB7\xB7\xE6\x8E\x92"; // 5 characters
    std::string text;
    int characters = 0;
    while (characters < 10000) {
        if (characters % 500 == 499) {
            text += '\n';
            characters += 1;
        } else if (characters % 97 == 0) {
            text += '\t';
            characters += 1;
        } else if ((characters / 16) % 2 == 0) {
            text += latin;
            characters += 11;
        } else {
            text += chinese;
            characters += 5;
        }
    }
    return text;
}

void Run(benchmark::State& state, Orv::STextGlyphSource* glyphs, const Orv::U8String& font) {
    Orv::STextBlock block;
    block.getLayouter()->setGlyphSource(glyphs);
    Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
    block.addParagraph(paragraph);
    Orv::STextBlock::Span* span = Orv::STextBlock::Span::Create(MixedText().c_str());
    span->setSize(16);
    span->setFont(font);
    span->setUnderline(true);
    block.setSelectedRange(100, 5000); // selection rectangles on the lines it covers
    paragraph->addNode(span);
    const int width = static_cast<int>(state.range(0));
    block.setAutoWarp(width > 0);
    block.setSize(Orv::SSize(width > 0 ? width : 100, 100));
    for (auto _ : state) {
        block.relayout();
        benchmark::DoNotOptimize(block.getLayouter()->m_chars.data());
    }
    state.counters["lines"] = static_cast<double>(block.getLayouter()->m_lines.size());
    constexpr int Layouts = 8;
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    for (int i = 0; i < Layouts; ++i) {
        block.relayout();
    }
#if defined(QVK_COUNTS_ALLOCATIONS)
    state.counters["allocs/layout"] =
        static_cast<double>(g_allocations.load(std::memory_order_relaxed) - before) / Layouts;
#else
    (void)before;
#endif
    state.SetItemsProcessed(state.iterations() * span->getTextRef().len());
}

void LayoutMixedParagraph(benchmark::State& state) {
    TestSupport::FixedGlyphSource glyphs;
    Run(state, &glyphs, "");
}
// 0: no wrapping (line feeds only); 800 and 120 pixels: a wide and a narrow column.
BENCHMARK(LayoutMixedParagraph)->Arg(0)->Arg(800)->Arg(120);

void LayoutMixedParagraphGlyphCache(benchmark::State& state) {
    const char* path = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("fonts-wqy-microhei is needed");
        return;
    }
    static const bool loaded = [path] {
        Orv::SFontCollection::AddFontFile(path);
        Orv::SGlyphCache::Init();
        return true;
    }();
    (void)loaded;
    Run(state, nullptr, Orv::SFontManager::Get()->getFont(0)->familyName);
}
BENCHMARK(LayoutMixedParagraphGlyphCache)->Arg(0)->Arg(800)->Arg(120);

} // namespace
