#pragma once

#include "orvcore/string/U8String.h"
#include "qvkeditor/audio/EAudioSystem.h"

#include <cstdint>

// One output device as the preferences list it.
struct AudioDeviceInfo {
    EAudioSystem system = EAudioSystem_Other;
    int32_t index = 0;  // PortAudio device index, global across systems
    Orv::U8String name; // as PortAudio reports it
};
