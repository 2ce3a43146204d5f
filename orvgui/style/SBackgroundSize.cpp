/*
 * Converts SBackgroundSize to and from text and registers its two fields for reflection. toString
 * and fromString share one name table, so a code written out by name reads back as the same code,
 * and plain sizes pass through as decimal integers.
 */
#include "orvgui/style/SBackgroundSize.h"

#include "orvcore/math/SStringifyUtil.h"
#include "orvcore/reflect/SReflect.h"

namespace Orv {

ORV_REFLECT_VALUE_CLASS(SBackgroundSize, SDynamicValueObject);
ORV_REFLECT_FIELDS(SBackgroundSize) {
    ORV_FIELD(width);
    ORV_FIELD(height);
}

namespace {

// Index i holds the name of code -1 - i, so this order must follow the Size enum.
const char* const kCodeNames[] = {"Auto", "Fill", "Contain", "Cover"}; // codes -1 to -4

// Returns the code for a name, e.g. "Cover" at index 3 gives -4; any other text is read as an
// integer.
int32_t CodeOf(const SStringifyUtil::Value& value) {
    const U8String text = value.strings.empty() ? U8String() : value.strings[0];
    for (int i = 0; i < 4; ++i) {
        if (text.equals(U8String(kCodeNames[i]), true)) {
            return -1 - i;
        }
    }
    return text.toInt32();
}

U8String TextOf(int32_t code) {
    if (code <= -1 && code >= -4) {
        return U8String(kCodeNames[-1 - code]);
    }
    return U8String::FromInt64(code);
}

} // namespace

// Only the two codes that are the same on both axes collapse to one word; Auto on both axes still
// gives "Auto,Auto", and 100 by 50 gives "100,50".
U8String SBackgroundSize::toString() const {
    if (width == Contain && height == Contain) {
        return U8String("Contain");
    }
    if (width == Cover && height == Cover) {
        return U8String("Cover");
    }
    return TextOf(width) + U8String(",") + TextOf(height);
}

bool SBackgroundSize::fromString(const U8String& text) {
    SArray<SStringifyUtil::Value> values;
    if (!SStringifyUtil::ParseValue2D(text, values) || values.empty()) {
        return false;
    }
    // Values past the second are ignored; e.g. "Fill" alone sets both axes to -2.
    if (values.size() == 1) {
        width = height = CodeOf(values[0]);
    } else {
        width = CodeOf(values[0]);
        height = CodeOf(values[1]);
    }
    return true;
}

} // namespace Orv
