#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/audio/AudioDeviceInfo.h"
#include "qvkeditor/audio/EAudioSystem.h"
#include "qvkeditor/util/RelaxedAtomic.h"

#include <cstdint>

struct PaStreamCallbackTimeInfo;

namespace Qvk {

class AudioSource;

// The engine's connection to the sound device, over PortAudio: lists output devices per sound system
// and plays one stereo 32-bit float stream whose buffers the player fills. Each player owns one.
//
// Threads: everything runs on the UI thread except the stream callback, which runs on PortAudio's thread
// and only forwards to the source's audioTick. Callers reset the player before close().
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
    // System, index and name of the device of the last open; an empty name when PortAudio does not know it.
    AudioDeviceInfo getDeviceInfo() const;
    int getFreq() const { return m_sampleRate; }
    int getBufferSize() const { return m_bufferSize; }

private:
    friend class PlayerTestAccess;

    static int AudioCallback(const void* input, void* output, unsigned long frameCount,
                             const PaStreamCallbackTimeInfo* timeInfo, unsigned long statusFlags, void* userData);

    AudioSource* m_source = nullptr;
    void* m_stream = nullptr; // PaStream
    int32_t m_device = 0;
    RelaxedAtomic<int32_t> m_sampleRate = 44100; // UI writes while no stream runs; device thread reads
    int32_t m_bufferSize = 1024;
    RelaxedAtomic<bool> m_opened = false; // UI writes; device and MIDI threads read (the player's note calls)
    bool m_initialized = false;
};

} // namespace Qvk
