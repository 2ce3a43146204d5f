/*
 * Builds channel messages. Each factory puts its kind in the status's high nibble with the channel
 * below it, and packs the data bytes into one word with the first byte high.
 */
#include "qvkcore/midi/MidiMessage.h"

namespace Qvk::Midi {

// Starts at 0; the track reader and writer set it back to 0 at the start of each track.
thread_local uint8_t MidiMessage::lastStatus = 0;

namespace {

MidiMessage* create(uint8_t kind, uint8_t channel, uint16_t data) {
    // Masking keeps an out-of-range channel from changing the kind: channel 17 with 0x90 gives
    // 0x91.
    return new MidiMessage(static_cast<uint8_t>(kind | (channel & 0x0F)), data);
}

uint16_t twoBytes(uint8_t first, uint8_t second) {
    // Example: note 60 (0x3C) and velocity 100 (0x64) give 0x3C64.
    return static_cast<uint16_t>(first << 8 | second);
}

} // namespace

MidiMessage* MidiMessage::CreateNoteOff(uint8_t channel, uint8_t note, uint8_t velocity) {
    return create(0x80, channel, twoBytes(note, velocity));
}

MidiMessage* MidiMessage::CreateNoteOn(uint8_t channel, uint8_t note, uint8_t velocity) {
    return create(0x90, channel, twoBytes(note, velocity));
}

MidiMessage* MidiMessage::CreatePolyphonicKeyPressure(uint8_t channel, uint8_t note, uint8_t pressure) {
    return create(0xA0, channel, twoBytes(note, pressure));
}

MidiMessage* MidiMessage::CreateControlChange(uint8_t channel, uint8_t controller, uint8_t value) {
    return create(0xB0, channel, twoBytes(controller, value));
}

MidiMessage* MidiMessage::CreateProgramChange(uint8_t channel, uint8_t program) {
    // The single data byte lands in the low 8 bits, so getByte2 returns it and getByte1 is 0.
    return create(0xC0, channel, program);
}

MidiMessage* MidiMessage::CreateChannelPressure(uint8_t channel, uint8_t pressure) {
    return create(0xD0, channel, pressure);
}

MidiMessage* MidiMessage::CreatePitchBend(uint8_t channel, uint16_t data) {
    return create(0xE0, channel, data);
}

} // namespace Qvk::Midi
