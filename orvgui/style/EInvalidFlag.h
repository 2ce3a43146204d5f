#pragma once

#include <cstdint>

namespace Orv {

// Dirty bits of a window's GUI context; each bit asks for one pass of the next update.
enum class EInvalidFlag : uint8_t {
    None = 0,
    Paint = 1,  // repaint the window
    Layout = 2, // measure, arrange and update geometry
    Tree = 4,   // rebuild the window's widget list
    Hover = 8,  // search the front widget under the pointer again
};

constexpr EInvalidFlag operator|(EInvalidFlag a, EInvalidFlag b) {
    return static_cast<EInvalidFlag>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

constexpr EInvalidFlag operator&(EInvalidFlag a, EInvalidFlag b) {
    return static_cast<EInvalidFlag>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}

constexpr EInvalidFlag& operator|=(EInvalidFlag& a, EInvalidFlag b) {
    return a = a | b;
}

constexpr EInvalidFlag operator~(EInvalidFlag a) {
    return static_cast<EInvalidFlag>(~static_cast<uint8_t>(a) & 0x0F);
}

constexpr EInvalidFlag& operator&=(EInvalidFlag& a, EInvalidFlag b) {
    return a = a & b;
}

// Whether `flags` holds every bit of `bits`.
constexpr bool HasFlags(EInvalidFlag flags, EInvalidFlag bits) {
    return (flags & bits) == bits && bits != EInvalidFlag::None;
}

} // namespace Orv
