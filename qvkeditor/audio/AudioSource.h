#pragma once

#include <cstdint>

namespace Qvk {

// What the sound device calls back to fill its buffers; the player is one. Keeps the device layer free of
// the player.
class AudioSource {
public:
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Fills `byteCount` bytes (interleaved stereo 32-bit floats) for the device. Device thread. False when
    // nothing sounds any more: the stream then finishes on its own after this buffer, and stays stopped
    // until Audio::restart.
    virtual bool audioTick(uint8_t* buffer, unsigned int byteCount) = 0;
    // Audio::open calls it on the opening thread for every new stream, once the device counts as open and just
    // before the stream starts: nothing calls back yet. A pause the source kept from an earlier stream ends
    // here. Holding the stream lock: it may take the source's own lock, but must not open, close or restart.
    virtual void onStreamOpened() {}

protected:
    AudioSource() = default;
    ~AudioSource() = default;
};

} // namespace Qvk
