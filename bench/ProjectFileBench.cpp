// Saving and loading a large project: the model to file records to bytes, and back.
#include "orvcore/error/SException.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Every project built or loaded here is of this type, with a default constructor and destructor.
class BenchProject : public Qvk::Project {
public:
    BenchProject() = default;
    ~BenchProject() = default;
};

constexpr int NoteCount = 100000;
constexpr int TrackCount = 8;

// BM_SaveProject and BM_LoadProject cast their benchmark argument to this: 0 is Plain and 1 is
// PaperStrip30.
enum class Box {
    Plain,       // the base instrument: range only
    PaperStrip30 // the 30-note paper-strip box, with its spacing checks
};

// 100,000 notes over 8 tracks and 4 channels, with a few markers.
std::unique_ptr<BenchProject> makeProject(Box box = Box::Plain) {
    auto project = std::make_unique<BenchProject>();
    // The instrument class is set before any channel, track or note is added.
    if (box == Box::PaperStrip30) {
        project->setInstrumentClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    }
    // The channels get IDs 1 to 4. Track t goes to channel t % 4 + 1, so tracks 0 and 4 both use
    // channel 1.
    for (uint32_t id = 1; id <= 4; ++id) {
        auto* channel = new Qvk::Channel();
        project->addChannel(channel, id);
    }
    for (int t = 0; t < TrackCount; ++t) {
        auto* track = new Qvk::Track();
        track->setName("Track");
        track->setChannelID(static_cast<uint32_t>(t % 4 + 1));
        // 100,000 / 8 gives exactly 12,500 notes a track.
        for (int n = 0; n < NoteCount / TrackCount; ++n) {
            // Pitches run from 48 to 87. Each note is 24 ticks long and starts 24 ticks after the
            // one before, so a track's notes touch end to end. Track t is shifted by t ticks. For
            // example, n = 2 and t = 3 gives pitch 65 at tick 51.
            auto* note = new Qvk::Track::NoteEvent(static_cast<uint32_t>(48 + (n * 7 + t) % 40), n * 24 + t, 24);
            note->setVelocity(0.8f);
            track->addEvent(note);
        }
        project->addTrack(track);
    }
    // Markers sit every 9,600 ticks, from 0 to 144,000, at 100 to 115 BPM, all inside the span of
    // the notes.
    for (int m = 0; m < 16; ++m) {
        auto* marker = new Qvk::Project::BPMAndTimeSignatureMarker();
        marker->setTick(static_cast<uint32_t>(m * 9600));
        marker->setBpm(100.0f + static_cast<float>(m));
        project->addTimeMaker(marker);
    }
    // Called once, after everything has been added.
    project->reorder();
    return project;
}

// Two stages: the project fills the file's records, then the records are written to the byte
// stream.
std::vector<uint8_t> save(Qvk::Project& project) {
    Qvk::QvpProjectFile file;
    project.writeProjectFile(&file, false);
    Qvk::ByteArrayWriteStream stream;
    file.write(&stream);
    return stream.bytes();
}

void BM_SaveProject(benchmark::State& state) {
    // The project is built before the loop, so only saving is timed. file_bytes is the size from
    // the last iteration.
    const auto project = makeProject(static_cast<Box>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> data = save(*project);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
    // The bytes are made once for the chosen box. The project that wrote them is a temporary and
    // is gone by the next statement.
    const std::vector<uint8_t> data = save(*makeProject(static_cast<Box>(state.range(0))));
    for (auto _ : state) {
        Qvk::QvpProjectFile file;
        Qvk::ByteArrayReadStream stream(data.data(), data.size());
        Orv::SException error;
        if (!file.read(&stream, &error)) {
            // break leaves the loop at once after SkipWithError, so no broken run gets timed.
            state.SkipWithError("the generated file does not read");
            break;
        }
        auto project = std::make_unique<BenchProject>();
        project->loadFromProjectFile(&file, nullptr, nullptr);
        benchmark::DoNotOptimize(project->getNoteCount());
        // Destroying the loaded project is left out of the measured time.
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The file layer alone: bytes to records.
void BM_ReadRecords(benchmark::State& state) {
    // Only the Plain box is measured here.
    const std::vector<uint8_t> data = save(*makeProject());
    for (auto _ : state) {
        Qvk::QvpProjectFile file;
        Qvk::ByteArrayReadStream stream(data.data(), data.size());
        benchmark::DoNotOptimize(file.read(&stream, nullptr));
    }
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

} // namespace
