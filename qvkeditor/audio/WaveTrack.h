#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>

namespace Qvk {

// A track of recorded sound (type Audio): 16-bit samples, one array per channel.
class WaveTrack : public Track {
public:
    WaveTrack();
    ~WaveTrack() override = default;

    short getChannels() const { return m_channels; }
    void setChannels(short channels) { m_channels = channels; }
    Orv::SArray<Orv::SArray<short>>& getData() { return m_data; }
    const Orv::SArray<Orv::SArray<short>>& getData() const { return m_data; }

private:
    Orv::SArray<Orv::SArray<short>> m_data;
    int16_t m_channels = 2;
};

} // namespace Qvk
