#pragma once

#include <cstdint>

// The sound system a device belongs to. The numbers are stored in preference files: keep them. Values
// outside the named items are taken as PortAudio host API type ids.
enum EAudioSystem : int32_t {
    EAudioSystem_Other = 0, // any other system
    EAudioSystem_MME = 1,   // Windows systems: never available on this platform
    EAudioSystem_ASIO = 2,
    EAudioSystem_WASAPI = 3,
    EAudioSystem_DirectSound = 4,
    EAudioSystem_ALSA = 5,
    EAudioSystem_JACK = 6,
};
