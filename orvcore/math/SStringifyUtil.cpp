/*
 * Writes and parses a small text grammar of item lists. ComboValue2D and ComboValue3D serialize
 * Value lists through AppendList and AppendItem. ParseValue3D splits the text on commas outside
 * square brackets and hands each segment's bracket contents to ParseValue2D. ParseValue2D scans
 * one character at a time with an in-group flag and a pending token. Syntax errors go through
 * Report, either into the caller's SException or to the console log.
 */
#include "orvcore/math/SStringifyUtil.h"

#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"

#include <string>

namespace Orv {

namespace {

// Code of a syntax error stored into an SException. Not 0: a record with code 0 reads as success.
constexpr short SyntaxErrorCode = 1;

void Report(const char* message, SException* exception) {
    if (exception != nullptr) {
        *exception = SException(SyntaxErrorCode, message);
        return;
    }
    SConsole::Get()->log(U8String(message), ELogType::Error, ELogColor::Default);
}

// Unlike IsBlank this omits the carriage return, so trimming keeps a trailing CR: "a \r" stays as
// written while "a \n" becomes "a".
bool IsTokenBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The token without trailing spaces, tabs and line feeds (a trailing carriage return stays).
U8String TrimmedToken(const std::string& token) {
    size_t end = token.size();
    while (end > 0 && IsTokenBlank(token[end - 1]))
        --end;
    return U8String(token.substr(0, end).c_str());
}

// Byte length of the UTF-8 character starting at `p` (at most `left`); a stray byte counts as one.
size_t CharLength(const char* p, size_t left) {
    const unsigned char lead = static_cast<unsigned char>(*p);
    size_t length = 1;
    // Lead bytes 0xF8 and above and stray continuation bytes (0x80-0xBF) fall through to length 1;
    // the clamp to `left` keeps a cut-off sequence inside the text.
    if (lead >= 0xF0 && lead < 0xF8)
        length = 4;
    else if (lead >= 0xE0)
        length = lead < 0xF0 ? 3 : 1;
    else if (lead >= 0xC0)
        length = 2;
    return length <= left ? length : left;
}

void AppendItem(std::string& out, const SStringifyUtil::Value& value) {
    if (!value.group) {
        if (!value.strings.empty())
            out += value.strings[0].data();
        return;
    }
    out += value.name.data();
    out += '(';
    for (int i = 0; i < value.strings.size(); ++i) {
        if (i > 0)
            out += ',';
        out += value.strings[static_cast<unsigned>(i)].data();
    }
    out += ')';
}

void AppendList(std::string& out, const SArray<SStringifyUtil::Value>& values) {
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendItem(out, values[static_cast<unsigned>(i)]);
    }
}

} // namespace

U8String SStringifyUtil::ComboValue2D(const SArray<Value>& values) {
    std::string out;
    AppendList(out, values);
    return U8String(out.c_str());
}

U8String SStringifyUtil::ComboValue3D(const SArray<SArray<Value>>& values) {
    std::string out;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        out += '[';
        AppendList(out, values[static_cast<unsigned>(i)]);
        out += ']';
    }
    return U8String(out.c_str());
}

bool SStringifyUtil::ParseValue2D(const U8String& text, SArray<Value>& values, SException* exception) {
    std::string token;
    bool inGroup = false;
    bool started = false;

    // Inside a group the item joins the group appended last at '('; outside a group it becomes a
    // plain Value. An empty token is still committed, so ",a" yields an empty item and then "a".
    const auto commit = [&]() {
        const U8String item = TrimmedToken(token);
        if (inGroup)
            values[static_cast<unsigned>(values.size() - 1)].strings.append(item);
        else
            values.append(Value(item));
        token.clear();
        started = false;
    };

    const char* p = text.data();
    const char* const end = p + (text.size() - 1);
    for (;;) {
        if (p == end) {
            // A trailing comma leaves an empty token that is not committed, so "a," gives one
            // item; empty text gives none.
            if (!token.empty())
                commit();
            if (inGroup) {
                Report("SStringifyUtil::ParseValue2D() Syntax error! \")\" not close! ", exception);
                return false;
            }
            return true;
        }
        const char c = *p++;
        switch (c) {
        case ',':
            commit();
            break;
        case '{':
            return false;
        case '(': {
            if (inGroup) {
                Report("SStringifyUtil::ParseValue2D() Syntax error! recurring: \"(\"", exception);
                return false;
            }
            Value group;
            group.group = true;
            // Text before '(' names the group: "f(1,2)" gives a group named f with arguments 1 and
            // 2.
            group.name = TrimmedToken(token);
            values.append(group);
            token.clear();
            started = false;
            inGroup = true;
            break;
        }
        case ')':
            if (!inGroup) {
                Report("SStringifyUtil::ParseValue2D() Syntax error! recurring: \")\"", exception);
                return false;
            }
            // Commits even an empty token, so "f()" gets one empty argument.
            commit();
            inGroup = false;
            while (p != end && IsBlank(*p))
                ++p;
            if (p != end) {
                if (*p != ',') {
                    Report("SStringifyUtil::ParseValue2D() Syntax error! The end of the group can only be followed "
                           "by a comma!",
                           exception);
                    return false;
                }
                // Left in place, this comma would reach the ',' case and commit the empty token as
                // an extra plain item after the group.
                ++p; // the comma ends the group's item; nothing more to commit
            }
            break;
        default:
            // Blanks before the first non-blank character are dropped and later ones are kept, so
            // " a b ,c" yields "a b" and "c" once trailing blanks are trimmed.
            if (IsBlank(c)) {
                if (started)
                    token += c;
            } else {
                token += c;
                started = true;
            }
            break;
        }
    }
}

bool SStringifyUtil::ParseValue3D(const U8String& text, SArray<SArray<Value>>& values, SException* exception) {
    values.clear();
    std::string token;
    bool inBracket = false;

    const auto fail = [&](const std::string& message) {
        Report(message.c_str(), exception);
        values.clear();
        return false;
    };

    const char* p = text.data();
    const char* const end = p + (text.size() - 1);
    for (;;) {
        const bool atEnd = p == end;
        // A comma outside brackets, or the end of the text, closes a segment. Only characters
        // inside brackets reach the token, so "[1,2],[3]" gives lists {1,2} and {3}, and empty
        // text gives one empty list.
        if (atEnd || (*p == ',' && !inBracket)) {
            SArray<Value> list;
            // This failure returns without clearing, so lists appended for earlier segments stay
            // in `values`.
            if (!ParseValue2D(U8String(token.c_str()), list, exception))
                return false;
            values.append(list);
            token.clear();
            if (atEnd) {
                if (inBracket)
                    return fail("SStringifyUtil::ParseValue3D() Syntax error! \"]\" not close! ");
                return true;
            }
            ++p;
            continue;
        }
        const char c = *p;
        if (c == '[') {
            if (inBracket)
                return fail("SStringifyUtil::ParseValue3D() Syntax error! recurring: \"[\"");
            inBracket = true;
            ++p;
        } else if (c == ']') {
            if (!inBracket)
                return fail("SStringifyUtil::ParseValue3D() Syntax error! recurring: \"]\"");
            inBracket = false;
            ++p;
        } else if (inBracket) {
            token += c;
            ++p;
        } else if (IsBlank(c)) {
            ++p;
        } else {
            // The message names the whole UTF-8 character at the bad position rather than a single
            // byte of it.
            const size_t length = CharLength(p, static_cast<size_t>(end - p));
            return fail("SStringifyUtil::ParseValue3D() Syntax error! \"" + std::string(p, length) + "\"");
        }
    }
}

} // namespace Orv
