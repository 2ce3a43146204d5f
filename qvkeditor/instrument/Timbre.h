#pragma once

#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

// A sound-font preset chosen for a channel or as an instrument's default: the sound font's name as the
// sound-font manager files it, and the preset's index in that font's sorted preset list. An empty name
// means that no timbre is chosen. Stored through its text form "name,index".
class Timbre : public Orv::SDynamicValueObject {
    ORV_REFLECT_BODY(Timbre);

public:
    Orv::U8String name;
    int32_t presetIndex = 0;

    Timbre() = default;
    Timbre(const Orv::U8String& soundFont, int presetIndex_) : name(soundFont), presetIndex(presetIndex_) {}
    Timbre(const Timbre&) = default;
    Timbre& operator=(const Timbre&) = default;
    ~Timbre() override = default;

    const Orv::U8String& getName() const { return name; }
    int getPresetIndex() const { return presetIndex; }
    bool isEmpty() const { return name.empty(); }

    // Same font name (byte for byte) and same preset index.
    bool operator==(const Timbre& other) const { return name == other.name && presetIndex == other.presetIndex; }
    bool operator!=(const Timbre& other) const { return !(*this == other); }

    // "name,index"; a name holding a comma does not survive the round trip.
    Orv::U8String toString() const override;
    // On a syntax error: empty name, index 0, false. Missing parts give an empty name or index 0.
    bool fromString(const Orv::U8String& text) override;
};

} // namespace Qvk
