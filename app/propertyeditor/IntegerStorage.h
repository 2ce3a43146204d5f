#pragma once

#include <cstdint>

namespace Orv {
class EFieldType;
}

namespace Qvk::IntegerStorage {

// How an integer field is stored: its width in bytes (2, 4 or 8) and signedness, from its type record.
struct Kind {
    int bytes = 0; // 0: not one of the integer types an editor row handles
    bool isSigned = true;
};

struct Range {
    int64_t minimum = 0;
    int64_t maximum = 0;
};

Kind KindOf(const Orv::EFieldType& type);
// Every value of the type; unsigned 64-bit integers stop at INT64_MAX.
Range TypeRange(Kind kind);
// The value at `address`: signed types sign-extended, unsigned zero-extended (an unsigned 64-bit value above
// INT64_MAX reads as INT64_MAX).
int64_t Read(const void* address, Kind kind);
// Stores `value` limited to the type's range (never cut to the low bits) in the field's own width.
void Write(void* address, Kind kind, int64_t value);
// A 64-bit value limited to a 32-bit integer's range.
int32_t ClampToInt32(int64_t value);

} // namespace Qvk::IntegerStorage
