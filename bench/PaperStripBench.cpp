// Speed of laying a long paper strip out into pages, and of writing those pages as PDF. Layout time should
// grow with the strip's length, not with pieces times notes.
#include "orvcore/reflect/SReflectSystem.h"
#include "qvkeditor/generator/DG_PaperStripMusicBox.h"
#include "qvkeditor/generator/GP_PaperStripMusicBox_PDFProgram.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class BenchProject : public Qvk::Project {
public:
    BenchProject() = default;
};

// A 30-note project of `quarters` quarter notes with one note on every eighth.
struct Strip {
    explicit Strip(int quarters) {
        Orv::SReflectSystem::Init(false);
        project.setInstrument(new Qvk::Instrument_Preset_PaperStripMusicBox_30Note());
        project.addChannel(new Qvk::Channel(), 0);
        auto* track = new Qvk::Track();
        project.addTrack(track);
        const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84};
        for (int i = 0; i < quarters * 2; ++i) {
            track->addEvent(new Qvk::Track::NoteEvent(static_cast<uint32_t>(keys[i % 15]), i * 48, 0));
        }
        project.reorder();
    }

    Qvk::DG_PaperStripMusicBox* generator() {
        return static_cast<Qvk::DG_PaperStripMusicBox*>(project.getInstrument()->getDrawingGenerator());
    }

    BenchProject project;
};

void BM_Layout(benchmark::State& state) {
    Strip strip(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        strip.generator()->generator();
        benchmark::DoNotOptimize(strip.generator()->getPaperStripProgram()->getPages().size());
    }
    state.counters["pages"] = strip.generator()->getPaperStripProgram()->getPages().size();
}
// 500 quarter notes is a 4 m strip; 8000 is 64 m.
BENCHMARK(BM_Layout)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Lays the strip out and writes it as a PDF, as the generator window's save does. 360 quarter notes are a
// three-minute piece at 120 BPM (720 notes). With QVK_BENCH_PDF set to a path, the document is also written
// there after the timed ones, to compare the output of two builds.
void BM_SavePdf(benchmark::State& state) {
    Strip strip(static_cast<int>(state.range(0)));
    const std::string path = "/tmp/qvk_bench_strip_" + std::to_string(getpid()) + ".pdf";
    for (auto _ : state) {
        benchmark::DoNotOptimize(strip.generator()->save(Orv::U8String(path.c_str())));
    }
    std::remove(path.c_str());
    if (const char* keep = std::getenv("QVK_BENCH_PDF")) {
        strip.generator()->save(Orv::U8String(keep));
    }
    state.counters["pages"] = strip.generator()->getPaperStripProgram()->getPages().size();
}
BENCHMARK(BM_SavePdf)->Arg(360)->Arg(500)->Unit(benchmark::kMillisecond);

// The same, each save with another title glyph, as saves of different documents are: the font subsets and their
// deflating are not the ones of the save before.
void BM_SavePdfNewGlyphs(benchmark::State& state) {
    Strip strip(static_cast<int>(state.range(0)));
    const std::string path = "/tmp/qvk_bench_strip_glyphs_" + std::to_string(getpid()) + ".pdf";
    char32_t glyph = 0x4E00;
    for (auto _ : state) {
        // Two CJK ideographs never used before in this run.
        const std::u32string title = {glyph, static_cast<char32_t>(glyph + 1)};
        glyph += 2;
        std::string utf8;
        for (const char32_t c : title) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        strip.project.setTitle(Orv::U8String(utf8.c_str()));
        benchmark::DoNotOptimize(strip.generator()->save(Orv::U8String(path.c_str())));
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SavePdfNewGlyphs)->Arg(360)->Unit(benchmark::kMillisecond);

} // namespace
