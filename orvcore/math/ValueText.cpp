/*
 * Turns lists of numbers into the shared comma-joined text through SStringifyUtil and reads that
 * text back, taking each item's first string as the number.
 */
#include "orvcore/math/ValueText.h"

namespace Orv {

namespace {

// An item with no strings reads as the empty string held in a function-local static, so a
// reference can be returned without a temporary.
const U8String& FirstString(const ValueText::Items& items, int k) {
    static const U8String empty;
    const SStringifyUtil::Value& item = items[static_cast<unsigned>(k)];
    return item.strings.empty() ? empty : item.strings[0];
}

} // namespace

// Each value is formatted on its own with FromFloat and wrapped as a one-string item, and
// ComboValue2D then joins the items.
U8String ValueText::JoinFloats(std::initializer_list<float> values, short decimals) {
    Items items;
    for (float v : values)
        items.append(SStringifyUtil::Value(U8String::FromFloat(v, decimals)));
    return SStringifyUtil::ComboValue2D(items);
}

U8String ValueText::JoinInts(std::initializer_list<int32_t> values) {
    Items items;
    for (int32_t v : values)
        items.append(SStringifyUtil::Value(U8String::FromInt32(v)));
    return SStringifyUtil::ComboValue2D(items);
}

bool ValueText::Read(const U8String& text, Items& items) {
    return SStringifyUtil::ParseValue2D(text, items, nullptr);
}

float ValueText::Float(const Items& items, int k) {
    return FirstString(items, k).toFloat();
}

int32_t ValueText::Int(const Items& items, int k) {
    return FirstString(items, k).toInt32();
}

bool ValueText::ReadFloatPair(const U8String& text, float& x, float& y) {
    Items items;
    if (!Read(text, items)) {
        x = y = 0.0f;
        return false;
    }
    const int n = items.size();
    if (n == 1) {
        x = y = Float(items, 0);
    } else if (n >= 2) {
        x = Float(items, 0);
        y = Float(items, 1);
    }
    return true;
}

} // namespace Orv
