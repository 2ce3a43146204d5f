#include "orvcore/json/SJsonParser.h"

#include "orvcore/error/SException.h"
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonSyntactic.h"
#include "orvcore/json/SJsonTokenizer.h"
#include "orvcore/log/SConsole.h"

namespace Orv {

bool SJsonParser::Parse(SJson** root, const U8String& text, SException* error) {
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

bool SJsonParser::Report(SException* error, short code, const U8String& message) {
    if (error != nullptr) {
        *error = SException(code, message.data());
    } else {
        SConsole::Get()->log(message, ELogType::Error, ELogColor::Default);
    }
    return false;
}

} // namespace Orv
