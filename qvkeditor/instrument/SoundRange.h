#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

class FixedInstrument;

// The keys an instrument has: per MIDI key 0 not playable, 1 to 16 playable with that many duplicate
// layers. Text form: the playable keys in order, "key" for one layer, "key:n" for n layers ("60,62:2").
// A change through setValue marks the owner's project modified.
class SoundRange : public Orv::SDynamicValueObject {
    ORV_REFLECT_BODY(SoundRange);

public:
    // One entry of a key list in 16 bits: the low byte is the key (read as signed), the high byte the
    // value stored for it (0x100 + key: the key with one layer).
    struct IDV {
        uint16_t raw = 0;

        IDV() = default;
        IDV(uint16_t value) : raw(value) {}
        IDV(int8_t key, int8_t value)
            : raw(static_cast<uint16_t>(static_cast<uint8_t>(key) | (static_cast<uint8_t>(value) << 8))) {}
        int8_t key() const { return static_cast<int8_t>(raw & 0xFF); }
        int8_t value() const { return static_cast<int8_t>(raw >> 8); }
    };

    // Every key playable with one layer, no owner.
    SoundRange();
    // Copies 128 entries (negative ones as they are); no owner.
    explicit SoundRange(const int8_t* keys);
    // Only the listed keys (see setValue); no owner.
    explicit SoundRange(const Orv::SArray<IDV>& keys);
    // A copy is a plain value: it takes the keys, not the owner, so it never marks the owner's project
    // (which may be gone by then).
    SoundRange(const SoundRange& other);
    // Takes the keys; the range keeps its own owner.
    SoundRange& operator=(const SoundRange& other);
    ~SoundRange() override = default;

    // Clears every key, then stores each entry's value for its key when the key lies in 1 to 127; then
    // marks the owner's project modified.
    void setValue(const Orv::SArray<IDV>& keys);
    // Marks the owner's project modified, then copies 128 entries.
    void setValue(const int8_t* keys);

    // Entry of `key` (0 to 127; 0 for any other key).
    int8_t get(int key) const { return key >= 0 && key < 128 ? m_keys[key] : 0; }
    const int8_t* data() const { return m_keys; }

    FixedInstrument* getOwner() const { return m_owner; }
    void setOwner(FixedInstrument* owner) { m_owner = owner; }

    bool operator==(const SoundRange& other) const;
    bool operator!=(const SoundRange& other) const { return !(*this == other); }

    Orv::U8String toString() const override;
    // Empties the range first; entries outside 0-127 and entries without a key number ("", "x", ":3")
    // are skipped, values clamped to 1-16. False (range empty) when the text does not parse.
    bool fromString(const Orv::U8String& text) override;

private:
    void markOwnerModified();

    int8_t m_keys[128];
    FixedInstrument* m_owner = nullptr;
};

} // namespace Qvk
