#include "qvkeditor/player/MidiInput.h"

#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

namespace {

// Data bytes that follow a status byte (MIDI 1.0); 0 for the ones without data and for the end of a
// system exclusive message.
uint8_t DataBytesOf(uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        break;
    default:
        return 2;
    }
    switch (status) {
    case 0xF1: // MTC quarter frame
    case 0xF3: // song select
        return 1;
    case 0xF2: // song position
        return 2;
    default:
        return 0;
    }
}

} // namespace

void MidiInput::receiveBytes(const uint8_t* data, size_t size) {
    if (data == nullptr) {
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        receiveByte(data[i]);
    }
}

void MidiInput::receiveByte(uint8_t byte) {
    if (byte >= 0xF8) {
        // Real-time bytes may come between any two bytes and leave the message being received alone.
        return;
    }
    if (byte & 0x80) {
        m_stream.count = 0;
        m_stream.needed = DataBytesOf(byte);
        // System exclusive (0xF0) keeps its status so that its data bytes are skipped; other system
        // messages without data, and the end of system exclusive, leave no status.
        m_stream.status = (byte < 0xF0 || byte == 0xF0 || m_stream.needed > 0) ? byte : 0;
        return;
    }
    if (m_stream.status == 0 || m_stream.status == 0xF0) {
        return;
    }
    m_stream.data[m_stream.count++] = byte;
    if (m_stream.count < m_stream.needed) {
        return;
    }
    m_stream.count = 0;
    if (m_stream.status >= 0xF0) {
        // System common messages cancel running status.
        m_stream.status = 0;
        return;
    }
    receiveShortMessage(m_stream.status, m_stream.data[0], m_stream.needed > 1 ? m_stream.data[1] : 0);
}

void MidiInput::receiveShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t key = data1 & 0x7F;
    const uint8_t velocity = data2 & 0x7F;
    // Exactly 0x90 and 0x80: only MIDI channel 1 plays. A note-on with velocity 0 is a note-off (MIDI 1.0),
    // which keyboards send in place of 0x80 to use running status.
    const bool press = status == 0x90 && velocity > 0;
    const bool release = status == 0x80 || (status == 0x90 && velocity == 0);
    if (!press && !release) {
        return;
    }
    Player* const player = m_access.getPlayer();
    if (player == nullptr) {
        return;
    }
    // 64 bits: any two ints add to the key without overflow.
    int64_t transposed = static_cast<int64_t>(key) + m_inputTranspose.load();
    if (m_getTranspose) {
        transposed += m_getTranspose();
    }
    if (transposed < 0 || transposed > 127) {
        return;
    }
    const MidiKey midiKey(static_cast<uint8_t>(transposed));
    // The edit track and its channel are looked up under the player's lock, which the commands that remove
    // tracks and channels hold: this thread never plays on a removed one.
    const auto resolve = [](void* context) -> Channel* {
        Track* const track = static_cast<const ProjectAccess*>(context)->getEditTrack();
        return track != nullptr ? track->getChannel() : nullptr;
    };
    if (press) {
        player->pressKey(resolve, &m_access, midiKey, static_cast<float>(velocity) * 0.0078125f, true);
    } else {
        player->releaseKey(resolve, &m_access, midiKey, true, false);
    }
}

} // namespace Qvk
