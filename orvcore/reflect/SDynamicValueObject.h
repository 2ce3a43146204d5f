#pragma once

#include "orvcore/reflect/SDynamicObject.h"

#include <cstdint>

namespace Orv {

class U8String;

// Base of the value classes (strings, colours, vectors, rectangles ...): objects that have a text form
// and are written to JSON as that text. Has no class record of its own: a value class derived directly
// from it names SDynamicObject's record as its reflection parent (StaticClass() resolves to it).
class SDynamicValueObject : public SDynamicObject {
public:
    SDynamicValueObject() = default;
    SDynamicValueObject(const SDynamicValueObject&) = default;
    SDynamicValueObject& operator=(const SDynamicValueObject&) = default;
    ~SDynamicValueObject() override = default;

    // The value's text form.
    virtual U8String toString() const = 0;
    // Reads the value from its text form; false when the text is not understood.
    virtual bool fromString(const U8String& text) = 0;

    // Number of decimals with which value classes write floating-point members (2 at start).
    static int16_t FloatSerializeDecimals;

private:
    // The value node's text is toString(); the mode does not apply.
    void doSerialize(SJson* node, bool onlyModified) override;
    // fromString() of the node's text.
    void doUnserialize(SJson* node) override;
};

} // namespace Orv
