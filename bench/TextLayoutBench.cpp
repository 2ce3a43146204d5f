// Cost of laying out one 10,000-character paragraph of mixed Chinese and Latin text (with a few tabs and
// line feeds) at three box widths: no wrapping, a wide column and a narrow column. Once with the fixed
// test measures (the layouter's own work) and once through the glyph cache with WenQuanYi Micro Hei
// (warm after the first pass, as in a running program).
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/text/SFontCollection.h"
#include "orvapp/text/SFontManager.h"
#include "orvapp/text/SGlyphCache.h"
#include "tests/support/FixedGlyphSource.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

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
    paragraph->addNode(span);
    const int width = static_cast<int>(state.range(0));
    block.setAutoWarp(width > 0);
    block.setSize(Orv::SSize(width > 0 ? width : 100, 100));
    for (auto _ : state) {
        block.relayout();
        benchmark::DoNotOptimize(block.getLayouter()->m_chars.data());
    }
    state.counters["lines"] = static_cast<double>(block.getLayouter()->m_lines.size());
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
