/*
 * Implements Version's ordering, its parsing from dotted text and its formatting back to text,
 * using the string toolkit's split and integer conversion.
 */
#include "qvkver/Version.h"

#include "orvcore/container/SArray.h"

namespace Qvk {

// The first part that differs decides: 3.1.3 against 3.2.0 stops at minor and gives -1.
int Version::compare(const Version& other) const {
    if (major != other.major) {
        return major < other.major ? -1 : 1;
    }
    if (minor != other.minor) {
        return minor < other.minor ? -1 : 1;
    }
    if (patch != other.patch) {
        return patch < other.patch ? -1 : 1;
    }
    return 0;
}

Version Version::fromString(const Orv::U8String& text) {
    Orv::SArray<Orv::U8String> parts;
    text.split(parts, Orv::U8String("."), false);
    // Too few pieces gives 0.0.0, so "3.1" does not become 3.1.0.
    if (parts.size() < 3) {
        return Version();
    }
    // A part outside 16 bits keeps its low 16 bits (70000 -> 4464), as the number is stored in 16 bits.
    const auto part = [&parts](unsigned int index) {
        return static_cast<int16_t>(static_cast<uint16_t>(parts[index].toInt32()));
    };
    return Version(part(0), part(1), part(2));
}

Orv::U8String Version::toString() const {
    // Each part is written as its signed value, so a negative part shows its minus sign.
    Orv::U8String text = Orv::U8String::FromInt32(major);
    text += Orv::U8String(".");
    text += Orv::U8String::FromInt32(minor);
    text += Orv::U8String(".");
    text += Orv::U8String::FromInt32(patch);
    return text;
}

} // namespace Qvk
