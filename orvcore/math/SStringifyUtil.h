#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

namespace Orv {

class SException;

// Text grammar of value lists: comma-separated items, an item being plain text or a named group
// "name(arg,arg)", and lists of such lists in square brackets ("[1,2],[3]").
class SStringifyUtil {
public:
    // One item of a list: a plain item holds exactly one string (its text) and an empty name; a group holds
    // its arguments in order.
    struct Value {
        bool group = false;
        U8String name;
        SArray<U8String> strings;

        Value() = default;
        explicit Value(const U8String& text) { strings.append(text); }
    };

    SStringifyUtil() = delete;

    // Items separated by "," without blanks; a group as name(arg,...). An empty list gives "".
    static U8String ComboValue2D(const SArray<Value>& values);
    // Each inner list as "[" items "]", separated by ",".
    static U8String ComboValue3D(const SArray<SArray<Value>>& values);

    // Appends the items of `text` to `values` (which is not emptied; items appended before a failure stay).
    // A syntax error is reported into `exception` when given, else logged as an Error line; an opening brace
    // fails without a message.
    static bool ParseValue2D(const U8String& text, SArray<Value>& values, SException* exception = nullptr);
    // Replaces `values` by the bracketed lists of `text`; its own syntax errors leave `values` empty.
    static bool ParseValue3D(const U8String& text, SArray<SArray<Value>>& values, SException* exception = nullptr);
};

} // namespace Orv
