/*
 * Drives one PortAudio output stream for the player and answers device queries per sound system.
 * The constructor initialises PortAudio and the destructor closes any stream before terminating
 * it. open picks the device, opens a two-channel float stream (retrying at the device's own rate),
 * tells the source through onStreamOpened and then starts it; AudioCallback hands each buffer to
 * the source's audioTick. When audioTick returns false the callback either completes the stream,
 * which restart stops and starts again, or on JACK enters a quiet state kept by m_quiet,
 * m_quietSince and the m_restarts counter that restart raises. m_streamMutex serialises open,
 * close, restart and isRunning and is never taken by the callback.
 */
#include "qvkeditor/audio/Audio.h"

#include "orvcore/log/SConsole.h"
#include "qvkeditor/audio/AudioSource.h"

#include <portaudio.h>

#include <atomic>
#include <cmath>
#include <cstring>

namespace Qvk {

namespace {

// Process-wide and atomic because IsAsioDisabled, AsioDeviceFilter and GetAudioDevices may read it
// from any thread.
std::atomic<bool> GAsioDisabled{false};

void LogLine(const Orv::U8String& text, Orv::ELogType type) {
    Orv::SConsole::Get()->log(text, type);
}

} // namespace

Audio::Audio(AudioSource* source) : m_source(source) {
    // Stock PortAudio has no ASIO driver filter hook; ASIO does not exist here anyway.
    const PaError result = Pa_Initialize();
    // m_initialized decides whether the destructor calls Pa_Terminate, so a failed initialisation
    // is never terminated.
    m_initialized = result == paNoError;
    if (!m_initialized) {
        LogLine(Orv::U8String::Format("Audio: PortAudio initialisation failed: %s", Pa_GetErrorText(result)),
                Orv::ELogType::Warning);
    }
}

Audio::~Audio() {
    // close must come first: stopping and closing the stream needs PortAudio still initialised.
    close();
    if (m_initialized) {
        Pa_Terminate();
    }
}

void Audio::Init_DisableAsio() {
    GAsioDisabled = true;
}

bool Audio::IsAsioDisabled() {
    return GAsioDisabled;
}

int Audio::AsioDeviceFilter(const char* driverName) {
    if (GAsioDisabled) {
        // With ASIO disabled every driver is skipped; otherwise only a driver of exactly that name
        // is, and every other one is logged and loaded.
        return 1;
    }
    if (driverName != nullptr && std::strcmp(driverName, "DSDTranscoder") == 0) {
        return 1;
    }
    LogLine(Orv::U8String::Format("Init Asio: %s", driverName != nullptr ? driverName : ""), Orv::ELogType::Log);
    return 0;
}

void Audio::ShowASIOControlPanel(int, void*) {
    LogLine(Orv::U8String("Audio: there is no ASIO control panel on this system"), Orv::ELogType::Log);
}

int Audio::ToHostApiType(EAudioSystem system) {
    switch (system) {
    case EAudioSystem_MME:
        return paMME;
    case EAudioSystem_ASIO:
        return paASIO;
    case EAudioSystem_WASAPI:
        return paWASAPI;
    case EAudioSystem_DirectSound:
        return paDirectSound;
    case EAudioSystem_ALSA:
        return paALSA;
    case EAudioSystem_JACK:
        return paJACK;
    default:
        // Values outside the named items pass through unchanged as host API ids, which is how a
        // stored paOSS maps back to paOSS.
        return static_cast<int>(system);
    }
}

EAudioSystem Audio::FromHostApiType(int hostApiType) {
    switch (hostApiType) {
    case paDirectSound:
        return EAudioSystem_DirectSound;
    case paMME:
        return EAudioSystem_MME;
    case paASIO:
        return EAudioSystem_ASIO;
    case paWASAPI:
        return EAudioSystem_WASAPI;
    case paALSA:
        return EAudioSystem_ALSA;
    case paJACK:
        return EAudioSystem_JACK;
    case paOSS:
        // Stored by its host API id, as the preferences list it: an open OSS device finds its system again.
        return static_cast<EAudioSystem>(paOSS);
    default:
        // Any other host API collapses to Other and so does not come back as itself.
        return EAudioSystem_Other;
    }
}

Orv::SArray<AudioDeviceInfo> Audio::GetAudioDevices(EAudioSystem system) {
    Orv::SArray<AudioDeviceInfo> devices;
    // Disabled ASIO yields no devices before PortAudio is asked at all.
    if (system == EAudioSystem_ASIO && GAsioDisabled) {
        return devices;
    }
    const PaHostApiIndex hostApi = Pa_HostApiTypeIdToHostApiIndex(static_cast<PaHostApiTypeId>(ToHostApiType(system)));
    // A negative index is PortAudio's error for a host API that this build or system lacks.
    if (hostApi < 0) {
        return devices;
    }
    const PaHostApiInfo* const hostInfo = Pa_GetHostApiInfo(hostApi);
    if (hostInfo == nullptr) {
        return devices;
    }
    for (int i = 0; i < hostInfo->deviceCount; ++i) {
        // Devices are counted per host API and converted to PortAudio's global index, which
        // AudioDeviceInfo stores.
        const PaDeviceIndex index = Pa_HostApiDeviceIndexToDeviceIndex(hostApi, i);
        const PaDeviceInfo* const info = index >= 0 ? Pa_GetDeviceInfo(index) : nullptr;
        // Input-only devices have no output channels and are left out.
        if (info == nullptr || info->maxOutputChannels <= 0) {
            continue;
        }
        AudioDeviceInfo device;
        device.system = system;
        device.index = index;
        device.name = Orv::U8String(info->name);
        devices.append(device);
    }
    return devices;
}

int Audio::GetDefaultDevice() {
    return Pa_GetDefaultOutputDevice();
}

bool Audio::open(int device, int sampleRate, int bufferSize) {
    const std::lock_guard<std::mutex> guard(m_streamMutex);
    // m_stream is set only after a successful start, so an earlier failed open does not block this
    // one.
    if (m_stream != nullptr) {
        return false;
    }
    // Cleared first so that every failure below leaves isOpened false.
    m_opened = false;
    if (Pa_GetDeviceInfo(device) == nullptr) {
        // An index PortAudio does not know falls back to the default output device before anything
        // is stored.
        device = Pa_GetDefaultOutputDevice();
    }
    m_device = device;
    m_sampleRate = sampleRate;
    m_bufferSize = bufferSize;

    // Without any output device PortAudio knows no "default" either: fail here instead of reading the
    // information of a device that does not exist.
    const PaDeviceInfo* const info = Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        LogLine(Orv::U8String("Audio: no output device"), Orv::ELogType::Warning);
        LogLine(Orv::U8String("Audio Stream Open Failed!"), Orv::ELogType::Error);
        return false;
    }

