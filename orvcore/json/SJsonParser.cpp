/*
 * Runs the two reader passes in order: the tokenizer fills its token list, then SJsonSyntactic
 * walks that list and builds nodes under the caller's root. Parse stops at a tokenizer fault,
 * while ParseKeepingPrefix walks the tokens read so far and then checks the bracket balance.
 */
#include "orvcore/json/SJsonParser.h"

#include "orvcore/error/SException.h"
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonSyntactic.h"
#include "orvcore/json/SJsonTokenizer.h"
#include "orvcore/log/SConsole.h"

namespace Orv {

bool SJsonParser::Parse(SJson** root, const U8String& text, SException* error) {
    // A null pointer or node returns false without any report.
    if (root == nullptr || *root == nullptr) {
        return false;
    }
    SJsonTokenizer tokenizer(text);
    if (!tokenizer.tokenization(error)) {
        return false;
    }
    SJsonSyntactic syntactic(&tokenizer);
    return syntactic.syntacticisation(root, error);
}

bool SJsonParser::ParseKeepingPrefix(SJson** root, const U8String& text, SException* error) {
    if (root == nullptr || *root == nullptr) {
        return false;
    }
    SException tokenError;
    SJsonTokenizer tokenizer(text);
    // Both passes report into local records, so neither logs; only the chosen fault is copied out,
    // and only when `error` is given.
    const bool tokensWhole = tokenizer.tokenization(&tokenError);
    // The tokens before a character fault still make their members.
    SException syntaxError;
    SJsonSyntactic syntactic(&tokenizer);
    const bool syntaxWhole = syntactic.syntacticisation(root, &syntaxError);
    if (!tokensWhole || !syntaxWhole) {
        if (error != nullptr) {
            *error = !syntaxWhole ? syntaxError : tokenError;
        }
        return false;
    }
    // The walk accepts a document whose brackets stay open: {"a":[1,2] leaves depth 1 here and
    // gives code 11.
    int depth = 0;
    for (const JsonToken* token : tokenizer.getTokens()) {
        if (token->type == JsonToken::ObjectBegin || token->type == JsonToken::ArrayBegin) {
            ++depth;
        } else if (token->type == JsonToken::ObjectEnd || token->type == JsonToken::ArrayEnd) {
            --depth;
        }
    }
    // Blank text has no tokens and fails here, unlike Parse.
    if (tokenizer.getTokens().empty() || depth != 0) {
        return Report(error, 11, U8String("JsonSyntactic: the document ends before its closing bracket"));
    }
    return true;
}

bool SJsonParser::Report(SException* error, short code, const U8String& message) {
    if (error != nullptr) {
        *error = SException(code, message.data());
    } else {
        SConsole::Get()->log(message, ELogType::Error, ELogColor::Default);
    }
    return false;
}

} // namespace Orv
