/*
 * Turns style sheet text into rules and prints rules back as text. deserialize clears the rules
 * and calls syntactic. syntactic runs tokenizer over the text into a token array framed by
 * BEGIN_DOC and END_DOC, then hands the tokens to the local Syntax class, which appends rules to
 * m_objects; any failure empties m_objects again. Syntax scans for "{", "}" and ":" tokens and
 * walks back from each to find where its selector list or property starts. serialize writes the
 * rules in a fixed layout built from the same tokens. Errors are stored in an SException when one
 * is given, else written to the console log.
 */
#include "orvgui/stylesheet/SStyleSheet.h"

#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"

#include <cstring>
#include <string>

namespace Orv {

namespace {

// Reports an error in one place only: copied into error when one is given, otherwise logged. It
// always returns false, so callers can return its result directly.
bool Fail(SException* error, short code, const U8String& message) {
    if (error != nullptr) {
        *error = SException(code, message.data());
    } else {
        SConsole::Get()->log(message, ELogType::Error, ELogColor::Default);
    }
    return false;
}

// Letters, digits, "_", "-" and "." may continue a word; because "." is allowed, a number such as
// 0.5 stays one word.
bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// A word can't begin with ".", so a leading "." becomes a Dot token instead (a style class in a
// selector); "-" and digits may start a word.
bool IsWordStart(char c) {
    return IsWordCharacter(c) && c != '.';
}

// Reads the first byte only; the callers pass the text of Word tokens, and the tokenizer makes
// each word at least one character long.
bool StartsWithDigit(const U8String& text) {
    return text.data()[0] >= '0' && text.data()[0] <= '9';
}

// Byte count of the UTF-8 character that starts with `lead`, cut at the end of the text.
size_t CharacterSize(const char* at, const char* end) {
    const auto lead = static_cast<unsigned char>(*at);
    size_t size = 1;
    if (lead >= 0xF0) {
        size = 4;
    } else if (lead >= 0xE0) {
        size = 3;
    } else if (lead >= 0xC0) {
        size = 2;
    }
    const auto left = static_cast<size_t>(end - at);
    // The size is cut to the bytes left, so the message never reads past end. Example: lead 0xE4
    // with 2 bytes left gives min(3, 2) = 2.
    return size < left ? size : left;
}

// Whether "#", "." or "@" and the word after them join the group's last value: only a plain value can
// take them. After a comma the group is empty; a call would take them into its argument, which the
// printer could not write back (a call's arguments hold no "#"), so they start a value of their own.
bool JoinsLast(const SArray<SStyleSheet::Value>& group) {
    if (group.empty()) {
        return false;
    }
    const SStyleSheet::Value& last = group[static_cast<unsigned>(group.size() - 1)];
    // Only a plain value (kind 0) that already has its text can be extended; a call (kind 1) never
    // is.
    return last.kind == 0 && !last.args.empty();
}

SStyleSheet::Token MakeToken(int type, int line, const U8String& text = U8String()) {
    SStyleSheet::Token token;
    token.type = type;
    token.line = line;
    token.text = text;
    return token;
}

// The rule builder of the syntactic pass; `tokens` ends with END_DOC.
class Syntax {
public:
    // Holds references only: the tokens and rule list must outlive run. Rules are appended to
    // objects as they are found, so after a failure objects holds partly built rules, which
    // deserialize then clears.
    Syntax(const SArray<SStyleSheet::Token>& tokens, SArray<SStyleSheet::Object>& objects, SException* error)
        : m_tokens(tokens), m_objects(objects), m_error(error) {}

