// Cost of laying out one 10,000-character paragraph of mixed Chinese and Latin text (with a few tabs and
// line feeds) at three box widths: no wrapping, a wide column and a narrow column. Measures come from the
// fixed test source, so the figure is the layouter's own work, not FreeType's.
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "tests/support/FixedGlyphSource.h"

#include <benchmark/benchmark.h>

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

void LayoutMixedParagraph(benchmark::State& state) {
    TestSupport::FixedGlyphSource glyphs;
    Orv::STextBlock block;
    block.getLayouter()->setGlyphSource(&glyphs);
    Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
    block.addParagraph(paragraph);
    Orv::STextBlock::Span* span = Orv::STextBlock::Span::Create(MixedText().c_str());
    span->setSize(16);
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
// 0: no wrapping (line feeds only); 800 and 120 pixels: a wide and a narrow column.
BENCHMARK(LayoutMixedParagraph)->Arg(0)->Arg(800)->Arg(120);

} // namespace