    PaStreamParameters output{};
    output.device = device;
    output.channelCount = 2;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = info->defaultLowOutputLatency;
    output.hostApiSpecificStreamInfo = nullptr;

    const PaHostApiInfo* const hostInfo = Pa_GetHostApiInfo(info->hostApi);
    const bool asio = hostInfo != nullptr && hostInfo->type == paASIO;
    // m_keepRunning is written here, while this Audio has no stream, so the callback never sees it
    // change mid-stream.
    m_keepRunning = hostInfo != nullptr && hostInfo->type == paJACK;
    // Clearing m_quiet drops a JACK pause left over from an earlier stream.
    m_quiet = false;
    // ASIO picks its own buffer size; elsewhere a non-positive bufferSize becomes 0, the value of
    // paFramesPerBufferUnspecified.
    const unsigned long framesPerBuffer =
        asio ? paFramesPerBufferUnspecified : static_cast<unsigned long>(bufferSize > 0 ? bufferSize : 0);

    PaStream* stream = nullptr;
    PaError openResult = Pa_OpenStream(&stream, nullptr, &output, static_cast<double>(sampleRate), framesPerBuffer,
                                       paNoFlag, &Audio::AudioCallback, this);
    // A device that runs at a rate of its own (a JACK server at 48 kHz) refuses the stored one: its own rate
    // is tried before giving up. The caller's preference stays as it was; getFreq tells what runs.
    const int deviceRate = info->defaultSampleRate >= 1.0 && info->defaultSampleRate <= 1.0e6
                               ? static_cast<int>(std::lround(info->defaultSampleRate))
                               : 0;
    // deviceRate is 0 when the device reports a rate outside 1 Hz to 1 MHz, which skips the retry;
    // example: 44100 refused by a device running at 48000 reopens at 48000, and m_sampleRate
    // becomes 48000.
    if ((openResult != paNoError || stream == nullptr) && deviceRate > 0 && deviceRate != sampleRate) {
        LogLine(Orv::U8String::Format("Audio: %d Hz refused (%s), trying the device's %d Hz", sampleRate,
                                      Pa_GetErrorText(openResult), deviceRate),
                Orv::ELogType::Warning);
        // Reset so a handle left by the failed attempt cannot be taken for success.
        stream = nullptr;
        openResult = Pa_OpenStream(&stream, nullptr, &output, static_cast<double>(deviceRate), framesPerBuffer,
                                   paNoFlag, &Audio::AudioCallback, this);
        if (openResult == paNoError && stream != nullptr) {
            m_sampleRate = deviceRate;
        }
    }
    // Either attempt failing ends here with m_stream still null, so a later open can try again.
    if (openResult != paNoError || stream == nullptr) {
        LogLine(Orv::U8String::Format("Audio: %s", Pa_GetErrorText(openResult)), Orv::ELogType::Warning);
        LogLine(Orv::U8String("Audio Stream Open Failed!"), Orv::ELogType::Error);
        return false;
    }
    // The source learns of the new stream before its first callback, and sees the device open.
    m_opened = true;
    if (m_source != nullptr) {
        m_source->onStreamOpened();
    }
    // A stream that opens but does not start delivers nothing: it does not count as open.
    const PaError startResult = Pa_StartStream(stream);
    if (startResult != paNoError) {
        m_opened = false;
        LogLine(Orv::U8String::Format("Audio Stream Start Failed! %s", Pa_GetErrorText(startResult)),
                Orv::ELogType::Error);
        // The opened but unstarted stream is closed and m_stream stays null: the Audio is back in
        // its closed state.
        Pa_CloseStream(stream);
        return false;
    }
    m_stream = stream;
    return true;
}

