/*
 * Builds the tree in one pass over the token list, with a stack of open containers whose last
 * entry receives each new node. Scalars in arrays, key-colon-value triples in objects, openers and
 * closers each take a branch; commas and colons are checked only by looking back from the element
 * after them.
 */
#include "orvcore/json/SJsonSyntactic.h"

#include "orvcore/json/SJsonArray.h"
#include "orvcore/json/SJsonObject.h"
#include "orvcore/json/SJsonParser.h"
#include "orvcore/json/SJsonTokenizer.h"
#include "orvcore/json/SJsonValue.h"

namespace Orv {

namespace {

bool isScalar(JsonToken::Type type) {
    return type == JsonToken::String || type == JsonToken::Number || type == JsonToken::Bool || type == JsonToken::Null;
}

bool fail(SException* error, short code, const char* format, int line) {
    return SJsonParser::Report(error, code, U8String::Format(format, line));
}

} // namespace

bool SJsonSyntactic::syntacticisation(SJson** root, SException* error) {
    const SArray<JsonToken*>& tokens = m_tokenizer->getTokens();
    const int count = tokens.size();
    // Blank text succeeds and leaves the root untouched, not even renamed.
    if (count == 0) {
        return true;
    }
    // The type of the token at index k, or -1 outside the list: look-backs and look-aheads never leave it.
    auto typeAt = [&](int k) { return k >= 0 && k < count ? static_cast<int>(tokens[k]->type) : -1; };

    const JsonToken* const first = tokens[0];
    // Text such as "a" fails here.
    if (first->type != JsonToken::ObjectBegin && first->type != JsonToken::ArrayBegin) {
        return fail(error, 1, "JsonSyntactic: unknow start token. line: %d", first->line);
    }
    // The root keeps its own class whichever bracket opened the text.
    (*root)->setName(U8String("root"));
    SArray<SJson*> open;
    open.append(*root);

    // Token 0 is the root's opener, stood for by *root; once the root's closer empties the stack,
    // any later token fails with code 2.
    for (int i = 1; i < count; ++i) {
        JsonToken* token = tokens[i];
        if (open.empty()) {
            return fail(error, 2, "JsonSyntactic: \"}\" or \"]\" overflow. line: %d", token->line);
        }
        SJson* const top = *(open.end() - 1);
        // With one or more children, a comma must come before the next element.
        const int n = top->getChildren().size();

        if (top->isArray() && isScalar(token->type)) {
            // {"a":[1 2]}: at 2 the array has one child and the previous token is a number, so
            // code 3.
            if (n >= 1 && typeAt(i - 1) != JsonToken::Comma) {
                return fail(error, 3, "JsonSyntactic[V]: Missing \",\". line: %d", token->line);
            }
            if (!parse_value(U8String(), open, token, error)) {
                return false;
            }
            continue;
        }

        if (!top->isArray() && token->type == JsonToken::String) {
            // A key: the walk goes on from its value token.
            if (typeAt(i + 1) != JsonToken::Colon) {
                // The line of the token after the key, or the key's own line when it is the last
                // token.
                const int line = i + 1 < count ? tokens[i + 1]->line : token->line;
                return fail(error, 5, "JsonSyntactic: incomplete , it should be \"key\":\"value\". line: %d", line);
            }
            if (i + 2 >= count) {
                return fail(error, 5, "JsonSyntactic: incomplete , it should be \"key\":\"value\". line: %d",
                            tokens[i + 1]->line);
            }
            JsonToken* const value = tokens[i + 2];
            // The comma is sought before the key: {"a":1 "b":2} fails at "b" with code 4.
            if (n >= 1 && typeAt(i - 1) != JsonToken::Comma) {
                return fail(error, 4, "JsonSyntactic[OV]: Missing \",\". line: %d", value->line);
            }
            // An opener or closer as the value adds nothing here; the branches below take it.
            if (!parse_value(token->text, open, value, error)) {
                return false;
            }
            // i now indexes the value, so the loop's ++i moves past all three tokens.
            i += 2;
            token = value;
        }

        if (token->type == JsonToken::ObjectBegin || token->type == JsonToken::ArrayBegin) {
            if (!top->isArray()) {
                // From the key branch these always pass; they catch an opener met directly in an
                // object: { { gives code 8, and { :{ gives code 7.
                if (typeAt(i - 1) != JsonToken::Colon) {
                    return fail(error, 8, "JsonSyntactic: not found\":\" line: %d", token->line);
                }
                if (typeAt(i - 2) != JsonToken::String) {
                    return fail(error, 7, "JsonSyntactic: Not declared key name. line: %d", token->line);
                }
            }
            if (n >= 1) {
                // The comma sits right before an array element, but three back, before the key, in
                // an object: {"a":[[1] [2]]} fails at the second [ with code 6.
                const int before = top->isArray() ? i - 1 : i - 3;
                if (typeAt(before) != JsonToken::Comma) {
                    return fail(error, 6, "JsonSyntactic[O]: Missing \",\". line: %d", token->line);
                }
            }
            // The root counts, so at most 512 containers are open at once and the 513th opener
            // fails.
            if (open.size() >= MaxDepth) {
                return SJsonParser::Report(
                    error, 10,
                    U8String::Format("JsonSyntactic: nesting deeper than %d levels. line: %d", MaxDepth, token->line));
            }
            // Elements of an array get an empty key name, which is never written.
            const U8String key = top->isArray() ? U8String() : tokens[i - 2]->text;
            SJson* const node = token->type == JsonToken::ObjectBegin ? static_cast<SJson*>(SJsonObject::Create(key))
                                                                      : static_cast<SJson*>(SJsonArray::Create(key));
            top->add(node);
            open.append(node);
        } else if (token->type == JsonToken::ObjectEnd || token->type == JsonToken::ArrayEnd) {
            // The closer's kind is not compared with the opener's.
            open.erase(open.end() - 1, open.end());
        }
    }
    return true;
}

bool SJsonSyntactic::parse_value(const U8String& key, SArray<SJson*>& open, JsonToken* token, SException* error) {
    SJsonValue* value = nullptr;
    switch (token->type) {
    case JsonToken::String:
        value = SJsonValue::Create(key)->setString(token->text);
        break;
    // isDecimal, set by the tokenizer when the run holds a '.', chooses setDouble over setNumber.
    case JsonToken::Number:
        // Stored re-formatted: leading zeros go, decimals take the "%g" form.
        value = token->isDecimal != 0 ? SJsonValue::Create(key)->setDouble(token->text.toDouble())
                                      : SJsonValue::Create(key)->setNumber(token->text.toInt64());
        break;
    case JsonToken::Bool:
        // Only the first letter is read; the tokenizer emits no Bool text but true and false.
        value = SJsonValue::Create(key)->setBool(token->text.data()[0] == 't');
        break;
    case JsonToken::Null:
        // Nothing is set; the writer turns an empty scalar back into null.
        value = SJsonValue::Create(key);
        break;
    case JsonToken::Comma:
        // A ':' followed directly by ','. Reported to the caller's record like every other fault, so that
        // callers who test only the record's code see it.
        return fail(error, 9, "JsonSyntactic: incomplete , it should be \"key\":\"value\". line: %d", token->line);
    default:
        // Containers are built by the walk itself.
        return true;
    }
    (*(open.end() - 1))->add(value);
    return true;
}

} // namespace Orv
