#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {

// One token of a JSON text, as the tokenizer produces it. Owned by the tokenizer's list.
struct JsonToken {
    enum Type : int32_t {
        String = 0,      // a quoted string; text is the unescaped content without quotes
        Number = 1,      // a run of digits, '-' and '.'; text as written
        Bool = 2,        // text "true" or "false"
        Null = 3,        // text "null"
        ArrayBegin = 4,  // [
        ArrayEnd = 5,    // ]
        ObjectBegin = 6, // {
        ObjectEnd = 7,   // }
        Comma = 8,       // ,
        Colon = 9,       // :
    };

    // line: where the token starts, counted from 0.
    JsonToken(Type type, const U8String& text, int line) : text(text), type(type), line(line) {}

    U8String text;
    Type type;
    int32_t isDecimal = 0; // 1 on a number that contains '.'
    int32_t line;
};

} // namespace Orv
