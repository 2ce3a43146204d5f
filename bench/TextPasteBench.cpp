// Pasting 0.5, 2 and 5 MB of plain text into an empty multi-line edit block (wrapping at 600 pixels) and
// laying it out, then selecting it all and deleting it. The text is Latin words with a line feed every 72
// characters and a Chinese phrase now and then, measured through the glyph cache with WenQuanYi Micro Hei
// (warm after the first pass, as in a running program). Time per paste should grow linearly with the size.
// Beside the time each run gives the page faults of a timed paste: a large paste writes one record per
// character into memory the system has to hand over fresh (zeroed), and on a virtual machine under load
// those first touches can cost more than the layout itself. With fresh:0 the small pastes reuse what the
// C library kept from the last one while the 5 MB paste always gets new memory; fresh:1 compares like
// with like, every paste starting from memory the system hands over, as a program's first paste does.
#include "orvapp/platform/PlatformClipboard.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/text/SFontCollection.h"
#include "orvapp/text/SGlyphCache.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

const Orv::SKey DeleteKey = Orv::SKey::Delete;

std::string PasteText(size_t bytes) {
    const char* words = "paste a long text into the edit box and keep the window answering ";
    const char* chinese = "\xE4\xB8\xAD\xE8\x8B\xB1\xE6\x96\x87\xE6\xB7\xB7\xE6\x8E\x92"; // 5 characters
    std::string text;
    text.reserve(bytes + 128);
    size_t line = 0;
    while (text.size() < bytes) {
        text += (line % 7 == 3) ? chinese : words;
        text += '\n';
        ++line;
    }
    text.resize(bytes);
    return text;
}

// Minor page faults of the process so far.
int64_t PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

bool LoadFont(benchmark::State& state) {
    const char* path = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("fonts-wqy-microhei is needed");
        return false;
    }
    static const bool loaded = [path] {
        Orv::SFontCollection::AddFontFile(path);
        Orv::SGlyphCache::Init();
        return true;
    }();
    return loaded;
}

class EditBlock : public Orv::STextEditBlock {
public:
    EditBlock() {
        setReadOnly(false);
        setRichEdit(false);
        setAutoWarp(true);
        setSize(Orv::SSize(600, 400));
    }
};

void PasteAndLayout(benchmark::State& state) {
    if (!LoadFont(state)) {
        return;
    }
    const std::string text = PasteText(size_t(state.range(0)) * 1024 * 1024 / 10);
    if (!Orv::PlatformClipboard::Get().write(text, {})) {
        state.SkipWithError("the clipboard did not take the text");
        return;
    }
    const bool fresh = state.range(1) != 0;
    size_t characters = 0;
    int64_t faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (fresh) {
            // What the last paste freed goes back to the system, so that every paste starts as the first
            // one of a program does, whatever the size: the C library keeps blocks of a few megabytes
            // for reuse but hands larger ones back at once.
            malloc_trim(0);
        }
        auto block = std::make_unique<EditBlock>();
        block->relayout();
        const int64_t faultsBefore = PageFaults();
        state.ResumeTiming();
        block->paste();
        state.PauseTiming();
        faults += PageFaults() - faultsBefore;
        characters = block->getLayouter()->m_chars.size();
        block.reset();
        state.ResumeTiming();
    }
    state.counters["chars"] = double(characters);
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
// Tenths of a megabyte: 0.5, 2 and 5 MB; fresh:1 returns freed memory to the system before each paste.
BENCHMARK(PasteAndLayout)
    ->ArgNames({"tenths_mb", "fresh"})
    ->ArgsProduct({{5, 20, 50}, {0, 1}})
    ->MinWarmUpTime(0.5) // the process's first paste also makes every glyph: not what a paste costs
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void DeleteAll(benchmark::State& state) {
    if (!LoadFont(state)) {
        return;
    }
    const std::string text = PasteText(size_t(state.range(0)) * 1024 * 1024 / 10);
    if (!Orv::PlatformClipboard::Get().write(text, {})) {
        state.SkipWithError("the clipboard did not take the text");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        EditBlock block;
        block.relayout();
        block.paste();
        block.selectAll();
        state.ResumeTiming();
        block.keyDown(DeleteKey);
        benchmark::DoNotOptimize(block.getLayouter()->m_chars.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(DeleteAll)->Arg(5)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
