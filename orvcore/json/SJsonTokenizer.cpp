/*
 * Turns the text, up to its first NUL byte, into a list of owned JsonToken objects in one forward
 * pass. Blanks are skipped, line feeds advance a 0-based counter stored in each token, and
 * strings, keywords and numbers are each read to their end by their own branch. Every fault
 * reports code 1 and stops at once, leaving the tokens read so far for ParseKeepingPrefix.
 */
#include "orvcore/json/SJsonTokenizer.h"

#include "orvcore/json/SJsonParser.h"
#include "orvcore/string/SEncoding.h"

#include <cstring>
#include <string>

namespace Orv {

namespace {

// Bytes of the character at p, never reaching end; a byte that starts no valid sequence counts as one.
int charSize(const char* p, const char* end) {
    // A non-positive size becomes one, so every step advances.
    const int size = SEncoding::U8CharSize(p, end);
    return size > 0 ? size : 1;
}

// Exponents are not covered: 1e5 gives the number 1, then 'e' fails as an unknown token.
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

SJsonTokenizer::SJsonTokenizer(const U8String& text) : m_text(text) {}

SJsonTokenizer::~SJsonTokenizer() {
    // The syntax pass reads these pointers, so the tokenizer must outlive it.
    for (JsonToken* token : m_tokens) {
        delete token;
    }
}

// Matches one UTF-16 unit per character and moves past each character it reads, the mismatching
// one included: for trux it stops after the x.
bool SJsonTokenizer::check_str(const char*& position, const char* end, const char16_t* word, signed char length) {
    for (signed char i = 0; i < length; ++i) {
        if (position >= end) {
            return false;
        }
        auto size = static_cast<uint8_t>(charSize(position, end));
        char16_t unit = 0;
        SEncoding::U8CharToU16Char(position, &size, &unit);
        position += size;
        if (unit != word[i]) {
            return false;
        }
    }
    return true;
}

bool SJsonTokenizer::tokenization(SException* error) {
    const char* p = m_text.data();
    const char* const end = p + std::strlen(p);
    // Only a line feed counts, so a CR LF pair adds one line.
    int line = 0;

    while (p < end) {
        const char c = *p;
        switch (c) {
        case ' ':
        case '\t':
        case '\r':
            ++p;
            continue;
        case '\n':
            ++line;
            ++p;
            continue;
        case '{':
        case '}':
        case '[':
        case ']':
        case ',':
        case ':': {
            static constexpr JsonToken::Type types[] = {JsonToken::ObjectBegin, JsonToken::ObjectEnd,
                                                        JsonToken::ArrayBegin,  JsonToken::ArrayEnd,
                                                        JsonToken::Comma,       JsonToken::Colon};
            const char text[2] = {c, '\0'};
            // types follows the order of "{}[],:", so the index of c in that string picks its
            // type; change both together.
            const auto type = types[std::strchr("{}[],:", c) - "{}[],:"];
            m_tokens.append(new JsonToken(type, U8String(text), line));
            ++p;
            continue;
        }
        case '"': {
            const int startLine = line;
            std::string text;
            bool escape = false;
            ++p;
            for (;;) {
                if (p >= end) {
                    // An unclosed string is reported at the line where it opened.
                    return SJsonParser::Report(error, 1,
                                               U8String::Format("JsonTokenizer: unpaired \". line: %d", startLine));
                }
                const int size = charSize(p, end);
                if (escape) {
                    escape = false;
                    // Only four escapes exist; any other escaped character vanishes with its backslash.
                    if (size == 1) {
                        switch (*p) {
                        case 'n':
                            text += '\n';
                            break;
                        case 't':
                            text += '\t';
                            break;
                        case '"':
                            text += '"';
                            break;
                        case '\\':
                            text += '\\';
                            break;
                        default:
                            break;
                        }
                    }
                } else if (*p == '\\') {
                    escape = true;
                } else if (*p == '"') {
                    ++p;
                    break;
                } else {
                    // A character's bytes are copied together; a byte that starts no valid
                    // sequence is copied alone.
                    text.append(p, static_cast<size_t>(size));
                }
                p += size;
            }
            m_tokens.append(new JsonToken(JsonToken::String, U8String(text.c_str()), startLine));
            continue;
        }
        case 't':
        case 'f':
        case 'n': {
            const char* const start = p;
            bool match = false;
            if (c == 't') {
                match = check_str(p, end, u"true", 4);
            } else if (c == 'f') {
                match = check_str(p, end, u"false", 5);
            } else {
                match = check_str(p, end, u"null", 4);
            }
            if (!match) {
                // A word that merely starts like a keyword is a fault of the text, not something to skip.
                const std::string word(start, static_cast<size_t>(p - start));
                return SJsonParser::Report(
                    error, 1, U8String::Format("JsonTokenizer: unknow token \"%s\". line: %d ", word.c_str(), line));
            }
            // On a match p sits just after the keyword and the next token starts there with no
            // separator needed, so truefalse gives two Bool tokens.
            const std::string word(start, static_cast<size_t>(p - start));
            m_tokens.append(new JsonToken(c == 'n' ? JsonToken::Null : JsonToken::Bool, U8String(word.c_str()), line));
            continue;
        }
        default:
            break;
        }

        // A '.' cannot start a number: .5 is an unknown token.
        if ((c >= '0' && c <= '9') || c == '-') {
            const char* const start = p;
            bool decimal = false;
            while (p < end && isNumberChar(*p)) {
                decimal = decimal || *p == '.';
                ++p;
            }
            // A run that reaches the end of the text fails, so text ending in a number, such as
            // [1, never gets its last token.
            if (p >= end) {
                return SJsonParser::Report(error, 1,
                                           U8String::Format("JsonTokenizer: Number ending not found. line: %d", line));
            }
            // The character that ended the run is read again as the start of the next token.
            const std::string text(start, static_cast<size_t>(p - start));
            auto* token = new JsonToken(JsonToken::Number, U8String(text.c_str()), line);
            // Any '.' in the run marks it decimal.
            token->isDecimal = decimal ? 1 : 0;
            m_tokens.append(token);
            continue;
        }

        const std::string character(p, static_cast<size_t>(charSize(p, end)));
        return SJsonParser::Report(
            error, 1, U8String::Format("JsonTokenizer: unknow token \"%s\". line: %d ", character.c_str(), line));
    }
    // True with an empty list when the text is blank.
    return true;
}

} // namespace Orv
