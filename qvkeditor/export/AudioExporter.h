#pragma once

#include "orvcore/string/U8String.h"
#include "qvkeditor/editor/ProjectAccess.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace Qvk {

class Editor;
class ProductAudioRender;

// Renders the open project offline on a worker thread and writes it as a WAV file (32-bit float) or an
// MP3 file (LAME, with an ID3v2.3 tag). The caller fills the public settings, holds the player's lock so
// the project does not change, calls beginRender and polls getState and the progress getters.
// One exporter serves one export: its renderer renders a project once.
//
// Threads: settings, beginRender and reset on the caller's thread; the getters from any thread.
class AudioExporter {
public:
    enum State : int { Idle = 0, Rendering = 1, Finished = 2 };

    explicit AudioExporter(Editor* editor);
    AudioExporter(const AudioExporter&) = delete;
    AudioExporter& operator=(const AudioExporter&) = delete;
    // Waits for a running export to finish.
    ~AudioExporter();

    // Starts an export when idle; does nothing otherwise.
    void beginRender();
    State getState() const { return m_state.load(std::memory_order_acquire); }
    // Frames rendered so far, and frames to render.
    unsigned int getProgress() const { return m_progress.load(std::memory_order_relaxed); }
    unsigned int getSize() const { return m_totalFrames.load(std::memory_order_relaxed); }
    // Writing the file has started; 0..1 of the writing.
    bool isBeginEncode() const { return m_encodeBegun.load(std::memory_order_relaxed); }
    float getEncodeProgress() const { return m_encodeProgress.load(std::memory_order_relaxed); }
    // Back to idle after a finished export; ignored while rendering.
    void reset();

    // The MP3 path's sample: value × 32767, at least -32768 and at most 32767, truncated toward zero.
    static int16_t ToShortSample(float value);

    bool m_outOfRangeNotesSound = false;
    bool m_nearlyNotesSound = false;
    float m_tailSeconds = 3.0f; // seconds after the project's end
    int m_format = 0;           // 0 WAV (32-bit float), 1 MP3; anything else writes nothing
    int m_sampleRate = 44100;   // Hz
    int m_bitrate = 192;        // MP3, kbit/s
    Orv::U8String m_title;      // ID3v2 title
    Orv::U8String m_artist;     // ID3v2 artist
    Orv::U8String m_outputPath; // UTF-8; empty: render only
    // Whether the file was written completely; read it once getState() is Finished.
    bool m_result = false;

private:
    void renderThread();
    bool write(const Orv::U8String& path);
    bool writeMp3(const Orv::U8String& path);
    bool writeWav(const Orv::U8String& path);
    void joinThread();

    std::atomic<State> m_state{Idle};
    std::atomic<bool> m_encodeBegun{false};
    std::atomic<float> m_encodeProgress{0.0f};
    // Rendered samples, interleaved stereo: 16-bit for MP3, float for WAV.
    std::vector<int16_t> m_shortSamples;
    std::vector<float> m_floatSamples;
    std::atomic<unsigned int> m_totalFrames{0};
    std::atomic<unsigned int> m_progress{0};
    std::unique_ptr<ProductAudioRender> m_renderer;
    ProjectAccess m_access; // the only way to the editor
    std::thread m_thread;
};

} // namespace Qvk
