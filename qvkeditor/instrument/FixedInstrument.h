#pragma once

#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/SoundRange.h"

#include <cstdint>

namespace Qvk {

// An instrument with a fixed set of keys and a transposition that playback adds to every written key.
class FixedInstrument : public Instrument {
    ORV_REFLECT_BODY(FixedInstrument);

public:
    // Transpose 0, every key in range; the range's owner is this instrument.
    FixedInstrument();
    // Copies the base, the transpose and the range's entries; the copy's range belongs to the copy.
    FixedInstrument(const FixedInstrument& other);
    FixedInstrument& operator=(const FixedInstrument& other);
    ~FixedInstrument() override = default;

    // Semitones, sign-extended.
    int getTranspose() const { return transpose; }
    // Marks the project modified, then stores the low 16 bits.
    void setTranspose(int semitones);
    SoundRange& getRange() { return range; }
    const SoundRange& getRange() const { return range; }
    // The range entry of `key`: 0 outside the range, else the key's number of duplicate layers.
    int8_t isVisibleNote(signed char key) const { return range.get(key); }

protected:
    void Transpose(short semitones) { transpose = semitones; }
    // Takes the 128 entries of `keys`; the range stays owned by this instrument.
    void Range(const SoundRange& keys);

public:
    // Reflected.
    int16_t transpose = 0;
    SoundRange range;
};

} // namespace Qvk
