#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

// A three-part program or file version (major.minor.patch). Plain value; parts are not validated and may be
// negative. Ordered lexicographically by (major, minor, patch) as signed 16-bit numbers.
class Version {
public:
    Version() = default;
    // The parts are assigned in the body: "major(" and "minor(" could meet the function-like macros of
    // <sys/sysmacros.h>.
    Version(int16_t majorPart, int16_t minorPart, int16_t patchPart) {
        major = majorPart;
        minor = minorPart;
        patch = patchPart;
    }

    bool operator==(const Version& other) const = default;
    bool operator<(const Version& other) const { return compare(other) < 0; }
    bool operator<=(const Version& other) const { return compare(other) <= 0; }
    bool operator>(const Version& other) const { return compare(other) > 0; }
    bool operator>=(const Version& other) const { return compare(other) >= 0; }

    // "3.1.3" -> 3.1.3. The text is split at "." (empty pieces dropped); with fewer than three pieces the
    // result is 0.0.0, further pieces are ignored, each piece is read as a 32-bit integer and keeps its low
    // 16 bits. Never fails.
    static Version fromString(const Orv::U8String& text);
    // The three parts in signed decimal joined by ".", e.g. "3.1.3".
    Orv::U8String toString() const;

    int16_t major = 0;
    int16_t minor = 0;
    int16_t patch = 0;

private:
    // Negative, zero or positive as this version is lower than, equal to or higher than other.
    int compare(const Version& other) const;
};

} // namespace Qvk
