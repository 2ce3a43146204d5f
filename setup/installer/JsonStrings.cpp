/*
 * A small JSON reader that checks a whole text but keeps only the top-level object's string
 * members and its members that are arrays of strings. CJsonCursor holds the text and a position.
 * Its Take, String and Value methods each move past what they accept and return false on malformed
 * input, and the caller then gives up the parse. ReadTopLevel drives the cursor over the outer
 * object: it reads string values directly, tries an array as strings on a copy of the cursor, and
 * otherwise lets Value check and skip the member. Any text after the object other than blanks
 * makes the whole text invalid.
 */
#include "setup/installer/JsonStrings.h"

#include "setup/framework/CFont.h"

namespace Setup {

namespace {

// Caps the nesting depth in Value, so deeply nested input is refused rather than recursing without
// bound; ReadTopLevel's members start at depth 1.
constexpr int kMaxDepth = 64;

class CJsonCursor {
public:
    explicit CJsonCursor(std::string_view text) : m_text(text) {}

    void SkipBlanks() {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
            ++m_pos;
        }
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    // Blanks before c are skipped even when c does not follow; the position moves past c only when
    // it matches.
    bool Take(char c) {
        SkipBlanks();
        if (Peek() != c) {
            return false;
        }
        ++m_pos;
        return true;
    }

    bool Digits() {
        const size_t start = m_pos;
        while (!AtEnd() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
            ++m_pos;
        }
        return m_pos > start;
    }

    // Reads exactly four hex digits into value. When a digit is bad, the position has already
    // moved past it.
    bool Hex4(unsigned& value) {
        if (m_text.size() - m_pos < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    bool String(std::string& out) {
        if (!Take('"')) {
            return false;
        }
        out.clear();
        while (!AtEnd()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                return true;
            }
            // Raw control bytes below 0x20 are refused inside a string; they must be escaped.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (AtEnd()) {
                return false;
            }
            const char escape = m_text[m_pos++];
            switch (escape) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                unsigned unit = 0;
                if (!Hex4(unit)) {
                    return false;
                }
                char32_t codepoint = unit;
                if (unit >= 0xD800 && unit < 0xDC00) {
                    unsigned low = 0;
                    if (m_text.substr(m_pos, 2) != "\\u") {
                        return false;
                    }
                    m_pos += 2;
                    if (!Hex4(low) || low < 0xDC00 || low >= 0xE000) {
                        return false;
                    }
                    codepoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                } else if (unit >= 0xDC00 && unit < 0xE000) {
                    return false;
                }
                out += EncodeUtf8(std::u32string(1, codepoint));
                break;
            }
            default:
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    // Checks one value of any type and moves past it. Only a string at this level is stored, in
    // stringOut when it is given; nested strings go into throwaway buffers.
    bool Value(int depth, std::string* stringOut) {
        if (depth > kMaxDepth) {
            return false;
        }
        SkipBlanks();
        const char c = Peek();
        if (c == '"') {
            std::string ignored;
            return String(stringOut != nullptr ? *stringOut : ignored);
        }
        if (c == '{') {
            ++m_pos;
            if (Take('}')) {
                return true;
            }
            do {
                std::string key;
                // Each member needs a string key, a colon and a value one level deeper; the keys
                // are read and dropped.
                if (!String(key) || !Take(':') || !Value(depth + 1, nullptr)) {
                    return false;
                }
            } while (Take(','));
            return Take('}');
        }
        if (c == '[') {
            ++m_pos;
            if (Take(']')) {
                return true;
            }
            do {
                if (!Value(depth + 1, nullptr)) {
                    return false;
                }
            } while (Take(','));
            return Take(']');
        }
        // Literals are matched by prefix, so "trueish" takes "true" and leaves "ish" for the
        // caller, which then fails on it.
        for (const std::string_view word : {"true", "false", "null"}) {
            if (m_text.substr(m_pos, word.size()) == word) {
                m_pos += word.size();
                return true;
            }
        }
        // A number: -? digits (. digits)? ([eE] [+-]? digits)?
        if (Peek() == '-') {
            ++m_pos;
        }
        // At least one digit is needed, so "-" alone or ".5" fails here.
        if (!Digits()) {
            return false;
        }
        if (Peek() == '.') {
            ++m_pos;
            // A "." must be followed by digits, so "1." fails.
            if (!Digits()) {
                return false;
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_pos;
            if (Peek() == '+' || Peek() == '-') {
                ++m_pos;
            }
            if (!Digits()) {
                return false;
            }
        }
        return true;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

} // namespace

std::optional<CJsonTopLevel> ReadTopLevel(std::string_view json) {
    CJsonCursor cursor(json);
    CJsonTopLevel top;
    // The text must begin, after blanks, with "{"; a top-level array or scalar is refused.
    if (!cursor.Take('{')) {
        return std::nullopt;
    }
    if (!cursor.Take('}')) {
        do {
            std::string key;
            if (!cursor.String(key) || !cursor.Take(':')) {
                return std::nullopt;
            }
            cursor.SkipBlanks();
            if (cursor.Peek() == '"') {
                std::string value;
                if (!cursor.String(value)) {
                    return std::nullopt;
                }
                // A key that repeats keeps its last string value.
                top.strings[key] = std::move(value);
                continue;
            }
            if (cursor.Peek() == '[') {
                // An array of strings is kept; any other array is checked and skipped.
                CJsonCursor probe = cursor;
                std::vector<std::string> items;
                // The probe copy lets a failed string-array attempt be thrown away: the real
                // cursor stays at "[" and Value re-reads the array as general JSON. For example
                // ["a", 1] fails at 1 and is then checked and skipped.
                bool strings = probe.Take('[');
                if (strings && !probe.Take(']')) {
                    do {
                        probe.SkipBlanks();
                        std::string item;
                        // An element that is not a string ends the attempt; whatever went into
                        // items is then discarded along with the probe.
                        strings = probe.Peek() == '"' && probe.String(item);
                        items.push_back(std::move(item));
                    } while (strings && probe.Take(','));
                    strings = strings && probe.Take(']');
                }
                if (strings) {
                    cursor = probe;
                    top.stringArrays[key] = std::move(items);
                    continue;
                }
            }
            // Numbers, literals, objects and mixed arrays are checked but not kept.
            if (!cursor.Value(1, nullptr)) {
                return std::nullopt;
            }
        } while (cursor.Take(','));
        if (!cursor.Take('}')) {
            return std::nullopt;
        }
    }
    cursor.SkipBlanks();
    // Anything but blanks after the closing brace makes the whole text invalid.
    if (!cursor.AtEnd()) {
        return std::nullopt;
    }
    return top;
}

std::optional<std::map<std::string, std::string>> ReadTopLevelStrings(std::string_view json) {
    auto top = ReadTopLevel(json);
    if (!top) {
        return std::nullopt;
    }
    return std::move(top->strings);
}

} // namespace Setup
