#pragma once

#include <cstdint>

namespace Orv {

// What EFieldType::ParseTypeID learnt from a type text.
struct STypeIDClassInfo {
    enum Kind : int32_t { Other = 0, ClassKind = 1, EnumKind = 2, TemplateKind = 3 };

    int32_t kind = Other;
    uint8_t isUnsigned = 0;
    uint8_t isConst = 0;
    uint8_t isPointer = 0;
};

} // namespace Orv
