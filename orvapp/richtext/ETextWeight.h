#pragma once

#include <cstdint>

namespace Orv {

// Weight of a rich text span; the XML words are "normal", "bold" and "lighter".
enum class ETextWeight : int32_t {
    Normal = 0,
    Bold = 1,
    Lighter = 2,
};

// Horizontal alignment of a rich text paragraph; the XML words are "left", "center" and "right".
enum class ETextAlign : int32_t {
    Left = 0,
    Center = 1,
    Right = 2,
};

} // namespace Orv
