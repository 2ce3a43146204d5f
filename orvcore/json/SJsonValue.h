#pragma once

#include "orvcore/json/SJson.h"

#include <cstdint>

namespace Orv {

// A JSON scalar. The value is always held as text and converted on access; empty text stands for null.
class SJsonValue : public SJson {
public:
    // How the value is written: Quoted (0) in double quotes, any other value bare. Every way of making a
    // value sets Quoted and no setter changes it.
    enum Type : int32_t {
        Quoted = 0,
    };

    SJsonValue() = default;

    // A new heap node with the given key name, empty text and kind Quoted.
    static SJsonValue* Create(const U8String& name);

    U8String getString() const { return m_value; }
    // True only when the text is exactly "true".
    bool getBool() const;
    int64_t getNumber() const;
    uint64_t getUNumber() const;
    double getFloat() const;
    double getDouble() const;
    Type getType() const { return m_type; }

    // Each replaces the text and returns this node.
    SJsonValue* setString(const U8String& text);
    SJsonValue* setBool(bool b);
    SJsonValue* setNumber(int64_t value);
    SJsonValue* setUNumber(uint64_t value);
    // "%g": six significant digits, exponent form for large and small magnitudes.
    SJsonValue* setFloat(float value);
    SJsonValue* setDouble(double value);

    // A quote, unless the text is empty (written as null) or the kind is not Quoted.
    U8String onBeginSerialize(bool pretty, short depth) const override;
    U8String onEndSerialize(bool pretty, short depth) const override;
    // "null" for empty text, else the text with \n, \t, \" and \\ escaped.
    U8String onSerialize() const override;

private:
    U8String m_value;
    Type m_type = Quoted;
};

} // namespace Orv
