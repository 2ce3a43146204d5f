#pragma once

#include <cstdint>

namespace Orv {

class SField;

// Where a field path leads: the address of the value (null when the path did not resolve or no object
// was given), the field of the last path part, and the number of indexes in the last part.
struct SAccessResult {
    SAccessResult() = default;
    SAccessResult(void* address_, SField* field_, int8_t depth_) : address(address_), field(field_), depth(depth_) {}

    // True when any member is set.
    bool is_valid() const { return address != nullptr || field != nullptr || depth != 0; }

    void* address = nullptr;
    SField* field = nullptr;
    int8_t depth = 0;
};

} // namespace Orv
