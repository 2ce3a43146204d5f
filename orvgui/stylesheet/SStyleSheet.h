#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SObject.h"
#include "orvcore/string/U8String.h"

namespace Orv {

class SException;

// A parsed style sheet: rules of selectors and properties, read from text and printed back.
//
// The language looks like CSS: a selector is a chain of items (type names, ".class", "#id", "*") joined by
// blanks or ">", then optional "::subcontrol" parts and at most one ":state"; a property is a name, ":",
// values and ";", with an optional "!important". Values are words, numbers, quoted strings or calls
// ("rgba(1,2,3,0.5)"); commas split them into groups. Parsing runs a tokenizer, then a syntactic pass.
// GUI thread only; parsing keeps no state between calls.
class SStyleSheet : public SObject {
public:
    struct Value {
        Value() { args.setGrowth(150); }
        explicit Value(const U8String& text) : Value() { args.append(text); }

        // The text of a plain value (its first argument); the value must have one.
        U8String& get() const { return const_cast<U8String&>(args[0]); }

        int kind = 0;  // 0 plain value, 1 function call
        U8String name; // function name (kind 1)
        SArray<U8String> args;
    };

    struct Property {
        Property() {
            names.setGrowth(150);
            values.setGrowth(150);
        }

        // Further names only after a "." token ("a .b: 1;").
        SArray<U8String> names;
        // Comma-separated groups of blank-separated values.
        SArray<SArray<Value>> values;
        bool important = false;
    };

    struct Selector {
        struct Item {
            U8String name; // without its "." or "#"; "*" for the universal item
            int child = 0; // 1: the next item must match a direct child (">"); "*" always has 1
            int kind = 0;  // 0 type name or "*", 1 style class, 2 id
        };

        Selector() {
            items.setGrowth(150);
            subcontrols.setGrowth(150);
        }

        SArray<Item> items; // outermost ancestor first, the widget itself last
        SArray<U8String> subcontrols;
        U8String state; // empty when none
    };

    struct Object {
        Object() {
            selectors.setGrowth(150);
            properties.setGrowth(150);
        }

        SArray<Selector> selectors;
        SArray<Property> properties;
        int index = 0; // position in the sheet's rule list
    };

    struct Token {
        Token() { args.setGrowth(150); }

        U8String text;
        SArray<U8String> args; // arguments of a function token
        int type = 2;
        int line = 0; // counted from 0
    };

    // Token types.
    enum : int {
        BeginDoc = 1,
        Word = 2,
        OpenBrace = 3,
        CloseBrace = 4,
        Semicolon = 5,
        Colon = 6,
        DoubleColon = 7,
        Greater = 8,
        Dot = 9,
        Hash = 10,
        Comma = 11,
        Star = 12,
        At = 13,
        String = 14,
        Space = 15,
        Important = 16,
        Function = 17,
        EndDoc = 18,
    };

    SStyleSheet();
    SStyleSheet(const SStyleSheet& other);
    SStyleSheet& operator=(const SStyleSheet& other);
    ~SStyleSheet() override;

    // Replaces the rules with those of `text`. On failure the sheet is empty, the error is stored into
    // `error` (or logged when it is null; tokenizer errors are always logged) and the result is false.
    bool deserialize(const U8String& text, SException* error);
    // The text form: one rule per block, a tab before each property, a line feed after each line.
    // Whatever it writes reads back to the same rules, with one loss: quoted strings lose their quotes.
    U8String serialize() const;

    const SArray<Object>& getObjects() const { return m_objects; }

    // What a token shows in messages ("{", "END_DOC", or a word's text).
    static U8String TokenText(const Token& token);

private:
    friend struct SStyleSheetProbe; // tests read the tokens

    bool tokenizer(const U8String& text, SArray<Token>& tokens, SException* error);
    bool syntactic(const U8String& text, SException* error);

    SArray<Object> m_objects;
};

} // namespace Orv
