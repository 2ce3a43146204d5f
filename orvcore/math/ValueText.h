#pragma once

#include "orvcore/math/SStringifyUtil.h"

#include <cstdint>
#include <initializer_list>

namespace Orv {

// Shared pieces of the value classes' text forms.
class ValueText {
public:
    using Items = SArray<SStringifyUtil::Value>;

    ValueText() = delete;

    // The values as plain items joined by ",", each with `decimals` decimals (0: shortest "%g" form).
    static U8String JoinFloats(std::initializer_list<float> values, short decimals);
    static U8String JoinInts(std::initializer_list<int32_t> values);
    // Reads `text` as a flat list; a syntax error is logged and gives false.
    static bool Read(const U8String& text, Items& items);
    // The first string of item k (a group's first argument) as a number.
    static float Float(const Items& items, int k);
    static int32_t Int(const Items& items, int k);
    // A two-float value's text: one item sets both, two or more set x and y from the first two, an empty
    // list leaves them. A syntax error sets both to 0 and gives false.
    static bool ReadFloatPair(const U8String& text, float& x, float& y);
};

} // namespace Orv
