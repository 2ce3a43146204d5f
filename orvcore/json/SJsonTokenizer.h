#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/json/JsonToken.h"
#include "orvcore/string/U8String.h"

namespace Orv {

class SException;

// First pass of the JSON reader: cuts the text into tokens. The dialect is small: strings know only the
// escapes \n \t \" \\, numbers are runs of digits, '-' and '.', and the words true, false and null.
// Owns its tokens; lives for one parse.
class SJsonTokenizer {
public:
    explicit SJsonTokenizer(const U8String& text);
    ~SJsonTokenizer();
    SJsonTokenizer(const SJsonTokenizer&) = delete;
    SJsonTokenizer& operator=(const SJsonTokenizer&) = delete;

    // Tokenizes the whole text. On failure (code 1) the message goes into `error`, or to the log when
    // `error` is null, and false is returned; the tokens read before the fault stay in the list.
    bool tokenization(SException* error);

    const SArray<JsonToken*>& getTokens() const { return m_tokens; }

private:
    // Compares `length` code points at `position` with `word`, advancing as it goes, but never past `end`.
    // On a full match `position` is left after the word; otherwise after the first character that differs
    // (or at `end`).
    static bool check_str(const char*& position, const char* end, const char16_t* word, signed char length);

    SArray<JsonToken*> m_tokens;
    U8String m_text;
};

} // namespace Orv
