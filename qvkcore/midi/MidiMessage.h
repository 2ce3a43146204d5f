#pragma once

#include "qvkcore/midi/Message.h"

namespace Qvk::Midi {

// A channel message: status 0x80-0xEF and one or two data bytes in one 16-bit word (the first of two data
// bytes in the high 8 bits, the second or only one in the low 8 bits). Data bytes are kept as they are,
// not masked to 7 bits. Copies member by member.
class MidiMessage : public Message {
public:
    enum class Status : uint8_t {
        NoteOff = 0x80,
        NoteOn = 0x90,
        PolyphonicKeyPressure = 0xA0,
        ControlChange = 0xB0,
        ProgramChange = 0xC0,
        ChannelPressure = 0xD0,
        PitchBend = 0xE0,
        System = 0xF0,
    };

    // The running status: the status of the last channel message read or written in the current track
    // (0 at the start of every track). One value per thread, so each thread reads or writes one file at
    // a time and threads do not disturb each other.
    static thread_local uint8_t lastStatus;

    MidiMessage(uint8_t status, uint16_t data) : Message(status), m_data(data) {}
    MidiMessage(const MidiMessage&) = default;
    MidiMessage& operator=(const MidiMessage&) = default;

    Type getType() const override { return Type::MidiMessage; }

    Status getStatus() const { return static_cast<Status>(m_status & 0xF0); }
    uint8_t getChannel() const { return m_status & 0x0F; }
    uint16_t getData() const { return m_data; }
    uint8_t getByte1() const { return static_cast<uint8_t>(m_data >> 8); }
    uint8_t getByte2() const { return static_cast<uint8_t>(m_data & 0xFF); }
    // Key and velocity of a note-on or note-off; 0 for other messages.
    uint8_t getNote() const { return isNote() ? getByte1() : 0; }
    uint8_t getVelocity() const { return isNote() ? getByte2() : 0; }
    // The 14-bit bend: first data byte least significant, second most significant (0x2000 = centre).
    uint16_t getPitchBend() const { return static_cast<uint16_t>((getByte2() & 0x7F) << 7 | getByte1()); }

    // New messages owned by the caller (delta time 0); channel is masked to 0-15.
    static MidiMessage* CreateNoteOff(uint8_t channel, uint8_t note, uint8_t velocity);
    static MidiMessage* CreateNoteOn(uint8_t channel, uint8_t note, uint8_t velocity);
    static MidiMessage* CreatePolyphonicKeyPressure(uint8_t channel, uint8_t note, uint8_t pressure);
    static MidiMessage* CreateControlChange(uint8_t channel, uint8_t controller, uint8_t value);
    static MidiMessage* CreateProgramChange(uint8_t channel, uint8_t program);
    static MidiMessage* CreateChannelPressure(uint8_t channel, uint8_t pressure);
    // data: the first data byte (low 7 bits of the bend) in the high 8 bits, the second in the low 8 bits.
    static MidiMessage* CreatePitchBend(uint8_t channel, uint16_t data);

    // Number of data bytes that follow a status byte: 2, 1, or 0 for statuses 0xF1-0xFE.
    static int DataByteCount(uint8_t status) {
        // By the high nibble: 0x8-0xB and 0xE take two, 0xC and 0xD one, system statuses none.
        constexpr uint32_t Counts = 0x0211'2222; // nibble n (from 0x8 up) holds the count of status n + 8
        return status < 0x80 ? 0 : static_cast<int>(Counts >> (4 * ((status >> 4) - 8)) & 0xF);
    }

private:
    bool isNote() const { return getStatus() == Status::NoteOn || getStatus() == Status::NoteOff; }

    uint16_t m_data;
};

} // namespace Qvk::Midi
