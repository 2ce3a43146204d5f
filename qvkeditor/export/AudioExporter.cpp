/*
 * Renders the project into memory on a worker thread and writes it as MP3 (format 1, 16-bit
 * samples) or WAV (format 0, float samples). m_state moves atomically from Idle to Rendering to
 * Finished. beginRender sizes the buffer, configures the renderer and starts the thread; the
 * thread renders in chunks, then writes the file if a path is set. reset returns to Idle once
 * rendering is over. Each file is written through an ExportTarget: create, write at writePath,
 * then commit, or discard on any failure.
 */
#include "qvkeditor/export/AudioExporter.h"

#include "orvcore/log/SConsole.h"
#include "qvkeditor/export/ExportTarget.h"
#include "qvkeditor/export/Id3v2Tag.h"
#include "qvkeditor/export/WavFile.h"
#include "qvkeditor/player/ProductAudioRender.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <lame/lame.h>
#include <limits>
#include <new>

namespace Qvk {

// The sample buffers go to LAME and WavFile as native values with no byte swapping.
static_assert(std::endian::native == std::endian::little, "WAV and MP3 samples are written in host byte order");

namespace {

constexpr unsigned int RenderChunkFrames = 4096;
constexpr unsigned int EncodeChunkFrames = 8192;
constexpr int Mp3BufferBytes = 32768;

void LogError(const char* text) {
    Orv::SConsole::Get()->log(Orv::U8String(text), Orv::ELogType::Error);
}

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

} // namespace

int16_t AudioExporter::ToShortSample(float value) {
    // Not a number would be undefined as an integer: silence. Infinities clamp like any loud value.
    if (std::isnan(value)) {
        return 0;
    }
    float scaled = value * 32767.0f;
    if (scaled < -32768.0f) {
        scaled = -32768.0f;
    }
    scaled = std::min(scaled, 32767.0f);
    // The cast truncates toward zero. For example, 0.5 gives 16383, and −1.01 scales to −33094.67
    // and clamps to −32768.
    return static_cast<int16_t>(scaled);
}

AudioExporter::AudioExporter(Editor* editor)
    : m_renderer(std::make_unique<ProductAudioRender>(editor)), m_access(editor) {}

AudioExporter::~AudioExporter() {
    // Joining here keeps the thread from outliving the object it uses.
    joinThread();
}

void AudioExporter::joinThread() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void AudioExporter::reset() {
    // While rendering, the thread still writes the buffers and m_result.
    if (getState() == Rendering) {
        return;
    }
    joinThread();
    m_state.store(Idle, std::memory_order_release);
    m_result = false;
    m_encodeBegun = false;
    m_encodeProgress = 0.0f;
}

void AudioExporter::beginRender() {
    State expected = Idle;
    // Only one caller can move Idle to Rendering. A second call during rendering, or a call after
    // Finished without reset, returns.
    if (!m_state.compare_exchange_strong(expected, Rendering, std::memory_order_acq_rel)) {
        return;
    }
    // A finished thread must be joined before m_thread is assigned again, because assigning to a
    // joinable std::thread terminates the program.
    joinThread();
    m_shortSamples = {};
    m_floatSamples = {};
    m_progress = 0;
    m_result = false;

    const Project* const project = m_access.getProject();
    const double endSeconds = project != nullptr ? m_renderer->tickToTime(project->getEndTick(false)) : 0.0;
    // For example, 48000 Hz with 10 s of project and a 2 s tail gives 576000 frames.
    const double frames = static_cast<double>(static_cast<float>(m_sampleRate)) * (endSeconds + m_tailSeconds);
    // A negative or absurd length (bad rate or tail) renders nothing rather than overflowing.
    const unsigned int total =
        frames > 0.0 && frames < std::numeric_limits<unsigned int>::max() ? static_cast<unsigned int>(frames) : 0u;
    m_totalFrames = m_sampleRate > 0 ? total : 0u;

    try {
        // Any other format gets no buffer; the thread still renders, but stores nothing.
        if (m_format == 1) {
            m_shortSamples.resize(static_cast<size_t>(m_totalFrames) * 2);
        } else if (m_format == 0) {
            m_floatSamples.resize(static_cast<size_t>(m_totalFrames) * 2);
        }
    } catch (const std::bad_alloc&) {
        LogError("Not enough memory for the audio export.");
        m_shortSamples = {};
        m_floatSamples = {};
        m_totalFrames = 0;
        // Finished with m_result false, and no thread is started.
        m_state.store(Finished, std::memory_order_release);
        return;
    }

    m_renderer->setFreq(m_sampleRate);
    m_renderer->setNonVocalizableCheck(true);
    m_renderer->setSkipNearlyNotes(!m_nearlyNotesSound);
    // Overlapped notes are never exported.
    m_renderer->setSkipOverlappedNotes(true);
    m_renderer->setOutOfRangeNoteCanVocal(m_outOfRangeNotesSound);
    m_renderer->clear();

    // Every member the thread reads is set before it starts.
    m_thread = std::thread([this] { renderThread(); });
}

void AudioExporter::renderThread() {
    unsigned int remaining = m_totalFrames;
    size_t written = 0; // frames stored
    // 4096 stereo frames of floats come to 32 KiB on the thread's stack.
    float block[RenderChunkFrames * 2];
    while (remaining > 0) {
        const unsigned int n = std::min(RenderChunkFrames, remaining);
        if (m_format == 0) {
            // The float buffer starts zeroed: render straight into it instead of through the chunk buffer.
            m_renderer->render(m_floatSamples.data() + 2 * written, n);
        } else {
            std::fill(std::begin(block), std::end(block), 0.0f);
            m_renderer->render(block, n);
            if (m_format == 1) {
                std::transform(block, block + 2 * n, m_shortSamples.begin() + static_cast<ptrdiff_t>(2 * written),
                               ToShortSample);
            }
        }
        written += n;
        remaining -= n;
        // Progress is taken from the renderer, not from the frame count.
        m_progress.store(m_renderer->getProgress(), std::memory_order_relaxed);
    }
    // With no path the samples stay only in memory, and m_result stays false.
    if (!m_outputPath.empty()) {
        m_result = write(m_outputPath);
    }
    // The release store follows m_result, so a reader that acquires Finished sees the result.
    m_state.store(Finished, std::memory_order_release);
}

bool AudioExporter::write(const Orv::U8String& path) {
    m_encodeBegun = true;
    if (m_sampleRate <= 0) {
        return false;
    }
    if (m_format == 1) {
        return writeMp3(path);
    }
    if (m_format == 0) {
        return writeWav(path);
    }
    return false;
}

bool AudioExporter::writeMp3(const Orv::U8String& path) {
    ExportTarget target(path.data());
    // The stream is opened only after the target is created. Any later failure goes through fail,
    // which closes the stream and discards the target.
    std::FILE* const file = target.create() ? std::fopen(target.writePath().c_str(), "wb") : nullptr;
    if (file == nullptr) {
        LogError("Failed to open MP3 file for writing.\n");
        return false;
    }
    const auto fail = [&](const char* text) {
        std::fclose(file);
        target.discard();
        LogError(text);
        return false;
    };

    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        return fail("Failed to start the MP3 encoder.");
    }
    lame_set_num_channels(lame.get(), 2);
    lame_set_in_samplerate(lame.get(), m_sampleRate);
    // The file keeps the chosen rate: left to itself LAME resamples low bit rates (32 kbit/s at 44100 Hz
    // would come out at 16 kHz). Where a rate cannot carry the bit rate, LAME takes the nearest it can.
    lame_set_out_samplerate(lame.get(), m_sampleRate);
    lame_set_brate(lame.get(), m_bitrate);
    // Our own ID3v2 tag leads the file; no LAME tag or blank info frame is wanted in the stream.
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        return fail("Failed to start the MP3 encoder.");
    }

    Id3v2Tag tag;
    tag.addTextFrame("TIT2", m_title.data());
    tag.addTextFrame("TPE1", m_artist.data());
    tag.addTextFrame("TSSE", "Quavertonwick");
    tag.addTextFrame("TALB", "Created with Quavertonwick");
    const std::vector<uint8_t> tagBytes = tag.bytes();
    if (std::fwrite(tagBytes.data(), 1, tagBytes.size(), file) != tagBytes.size()) {
        return fail("Failed to write MP3 file.");
    }

    const unsigned int total = m_totalFrames;
    // Samples are copied 8192 frames at a time into a scratch chunk. The 32768-byte output buffer
    // is larger than the 1.25·8192 + 7200 = 17440 bytes that LAME asks for per chunk.
    std::vector<short> chunk(static_cast<size_t>(EncodeChunkFrames) * 2);
    unsigned char output[Mp3BufferBytes];
    for (unsigned int done = 0; done < total;) {
        const unsigned int n = std::min(EncodeChunkFrames, total - done);
        std::copy_n(m_shortSamples.begin() + static_cast<ptrdiff_t>(2 * static_cast<size_t>(done)), 2 * n,
                    chunk.begin());
        const int bytes =
            lame_encode_buffer_interleaved(lame.get(), chunk.data(), static_cast<int>(n), output, Mp3BufferBytes);
        if (bytes < 0 || std::fwrite(output, 1, static_cast<size_t>(bytes), file) != static_cast<size_t>(bytes)) {
            return fail("Failed to write MP3 file.");
        }
        done += n;
        m_encodeProgress = static_cast<float>(done) / static_cast<float>(total);
    }
    // The flush writes out the frames LAME still holds.
    const int flushed = lame_encode_flush(lame.get(), output, Mp3BufferBytes);
    if (flushed < 0 || std::fwrite(output, 1, static_cast<size_t>(flushed), file) != static_cast<size_t>(flushed)) {
        return fail("Failed to write MP3 file.");
    }
    lame.reset();
    // The error flag must be read before fclose, which ends the stream.
    const bool streamOk = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !streamOk || !target.commit()) {
        target.discard();
        LogError("Failed to write MP3 file.\n");
        return false;
    }
    m_encodeProgress = 1.0f;
    return true;
}

bool AudioExporter::writeWav(const Orv::U8String& path) {
    ExportTarget target(path.data());
    if (!target.create()) {
        LogError("Failed to open WAV file for writing.\n");
        return false;
    }
    std::unique_ptr<WavFile> wav = WavFile::open(target.writePath(), WavFile::ModeWrite);
    if (!wav->isOpen()) {
        LogError("Failed to open WAV file for writing.\n");
        return false;
    }
    // IEEE float format lets m_floatSamples be written as they are.
    bool ok = wav->setFormat(WavFile::FormatIeeeFloat) && wav->setNumChannels(2) &&
              wav->setSampleRate(static_cast<unsigned int>(m_sampleRate));
    const unsigned int total = m_totalFrames;
    // With zero frames, only the header is written.
    if (ok && total > 0) {
        ok = wav->write(m_floatSamples.data(), total) == total;
    }
    m_encodeProgress = 1.0f;
    // close is called first, so it runs even after a failure; commit is reached only if everything
    // before it succeeded.
    ok = wav->close() && ok && target.commit();
    if (!ok) {
        target.discard();
        LogError("Failed to write WAV file.\n");
    }
    return ok;
}

} // namespace Qvk