void Audio::close() {
    const std::lock_guard<std::mutex> guard(m_streamMutex);
    if (m_stream == nullptr) {
        return;
    }
    // isOpened turns false before the stream stops, so the player's note calls on other threads
    // see the device closed first.
    m_opened = false;
    Pa_StopStream(m_stream);
    Pa_CloseStream(m_stream);
    // Nulling m_stream under the lock lets the next open go ahead.
    m_stream = nullptr;
}

bool Audio::restart() {
    const std::lock_guard<std::mutex> guard(m_streamMutex);
    if (m_stream == nullptr) {
        return false;
    }
    if (m_keepRunning) {
        // On JACK the stream never stopped: raising m_restarts is enough, since the callback
        // compares it with m_quietSince and calls the source again on its next cycle.
        m_restarts.fetch_add(1);
        return true;
    }
    // A stream whose callback completed must be stopped before it starts again; stopping also waits for
    // a callback that is still returning its last buffer.
    Pa_StopStream(m_stream);
    const PaError result = Pa_StartStream(m_stream);
    if (result != paNoError) {
        LogLine(Orv::U8String::Format("Audio Stream Start Failed! %s", Pa_GetErrorText(result)), Orv::ELogType::Error);
    }
    // True even when the start failed: the return only tells that a stream was open.
    return true;
}

bool Audio::isRunning() {
    const std::lock_guard<std::mutex> guard(m_streamMutex);
    // Pa_IsStreamActive returns 1 while the stream runs, 0 once a completed stream has drained and
    // a negative error code otherwise; only 1 counts.
    if (m_stream == nullptr || Pa_IsStreamActive(m_stream) != 1) {
        return false;
    }
    // A JACK stream stays active while paused, so it counts as paused only while no restart has
    // been counted since the callback's decision.
    return !(m_keepRunning && m_quiet && m_quietSince == m_restarts);
}

AudioDeviceInfo Audio::getDeviceInfo() const {
    AudioDeviceInfo result;
    result.index = m_device;
    // An index PortAudio no longer knows gives the index alone, with system Other and an empty
    // name.
    const PaDeviceInfo* const info = Pa_GetDeviceInfo(m_device);
    if (info == nullptr) {
        return result;
    }
    const PaHostApiInfo* const hostInfo = Pa_GetHostApiInfo(info->hostApi);
    result.system = hostInfo != nullptr ? FromHostApiType(hostInfo->type) : EAudioSystem_Other;
    result.name = Orv::U8String(info->name);
    return result;
}

int Audio::AudioCallback(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
                         unsigned long, void* userData) {
    auto* const audio = static_cast<Audio*>(userData);
    // Without a source or an output buffer there is nothing to fill, and the stream keeps going.
    if (audio->m_source == nullptr || output == nullptr) {
        return paContinue;
    }
    // Two 32-bit floats per stereo frame.
    const size_t bytes = frameCount * 8;
    // JACK pause: silence is written until m_restarts moves past the value kept in m_quietSince.
    if (audio->m_quiet) {
        if (audio->m_restarts == audio->m_quietSince) {
            std::memset(output, 0, bytes);
            return paContinue;
        }
        audio->m_quiet = false;
    }
    // Read before the tick: a restart that follows the source's decision to pause is counted after it.
    const uint64_t restarts = audio->m_restarts;
    // Counted before the tick, so a buffer counts even when the source then pauses.
    audio->m_callbacks.fetch_add(1, std::memory_order_relaxed);
    if (audio->m_source->audioTick(static_cast<uint8_t*>(output), static_cast<unsigned int>(bytes))) {
        return paContinue;
    }
    if (!audio->m_keepRunning) {
        // paComplete makes PortAudio play this buffer out and stop calling back until restart.
        return paComplete;
    }
    // Example: restarts reads 3, the source decides to stop, and a restart on another thread
    // raises m_restarts to 4 during the tick; m_quietSince becomes 3, so the next cycle sees 4 and
    // calls the source again instead of staying silent.
    audio->m_quietSince = restarts;
    audio->m_quiet = true;
    return paContinue;
}

} // namespace Qvk
