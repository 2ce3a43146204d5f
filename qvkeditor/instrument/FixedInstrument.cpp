/*
 * Registers the transpose and range fields for reflection, and keeps the range's owner pointed at
 * the instrument that holds it through construction, copying and assignment.
 */
#include "qvkeditor/instrument/FixedInstrument.h"

namespace Qvk {

ORV_REFLECT_VALUE_CLASS(FixedInstrument, Instrument, "");
ORV_REFLECT_FIELDS(FixedInstrument) {
    ORV_FIELD(transpose, 0, "display-name=移调");
    ORV_FIELD(range, 0, "display-name=音域");
}

FixedInstrument::FixedInstrument() {
    range.setOwner(this);
}

FixedInstrument::FixedInstrument(const FixedInstrument& other)
    : Instrument(other), transpose(other.transpose), range(other.range) {
    range.setOwner(this);
}

FixedInstrument& FixedInstrument::operator=(const FixedInstrument& other) {
    if (this == &other) {
        return *this;
    }
    Instrument::operator=(other);
    transpose = other.transpose;
    range = other.range;
    range.setOwner(this);
    return *this;
}

void FixedInstrument::setTranspose(int semitones) {
    markProjectModified();
    transpose = static_cast<int16_t>(semitones);
}

// The owner is saved first so that assigning `keys` still leaves the range owned by this
// instrument, as in the copy paths.
void FixedInstrument::Range(const SoundRange& keys) {
    FixedInstrument* const owner = range.getOwner();
    range = keys;
    range.setOwner(owner);
}

} // namespace Qvk
