#pragma once

#include "qvkcore/util/Util.h"

#include <compare>
#include <cstdint>

namespace Qvk {

// One key as its MIDI note number (60 = "C4", 69 = "A4"). One byte, plain value; 0-127 are MIDI keys.
class MidiKey {
public:
    MidiKey() = default;
    MidiKey(uint8_t number) : m_number(number) {}
    // From a name such as "C4" or "#C4" (Util::FullNoteNameToMidiKeyNumber).
    explicit MidiKey(const Orv::U8String& name) : m_number(Util::FullNoteNameToMidiKeyNumber(name)) {}

    uint8_t number() const { return m_number; }

    // Sum and difference of the two key numbers, modulo 256.
    MidiKey operator+(const MidiKey& other) const { return MidiKey(static_cast<uint8_t>(m_number + other.m_number)); }
    MidiKey operator-(const MidiKey& other) const { return MidiKey(static_cast<uint8_t>(m_number - other.m_number)); }

    bool operator==(const MidiKey& other) const = default;
    auto operator<=>(const MidiKey& other) const = default;

    // True for a black key.
    bool isBlockKey() const { return Util::IsBlockKey(m_number); }
    // Equal-tempered frequency in hertz.
    double frequency() const { return Util::GetFrequencyFromMidiKeyNumber(m_number); }
    // The key's full name (Util::MidiKeyNumberToFullNoteName), e.g. "C4", "Db4", "Do 4".
    Orv::U8String name(bool flat, ENoteNameType type, Util::NoteNameGroupShowType showType, int octaveOffset) const;

private:
    uint8_t m_number = 0;
};

} // namespace Qvk
