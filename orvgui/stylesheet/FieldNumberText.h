#pragma once

#include "orvcore/reflect/EFieldType.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <cstring>

namespace Orv {

// Stores the number in `text` into a reflected field of a plain number type (float, double and the 16- and
// 32-bit integers), as style sheets and widget XML write them. False for every other field type, which the
// caller handles itself.
inline bool StoreNumberText(unsigned char typeId, void* address, const U8String& text) {
    const auto store = [address](auto value) { std::memcpy(address, &value, sizeof(value)); };
    switch (typeId) {
    case EFieldType::Float:
        store(text.toFloat());
        return true;
    case EFieldType::Double:
        store(text.toDouble());
        return true;
    case EFieldType::Short:
        store(static_cast<int16_t>(text.toInt16()));
        return true;
    case EFieldType::UShort:
        store(static_cast<uint16_t>(text.toUInt16()));
        return true;
    case EFieldType::Int:
        store(static_cast<int32_t>(text.toInt32()));
        return true;
    case EFieldType::UInt:
        store(static_cast<uint32_t>(text.toUInt32()));
        return true;
    default:
        return false;
    }
}

} // namespace Orv