    // One pass over the tokens. "{" opens a rule and parses its selectors. ":" inside a rule
    // starts a property. "}" closes the rule. The other tokens are read by the parse helpers,
    // which walk from these anchors.
    bool run() {
        bool inside = false;
        for (int i = 0; i < m_tokens.size(); ++i) {
            const SStyleSheet::Token& token = at(i);
            if (token.type == SStyleSheet::OpenBrace) {
                // Rules can't nest: a second "{" before the matching "}" fails with code 2.
                if (inside) {
                    return fail(2, U8String::Format("StyleSheetSyntactic: last { not closed! line: %d", token.line));
                }
                inside = true;
                SStyleSheet::Object rule;
                rule.index = m_objects.size();
                m_objects.append(rule);
                // Walks back to the previous "}" or to BEGIN_DOC at index 0, so the selectors are
                // everything after it. Example: BEGIN_DOC, Word a, Space, OpenBrace at 3: start
                // stops at 0 and selectors are read from 1 up to 3.
                int start = i - 1;
                while (start > 0 && at(start).type != SStyleSheet::CloseBrace &&
                       at(start).type != SStyleSheet::BeginDoc) {
                    --start;
                }
                if (!parseSelectors(start + 1, i)) {
                    return false;
                }
            } else if (token.type == SStyleSheet::CloseBrace) {
                // A "}" with no open rule fails with code 4.
                if (!inside) {
                    return fail(4, U8String::Format("StyleSheetSyntactic: } does not match {! line: %d", token.line));
                }
                inside = false;
            } else if (token.type == SStyleSheet::Colon && inside) {
                int start = i - 1;
                // Walks back to the ";" that ended the previous property or to the rule's "{", so
                // the property's names start just after it.
                while (start > 0 && at(start).type != SStyleSheet::Semicolon &&
                       at(start).type != SStyleSheet::OpenBrace) {
                    --start;
                }
                if (!parseProperty(start + 1)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    const SStyleSheet::Token& at(int index) const { return m_tokens[static_cast<unsigned>(index)]; }
    // Indexes past the end read the END_DOC token.
    const SStyleSheet::Token& next(int index) const { return at(index + 1 < m_tokens.size() ? index + 1 : index); }
    // The rule being built is the last one run appended.
    SStyleSheet::Object& rule() { return m_objects[static_cast<unsigned>(m_objects.size() - 1)]; }

    bool fail(short code, const U8String& message) { return Fail(m_error, code, message); }

    bool unknown(const SStyleSheet::Token& token) {
        return fail(7, U8String::Format("StyleSheetSyntactic: unknow token: \"%s\". line: %d",
                                        SStyleSheet::TokenText(token).data(), token.line));
    }

    // Reads tokens [first, brace) into the last rule's selectors; each comma starts a new
    // selector. A small state machine keeps the order items, then "::" parts, then one ":" state:
    // once a ":" or "::" is seen, items are no longer accepted. Space tokens are skipped, but
    // `before` still sees them, which is how a blank between "*" and a word is detected.
    bool parseSelectors(int first, int brace) {
        enum class Mode { Normal, AfterDoubleColon, AfterColon };
        SArray<SStyleSheet::Selector>& selectors = rule().selectors;
        selectors.append(SStyleSheet::Selector());
        auto current = [&selectors]() -> SStyleSheet::Selector& {
            return selectors[static_cast<unsigned>(selectors.size() - 1)];
        };
        Mode mode = Mode::Normal;
        for (int i = first; i < brace; ++i) {
            const SStyleSheet::Token& token = at(i);
            // The raw previous token, Space included; 0 stands for no previous token.
            const int before = i > 0 ? at(i - 1).type : 0;
            if (token.type == SStyleSheet::Space) {
                continue;
            }
            if (mode == Mode::Normal) {
                switch (token.type) {
                case SStyleSheet::Word:
                    if (before == SStyleSheet::Star) {
                        return starError(token);
                    }
                    // A type name; child and kind start at 0, and a later ">" may set child.
                    current().items.append({token.text, 0, 0});
                    break;
                case SStyleSheet::Dot:
                case SStyleSheet::Hash: {
                    const SStyleSheet::Token& name = next(i);
                    const bool dot = token.type == SStyleSheet::Dot;
                    // The name must be the very next token and still lie before the "{"; ". a"
                    // fails because next(i) is the Space token.
                    if (name.type != SStyleSheet::Word || i + 1 >= brace) {
                        return fail(5, U8String::Format(dot ? "StyleSheetSyntactic: The \".\" must be followed by the "
                                                              "item. line: %d"
                                                            : "StyleSheetSyntactic: The \"#\" must be followed by the "
                                                              "item. line: %d",
                                                        name.line));
                    }
                    if (StartsWithDigit(name.text)) {
                        return fail(10, U8String::Format("StyleSheetSyntactic: item name: \"%s\" starts with a number! "
                                                         "line: %d",
                                                         name.text.data(), name.line));
                    }
                    current().items.append({name.text, 0, dot ? 1 : 2});
                    // Skips the name token just consumed.
                    ++i;
                    break;
                }
                case SStyleSheet::Star:
                    // "*" right after a word or another "*" (no blank between) fails with code 8,
                    // as does a word right after "*".
                    if (before == SStyleSheet::Word || before == SStyleSheet::Star) {
                        return starError(token);
                    }
                    current().items.append({U8String("*"), 1, 0});
                    break;
                case SStyleSheet::Greater:
                    if (current().items.empty()) {
                        return fail(6, U8String::Format("StyleSheetSyntactic: The \">\" cannot appear at the very "
                                                        "beginning. line: %d",
                                                        token.line));
                    }
                    // ">" is recorded on the item before it; "a > b" sets child on a, and the
                    // printer writes " > " after a.
                    current().items[static_cast<unsigned>(current().items.size() - 1)].child = 1;
                    break;
                case SStyleSheet::Comma:
                    selectors.append(SStyleSheet::Selector());
                    break;
                case SStyleSheet::Colon:
                    mode = Mode::AfterColon;
                    // Steps back so the same ":" token is read again by the new mode on the next
                    // turn of the loop.
                    --i;
                    break;
                case SStyleSheet::DoubleColon:
                    mode = Mode::AfterDoubleColon;
                    --i;
                    break;
                default:
                    return unknown(token);
                }
            } else if (mode == Mode::AfterDoubleColon) {
                // Several "::" parts may follow one another; a ":" switches to the state mode, and
                // anything else, an item included, is an unknown-token error.
                if (token.type == SStyleSheet::DoubleColon) {
                    const SStyleSheet::Token& name = next(i);
                    if (name.type != SStyleSheet::Word || i + 1 >= brace) {
                        return fail(9, U8String::Format("StyleSheetSyntactic: The \"::\" must be followed by the "
                                                        "name! line: %d",
                                                        name.line));
                    }
                    if (StartsWithDigit(name.text)) {
                        return fail(11, U8String::Format("StyleSheetSyntactic: subcontrol name: \"%s\" starts with a "
                                                         "number! line: %d",
                                                         name.text.data(), name.line));
                    }
                    current().subcontrols.append(name.text);
                    ++i;
                } else if (token.type == SStyleSheet::Colon) {
                    mode = Mode::AfterColon;
                    --i;
                } else if (token.type == SStyleSheet::Comma) {
                    selectors.append(SStyleSheet::Selector());
                    // A comma resets the mode so the next selector starts with items again.
                    mode = Mode::Normal;
                } else {
                    return unknown(token);
                }
            } else {
                // Only one state per selector: a second ":" finds state set and falls through to
                // the unknown-token error.
                if (token.type == SStyleSheet::Colon && current().state.empty()) {
                    const SStyleSheet::Token& name = next(i);
                    if (name.type != SStyleSheet::Word || i + 1 >= brace) {
                        return fail(9, U8String::Format("StyleSheetSyntactic: The \":\" must be followed by the "
                                                        "state! line: %d",
                                                        name.line));
                    }
                    if (StartsWithDigit(name.text)) {
                        return fail(11, U8String::Format("StyleSheetSyntactic: state name: \"%s\" starts with a "
                                                         "number! line: %d",
                                                         name.text.data(), name.line));
                    }
                    current().state = name.text;
                    ++i;
                } else if (token.type == SStyleSheet::Comma) {
                    selectors.append(SStyleSheet::Selector());
                    // As in the "::" mode, a comma ends this selector and starts the next from
                    // items.
                    mode = Mode::Normal;
                } else {
                    return unknown(token);
                }
            }
        }
        return true;
    }

    bool starError(const SStyleSheet::Token& token) {
        return fail(8, U8String::Format("StyleSheetSyntactic: A space must be separated between \"*\" and item or "
                                        "multiple \"*\". line: %d",
                                        token.line));
    }

    // Reads one property starting at first. Before the ":" it gathers the names, each of which
    // opens one value group. After it, each token adds to the property's last group. It returns on
    // the token just before the ";", leaving the ";" for run to pass over.
    bool parseProperty(int first) {
        SArray<SStyleSheet::Property>& properties = rule().properties;
        properties.append(SStyleSheet::Property());
        SStyleSheet::Property& property = properties[static_cast<unsigned>(properties.size() - 1)];
        auto lastGroup = [&property]() -> SArray<SStyleSheet::Value>& {
            return property.values[static_cast<unsigned>(property.values.size() - 1)];
        };
        bool valuePhase = false;
        // Set after ".", "#" or "@" so the word right after them is glued onto the same value; a
        // Space token clears it. Example: Hash then Word ff0000 gives one value "#ff0000".
        bool joined = false;
        for (int i = first; i < m_tokens.size(); ++i) {
            const SStyleSheet::Token& token = at(i);
            if (!valuePhase) {
                if (token.type == SStyleSheet::Word) {
                    // A second name is accepted only right after a Dot token: "a .b: 1" gives
                    // names a and b, while "a b: 1" fails with code 10.
                    if (!property.names.empty() && (i == 0 || at(i - 1).type != SStyleSheet::Dot)) {
                        return syntaxError(10, token);
                    }
                    property.names.append(token.text);
                    property.values.append(SArray<SStyleSheet::Value>());
                } else if (property.names.empty()) {
                    // Only blanks may come before the first name; anything else fails with code 8.
                    if (token.type != SStyleSheet::Space) {
                        return syntaxError(8, token);
                    }
                } else if (token.type == SStyleSheet::Colon) {
                    valuePhase = true;
                }
            } else {
                switch (token.type) {
                case SStyleSheet::Word:
                case SStyleSheet::String:
                    if (joined && JoinsLast(lastGroup())) {
                        // Glues the word onto the value that a preceding ".", "#" or "@" started
                        // or extended.
                        lastGroup()[static_cast<unsigned>(lastGroup().size() - 1)].args[0] += token.text;
                    } else {
                        // Otherwise the word or unquoted string becomes a value of its own in the
                        // current group.
                        lastGroup().append(SStyleSheet::Value(token.text));
                    }
                    joined = false;
                    break;
                case SStyleSheet::Dot:
                case SStyleSheet::Hash:
                case SStyleSheet::At: {
                    SArray<SStyleSheet::Value>& group = lastGroup();
                    // The symbol is appended to the group's last plain value, or to a new empty
                    // one when the group is empty or ends with a call.
                    if (!JoinsLast(group)) {
                        group.append(SStyleSheet::Value(U8String()));
                    }
                    group[static_cast<unsigned>(group.size() - 1)].args[0] += SStyleSheet::TokenText(token);
                    joined = true;
                    break;
                }
                case SStyleSheet::Comma:
                    // A comma opens the next group; values after it are appended there.
                    property.values.append(SArray<SStyleSheet::Value>());
                    break;
                case SStyleSheet::Space:
                    joined = false;
                    break;
                case SStyleSheet::Important:
                    property.important = true;
                    break;
                // A call token already carries its name and arguments from the tokenizer; they are
                // copied into a kind 1 value.
                case SStyleSheet::Function: {
                    SStyleSheet::Value call;
                    call.kind = 1;
                    call.name = token.text;
                    call.args = token.args;
                    lastGroup().append(call);
                    break;
                }
                default:
                    // Any other token in a value, such as a brace, ">", "*" or another ":", fails
                    // with code 11.
                    return syntaxError(11, token);
                }
            }
            // Looks one token ahead, in both phases. A "}" or END_DOC before the ";" is a
            // missing-semicolon error (code 9). A ";" ends the property here. Example: "a: 1 }"
            // fails at the token 1, and "a: 1;" returns after it.
            const SStyleSheet::Token& following = next(i);
            if (following.type == SStyleSheet::CloseBrace || following.type == SStyleSheet::EndDoc) {
                return fail(
                    9, U8String::Format("StyleSheetSyntactic: syntax error: lack \";\"! line: %d", following.line));
            }
            if (following.type == SStyleSheet::Semicolon) {
                return true;
            }
        }
        return true;
    }

    bool syntaxError(short code, const SStyleSheet::Token& token) {
        return fail(code, U8String::Format("StyleSheetSyntactic: syntax error \"%s\"! line: %d",
                                           SStyleSheet::TokenText(token).data(), token.line));
    }

    const SArray<SStyleSheet::Token>& m_tokens;
    SArray<SStyleSheet::Object>& m_objects;
    SException* m_error;
};

} // namespace

SStyleSheet::SStyleSheet() {
    m_objects.setGrowth(150);
}

SStyleSheet::SStyleSheet(const SStyleSheet& other) = default;

SStyleSheet& SStyleSheet::operator=(const SStyleSheet& other) = default;

SStyleSheet::~SStyleSheet() = default;

// Messages show symbols as their character and the marker tokens by name; a Function token shows a
// fixed label, not the call's name.
U8String SStyleSheet::TokenText(const Token& token) {
    switch (token.type) {
    case BeginDoc:
        return U8String("BEGIN_DOC");
    case Word:
    case String:
        return token.text;
    case OpenBrace:
        return U8String("{");
    case CloseBrace:
        return U8String("}");
    case Semicolon:
        return U8String(";");
    case Colon:
        return U8String(":");
    case DoubleColon:
        return U8String("::");
    case Greater:
        return U8String(">");
    case Dot:
        return U8String(".");
    case Hash:
        return U8String("#");
    case Comma:
        return U8String(",");
    case Star:
        return U8String("*");
    case At:
        return U8String("@");
    case Space:
        return U8String(" ");
    case Important:
        return U8String("IMPORTANT");
    case Function:
        return U8String("TAG_VALUE");
    case EndDoc:
        return U8String("END_DOC");
    default:
        return U8String("null");
    }
}

// Clears first so a parse never merges with earlier rules, and again on failure to drop the rules
// Syntax had appended before the error.
bool SStyleSheet::deserialize(const U8String& text, SException* error) {
    m_objects.clear();
    if (syntactic(text, error)) {
        return true;
    }
    m_objects.clear();
    return false;
}

bool SStyleSheet::syntactic(const U8String& text, SException* error) {
    // The tokens live only for this call; each keeps the line it was read on, so Syntax can report
    // it.
    SArray<Token> tokens;
    tokens.setGrowth(150);
    // Tokenizer errors always go to the log.
    if (!tokenizer(text, tokens, nullptr)) {
        return false;
    }
    return Syntax(tokens, m_objects, error).run();
}

namespace {

// Past a block comment that starts at `p` ("/*"), counting its line feeds; false when the text ends first.
bool SkipBlockComment(const char*& p, const char* end, int& line) {
    const char* q = p + 2;
    while (q < end && !(q[0] == '*' && q + 1 < end && q[1] == '/')) {
        if (*q == '\n') {
            ++line;
        }
        ++q;
    }
    if (q >= end) {
        return false;
    }
    // p lands just past the closing "/".
    p = q + 2;
    return true;
}

// The content of the quoted string at `p` with its escapes resolved; `p` ends past the closing quote.
bool ReadQuoted(const char*& p, const char* end, int line, std::string& content, SException* error) {
    // Scans from the byte after the opening quote; a line feed or the end of text before the
    // closing quote fails, so a string can't span lines.
    const char* q = p + 1;
    for (;;) {
        if (q >= end || *q == '\n') {
            return Fail(error, 0, U8String::Format("StyleSheetTokenizer: string is not closed! line: %d", line));
        }
        if (*q == '"') {
            break;
        }
        if (*q == '\\') {
            if (q + 1 >= end) {
                return Fail(error, 0, U8String::Format("StyleSheetTokenizer: string is not closed! line: %d", line));
            }
            // The known escapes each give one character: backslash, n (line feed), t (tab) and the
            // double quote.
            switch (q[1]) {
            case '\\':
                content += '\\';
                break;
            case 'n':
                content += '\n';
                break;
            case 't':
                content += '\t';
                break;
            case '"':
                content += '"';
                break;
            default:
                break; // an unknown escape drops both characters
            }
            // A line feed after the backslash still ends the line.
            if (q[1] == '\n') {
                return Fail(error, 0, U8String::Format("StyleSheetTokenizer: string is not closed! line: %d", line));
            }
            q += 2;
            continue;
        }
        content += *q;
        ++q;
    }
    // p moves past the closing quote; content holds neither quote.
    p = q + 1;
    return true;
}

// The token of a one-character symbol; 0 for any other character.
int SymbolToken(char c) {
    // ":" is not here: the tokenizer handles it apart so it can look ahead for "::".
    switch (c) {
    case '#':
        return SStyleSheet::Hash;
    case '*':
        return SStyleSheet::Star;
    case ',':
        return SStyleSheet::Comma;
    case '.':
        return SStyleSheet::Dot;
    case '@':
        return SStyleSheet::At;
    case ';':
        return SStyleSheet::Semicolon;
    case '>':
        return SStyleSheet::Greater;
    case '{':
        return SStyleSheet::OpenBrace;
    case '}':
        return SStyleSheet::CloseBrace;
    default:
        return 0;
    }
}

// The arguments of the call whose "(" is at `p`: word characters and tabs, separated by commas, blanks
// skipped; `p` ends past the ")".
bool ReadCallArguments(const char*& p, const char* end, int line, SStyleSheet::Token& call, SException* error) {
    // previous starts as "(" so a comma right after "(" is accepted rather than taken as a second
    // comma in a row.
    char previous = '(';
    ++p;
    for (;;) {
        if (p >= end) {
            return Fail(error, 2, U8String::Format("StyleSheetTokenizer: ) not match ( line: %d", line));
        }
        const char a = *p;
        if (a == ')') {
            ++p;
            return true;
        }
        if (a == '(') {
            return Fail(error, 2, U8String::Format("StyleSheetTokenizer: repeated ( line: %d", line));
        }
        if (a == ',') {
            // Two commas in a row fail with code 3. A blank between them is recorded as previous,
            // so ", ," passes and leaves an empty argument between the commas.
            if (previous == ',') {
                return Fail(error, 3, U8String::Format("StyleSheetTokenizer: continuously , line: %d", line));
            }
            call.args.append(U8String());
        } else if (a == ' ') {
            // skipped, but it separates two commas
        } else if (IsWordCharacter(a) || a == '\t') {
            // The first word character opens the first argument; later ones extend the last
            // argument, the one the latest "," opened. Example: "rgba(1,2,3,0.5)" gives 1, 2, 3
            // and 0.5.
            if (call.args.empty()) {
                call.args.append(U8String());
            }
            call.args[static_cast<unsigned>(call.args.size() - 1)] += a;
        } else {
            // Any other character, such as a quote or "#", fails with the unmatched-paren message
            // (code 2).
            return Fail(error, 2, U8String::Format("StyleSheetTokenizer: ) not match ( line: %d", line));
        }
        previous = a;
        ++p;
    }
}

} // namespace

// Reads the text byte by byte, counting lines from 0. Tabs and carriage returns vanish, and line
// feeds only count lines. Neither ends a run of blanks, so blanks split by them still give a
// single Space token.
bool SStyleSheet::tokenizer(const U8String& text, SArray<Token>& tokens, SException* error) {
    const char* const begin = text.data();
    // strlen stops at the first NUL, so any bytes after an embedded NUL are not read.
    const char* const end = begin + std::strlen(begin);
    int line = 0;
    bool lastWasSpace = false;
    // BEGIN_DOC at index 0 is the anchor Syntax walks back to for the first rule's selectors.
    tokens.append(MakeToken(BeginDoc, 0));

    const char* p = begin;
    while (p < end) {
        const char c = *p;
        if (c == '\t' || c == '\r') {
            ++p;
            continue;
        }
        if (c == '\n') {
            ++line;
            ++p;
            continue;
        }
        if (c == ' ') {
            if (!lastWasSpace) {
                tokens.append(MakeToken(Space, line));
            }
            lastWasSpace = true;
            ++p;
            continue;
        }
        lastWasSpace = false;

        if (c == '/' && p + 1 < end && p[1] == '/') {
            // A line comment runs up to the line feed, which the loop then counts.
            while (p < end && *p != '\n') {
                ++p;
            }
            continue;
        }
        if (c == '/' && p + 1 < end && p[1] == '*') {
            if (!SkipBlockComment(p, end, line)) {
                // An unclosed block comment ends the text.
                tokens.append(MakeToken(EndDoc, line));
                return true;
            }
            continue;
        }
        if (c == ':') {
            // "::" is tried first; a lone ":" becomes a Colon token.
            const bool twice = p + 1 < end && p[1] == ':';
            tokens.append(MakeToken(twice ? DoubleColon : Colon, line));
            p += twice ? 2 : 1;
            continue;
        }
        if (c == '!') {
            // Only the exact lowercase "!important", with no blank after "!", is accepted; all 10
            // bytes are skipped at once.
            if (end - p < 10 || std::strncmp(p, "!important", 10) != 0) {
                return Fail(error, 1, U8String::Format("StyleSheetTokenizer: unknow token: \"!\". line: %d", line));
            }
            tokens.append(MakeToken(Important, line));
            p += 10;
            continue;
        }
        if (c == '"') {
            std::string content;
            if (!ReadQuoted(p, end, line, content, error)) {
                return false;
            }
            // A String token carries the unquoted content; Syntax treats it like a word.
            tokens.append(MakeToken(String, line, U8String(content.c_str())));
            continue;
        }
        const int symbol = SymbolToken(c);
        if (symbol != 0) {
            tokens.append(MakeToken(symbol, line));
            ++p;
            continue;
        }
        // Words run over word characters, dots included, so "0.5" and "a.b" are single words.
        if (IsWordStart(c)) {
            std::string word;
            while (p < end && IsWordCharacter(*p)) {
                word += *p;
                ++p;
            }
            // Only a word directly followed by "(" becomes a call; in "rgba (" the "(" comes after
            // a blank and fails as an unknown token.
            if (p >= end || *p != '(') {
                tokens.append(MakeToken(Word, line, U8String(word.c_str())));
                continue;
            }
            Token call = MakeToken(Function, line, U8String(word.c_str()));
            if (!ReadCallArguments(p, end, line, call, error)) {
                return false;
            }
            tokens.append(call);
            continue;
        }
        // Anything else, shown as the whole UTF-8 character (never as a wide string: wchar_t is 32 bits here).
        const size_t size = CharacterSize(p, end);
        const std::string character(p, size);
        return Fail(error, 1,
                    U8String::Format("StyleSheetTokenizer: unknow token: \"%s\". line: %d", character.c_str(), line));
    }
    // END_DOC closes the array, so next() in Syntax always has a final token to fall back on.
    tokens.append(MakeToken(EndDoc, line));
    return true;
}

namespace {

// Arguments joined by ","; an empty argument that a bare "," would lose, or that would make two commas
// meet, gets a blank, so that the text reads back to the same arguments ("f(a, ,b)", "f(, ,a)", "f(,)").
void AppendCall(U8String& out, const SStyleSheet::Value& value) {
    out += value.name;
    out += '(';
    std::string text;
    for (int i = 0; i < value.args.size(); ++i) {
        const U8String& arg = value.args[static_cast<unsigned>(i)];
        if (i == 0) {
            // A leading empty argument is written as a comma at the start.
            if (arg.empty()) {
                text += ',';
            }
        } else {
            // A blank goes before a comma that would follow another, because the tokenizer rejects
            // ",,". Example: args a, empty, b print as "a, ,b".
            text += (!text.empty() && text.back() == ',') ? " ," : ",";
        }
        text += arg.data();
    }
    out += U8String(text.c_str());
    out += ')';
}

} // namespace

// Writes each rule in list order: its selectors joined by ", ", then " {", one line per property,
// then "}".
U8String SStyleSheet::serialize() const {
    U8String out;
    for (const Object& rule : m_objects) {
        for (int s = 0; s < rule.selectors.size(); ++s) {
            const Selector& selector = rule.selectors[static_cast<unsigned>(s)];
            if (s > 0) {
                out += U8String(", ");
            }
            for (int i = 0; i < selector.items.size(); ++i) {
                const Selector::Item& item = selector.items[static_cast<unsigned>(i)];
                if (i > 0) {
                    // The separator depends on the item before: parseSelectors put the ">" on it
                    // as child 1.
                    out += U8String(selector.items[static_cast<unsigned>(i - 1)].child == 1 ? " > " : " ");
                }
                if (item.kind == 1) {
                    out += '.';
                } else if (item.kind == 2) {
                    out += '#';
                }
                out += item.name;
            }
            for (const U8String& subcontrol : selector.subcontrols) {
                out += U8String("::");
                out += subcontrol;
            }
            if (!selector.state.empty()) {
                out += ':';
                out += selector.state;
            }
        }
        out += U8String(" {\n");
        for (const Property& property : rule.properties) {
            out += '\t';
            for (int n = 0; n < property.names.size(); ++n) {
                if (n > 0) {
                    // Names are joined with "." and no blank.
                    out += '.';
                }
                out += property.names[static_cast<unsigned>(n)];
            }
            out += ':';
            for (int g = 0; g < property.values.size(); ++g) {
                if (g > 0) {
                    // Groups after the first are preceded by ",", matching the comma that opened
                    // them when parsed.
                    out += ',';
                }
                for (const Value& value : property.values[static_cast<unsigned>(g)]) {
                    // A blank before each value keeps separate values apart: names margin with
                    // values 1 and 2 print as "margin: 1 2;".
                    out += ' ';
                    if (value.kind == 1) {
                        AppendCall(out, value);
                    } else {
                        // A plain value prints its arguments with nothing between them; a parsed
                        // plain value holds one, its text.
                        for (const U8String& arg : value.args) {
                            out += arg;
                        }
                    }
                }
            }
            // The flag is printed once, after all the values, wherever "!important" stood in the
            // source.
            if (property.important) {
                out += U8String(" !important");
            }
            out += U8String(";\n");
        }
        out += U8String("}\n");
    }
    return out;
}

} // namespace Orv
