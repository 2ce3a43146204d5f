#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/json/JsonToken.h"

namespace Orv {

class SException;
class SJson;
class SJsonTokenizer;

// Second pass of the JSON reader: walks the tokens and builds the tree under a root the caller supplies.
// Works with an explicit stack of open containers, so nesting never recurses; the nesting is bounded by
// MaxDepth all the same, because writing a tree back and walking it recursively must stay safe too.
class SJsonSyntactic {
public:
    // Containers open at once, the root included. Deeper text fails with code 10.
    static constexpr int MaxDepth = 512;

    explicit SJsonSyntactic(SJsonTokenizer* tokenizer) : m_tokenizer(tokenizer) {}

    // Fills *root (an existing node) from the tokens; renames it "root". On failure the message goes into
    // `error`, or to the log when `error` is null, false is returned and the nodes built so far stay.
    // Codes: 1 bad start token, 2 closer without opener or token after the end, 3 missing ',' between
    // array values, 4 missing ',' before an object member, 5 key without ':' or value, 6 missing ','
    // before a nested container, 7 container without key in an object, 8 container without ':' in an
    // object, 9 ':' followed by ',', 10 nesting deeper than MaxDepth.
    bool syntacticisation(SJson** root, SException* error);

private:
    // Adds a value node for a scalar token under `key` to the innermost open container.
    static bool parse_value(const U8String& key, SArray<SJson*>& open, JsonToken* token, SException* error);

    SJsonTokenizer* m_tokenizer; // not owned
};

} // namespace Orv
