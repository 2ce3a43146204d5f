/*
 * Reads and writes integer fields of 2, 4 or 8 bytes through untyped addresses, with KindOf
 * deciding width and signedness from the field's type record. Values pass through int64_t: Read
 * widens them, and Write limits them to TypeRange before narrowing, so callers may hand in any
 * 64-bit value. A Kind with zero bytes makes Read return 0 and Write do nothing.
 */
#include "app/propertyeditor/IntegerStorage.h"

#include "orvcore/reflect/EFieldType.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Qvk::IntegerStorage {

namespace {

// memcpy keeps the read free of alignment demands on the field's address.
template <typename T> int64_t Load(const void* address) {
    T value;
    std::memcpy(&value, address, sizeof(T));
    if constexpr (std::is_same_v<T, uint64_t>) {
        // An unsigned 64-bit value such as 18446744073709551615 does not fit int64_t and saturates
        // to INT64_MAX instead of turning negative.
        return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                  : static_cast<int64_t>(value);
    } else {
        return static_cast<int64_t>(value);
    }
}

template <typename T> void Store(void* address, int64_t value) {
    const T stored = static_cast<T>(value); // in range: the caller limited it
    std::memcpy(address, &stored, sizeof(T));
}

} // namespace

Kind KindOf(const Orv::EFieldType& type) {
    Kind kind;
    switch (type.type_id()) {
    case Orv::EFieldType::Short:
    case Orv::EFieldType::Int:
    case Orv::EFieldType::Long:
    case Orv::EFieldType::LongLong:
        kind.isSigned = true;
        break;
    case Orv::EFieldType::UShort:
    case Orv::EFieldType::UInt:
    case Orv::EFieldType::ULong:
    case Orv::EFieldType::ULongLong:
        kind.isSigned = false;
        break;
    // Any other type id, including non-integer ones, returns the default Kind with zero bytes.
    default:
        return kind;
    }
    // A pointer type also keeps zero bytes, so Read and Write ignore it.
    if (type.is_ptr()) {
        return kind;
    }
    // The record's size is the language type's own ("long" is 8 bytes here).
    const int bytes = type.size();
    kind.bytes = bytes == 2 || bytes == 4 || bytes == 8 ? bytes : 0;
    return kind;
}

Range TypeRange(Kind kind) {
    switch (kind.bytes) {
    case 2:
        return kind.isSigned ? Range{INT16_MIN, INT16_MAX} : Range{0, UINT16_MAX};
    case 4:
        return kind.isSigned ? Range{INT32_MIN, INT32_MAX} : Range{0, UINT32_MAX};
    case 8:
        return kind.isSigned ? Range{INT64_MIN, INT64_MAX} : Range{0, INT64_MAX};
    default:
        return Range{};
    }
}

int64_t Read(const void* address, Kind kind) {
    if (address == nullptr) {
        return 0;
    }
    switch (kind.bytes) {
    case 2:
        return kind.isSigned ? Load<int16_t>(address) : Load<uint16_t>(address);
    case 4:
        return kind.isSigned ? Load<int32_t>(address) : Load<uint32_t>(address);
    case 8:
        return kind.isSigned ? Load<int64_t>(address) : Load<uint64_t>(address);
    default:
        return 0;
    }
}

void Write(void* address, Kind kind, int64_t value) {
    if (address == nullptr) {
        return;
    }
    const Range range = TypeRange(kind);
    // For example, 70000 written to an unsigned 2-byte field becomes 65535 and -5 becomes 0; a
    // zero-byte Kind clamps to 0 and then stores nothing.
    value = std::clamp(value, range.minimum, range.maximum);
    switch (kind.bytes) {
    case 2:
        kind.isSigned ? Store<int16_t>(address, value) : Store<uint16_t>(address, value);
        break;
    case 4:
        kind.isSigned ? Store<int32_t>(address, value) : Store<uint32_t>(address, value);
        break;
    case 8:
        kind.isSigned ? Store<int64_t>(address, value) : Store<uint64_t>(address, value);
        break;
    default:
        break;
    }
}

int32_t ClampToInt32(int64_t value) {
    // For example, 5000000000 becomes 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace Qvk::IntegerStorage
