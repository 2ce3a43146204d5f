#pragma once

#include <cstdint>

namespace Orv {

class SClass;

// Limits SClass::reset to the fields whose flags meet `mask`. With a scope, the mask applies only to
// fields declared on the scope class and the classes below it; fields inherited from above the scope are
// always reset.
struct SResetFilter {
    SResetFilter() = default;
    SResetFilter(uint64_t mask_, SClass* scope_) : mask(mask_), scope(scope_) {}

    uint64_t mask = 0;
    SClass* scope = nullptr;
};

} // namespace Orv
