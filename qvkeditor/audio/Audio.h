#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/audio/AudioDeviceInfo.h"
#include "qvkeditor/audio/EAudioSystem.h"
#include "qvkeditor/util/RelaxedAtomic.h"

#include <atomic>
#include <cstdint>
#include <mutex>

struct PaStreamCallbackTimeInfo;

namespace Qvk {

class AudioSource;

// The engine's connection to the sound device, over PortAudio: lists output devices per sound system
// and plays one stereo 32-bit float stream whose buffers the player fills. Each player owns one.
//
// An open stream pauses while nothing sounds: when the source's audioTick returns false the callback tells
// PortAudio the stream is complete, PortAudio plays out that buffer and its thread stops calling back (on
// ALSA it ends). The stream stays open, isOpened() stays true, and restart() runs it again. On JACK the
// stream keeps running and the callback writes silence without calling the source: stopping a JACK stream
// drops every connection of its ports (also those the user made), and PortAudio's JACK client is woken by
// the server each cycle whether a stream runs or not.
//
// Threads: open and close run on the UI thread; restart on any thread that makes sound (UI, MIDI input);
// the stream callback on PortAudio's thread, where it only forwards to the source's audioTick. Starting and
// stopping the stream happen under m_streamMutex, which the callback never takes; Pa_StopStream waits for
// the callback to end, and the callback takes the player's lock, so no caller of close or restart may hold
// the player's lock. Callers reset the player before close().
class Audio {
public:
    // Initialises PortAudio (each instance holds one initialisation). `source` (the player) fills the buffers.
    explicit Audio(AudioSource* source);
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    // Ends an open stream and terminates this instance's PortAudio initialisation.
    ~Audio();

    // Output-capable devices of a sound system, in PortAudio's order; empty when the system is not
    // available here (the Windows systems never are). Needs a living Audio (PortAudio initialised).
    static Orv::SArray<AudioDeviceInfo> GetAudioDevices(EAudioSystem system);
    // PortAudio's default output device; -1 when there is none.
    static int GetDefaultDevice();
    // Turns ASIO drivers off for Audio objects constructed afterwards.
    static void Init_DisableAsio();
    static bool IsAsioDisabled();
    // Whether an ASIO driver of that name is skipped (nonzero) or loaded (0, logged "Init Asio: <name>").
    // PortAudio has no ASIO here; the rule is kept for the preferences it serves.
    static int AsioDeviceFilter(const char* driverName);
    // There is no ASIO control panel on this platform: logs so and does nothing.
    static void ShowASIOControlPanel(int device, void* systemSpecific);
    // The PortAudio host API type id of a system, and back.
    static int ToHostApiType(EAudioSystem system);
    static EAudioSystem FromHostApiType(int hostApiType);

    // Opens and starts a stream on `device` (an unknown index means the default output device) at
    // `sampleRate` Hz with `bufferSize` frames per buffer. False, with an Error line, when there is no
    // device or the stream does not open or start; false without change while a stream is open.
    bool open(int device, int sampleRate, int bufferSize);
    // Stops and closes the stream; nothing when none is open.
    void close();
    bool isOpened() const { return m_opened; }
    // Runs an open stream again after its source let it pause (see AudioSource::audioTick): stops and
    // starts it (on JACK it calls the source again from the next cycle), so call it only once the source
    // returned false. Never from the callback or with the player's lock held. False when no stream is
    // open; a stream that does not start again logs an Error line and stays stopped (the player's watch
    // then reports the device as stalled).
    bool restart();
    // Whether the stream calls the source: false while paused and when closed. Takes the stream lock: not
    // from the callback.
    bool isRunning();
    // How many buffers the source has filled since construction (for tests and measurements).
    uint64_t getCallbackCount() const { return m_callbacks.load(std::memory_order_relaxed); }
    // System, index and name of the device of the last open; an empty name when PortAudio does not know it.
    AudioDeviceInfo getDeviceInfo() const;
    int getFreq() const { return m_sampleRate; }
    int getBufferSize() const { return m_bufferSize; }

private:
    friend class PlayerTestAccess;

    static int AudioCallback(const void* input, void* output, unsigned long frameCount,
                             const PaStreamCallbackTimeInfo* timeInfo, unsigned long statusFlags, void* userData);

    AudioSource* m_source = nullptr;
    std::mutex m_streamMutex; // starts, stops and closes the stream; never taken by the callback
    void* m_stream = nullptr; // PaStream; UI writes under m_streamMutex; restart reads it under the lock
    int32_t m_device = 0;
    RelaxedAtomic<int32_t> m_sampleRate = 44100; // UI writes while no stream runs; device thread reads
    int32_t m_bufferSize = 1024;
    RelaxedAtomic<bool> m_opened = false; // UI writes; device and MIDI threads read (the player's note calls)
    bool m_initialized = false;
    bool m_keepRunning = false;           // JACK: a pause keeps the stream running; UI writes while no stream runs
    std::atomic<uint64_t> m_callbacks{0}; // device counts; any thread reads
    // The JACK pause: the device pauses with the count of restarts it saw before the source's last tick; a
    // restart counted after that decision ends the pause.
    std::atomic<uint64_t> m_restarts{0};   // restart counts; device reads
    std::atomic<bool> m_quiet{false};      // device writes; isRunning reads
    std::atomic<uint64_t> m_quietSince{0}; // device writes; isRunning reads
};

} // namespace Qvk
