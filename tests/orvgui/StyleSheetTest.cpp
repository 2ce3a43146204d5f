// The style sheet language: tokens, rules, error codes and messages with their lines, and the printed
// form, which reads back to the same rules.

#include "orvcore/error/SException.h"
#include "orvgui/stylesheet/SStyleSheet.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orv {

// Runs only the tokenizer of a fresh sheet, with null as its third argument, so token tests see
// the token list before any rule is built from it.
struct SStyleSheetProbe {
    static bool tokenize(const char* text, SArray<SStyleSheet::Token>& tokens) {
        SStyleSheet sheet;
        return sheet.tokenizer(U8String(text), tokens, nullptr);
    }
};

} // namespace Orv

using namespace Orv;
using testing::HasSubstr;
using TestSupport::CapturedLog;

namespace {

// Tokens as their printed forms joined by "|"; a call shows its arguments in brackets, a line other than
// 0 follows an "@".
std::string Tokens(const char* text) {
    SArray<SStyleSheet::Token> tokens;
    // A refused text returns "FAILED" and its partial tokens are ignored, so the comparison shows
    // the refusal rather than a shortened list.
    if (!SStyleSheetProbe::tokenize(text, tokens)) {
        return "FAILED";
    }
    std::string out;
    for (const SStyleSheet::Token& token : tokens) {
        if (!out.empty()) {
            out += '|';
        }
        // For a call token the printed form is TAG_VALUE, and the call's name and arguments follow
        // it; "f(a,b)" gives "TAG_VALUE=f[a,b]".
        out += SStyleSheet::TokenText(token).data();
        if (token.type == SStyleSheet::Function) {
            out += std::string("=") + token.text.data() + "[";
            // The index is counted as int against size() and cast to unsigned for the subscript;
            // an empty argument adds nothing between its commas, so "f(a, ,b)" shows as "f[a,,b]".
            for (int i = 0; i < token.args.size(); ++i) {
                out += (i > 0 ? "," : "") + std::string(token.args[static_cast<unsigned>(i)].data());
            }
            out += "]";
        }
        if (token.line != 0) {
            out += "@" + std::to_string(token.line);
        }
    }
    return out;
}

// A failed parse is reported with the text and the message, guarded because message() may be null;
// the sheet is still returned, so later checks run on whatever it holds.
SStyleSheet Parse(const char* text) {
    SStyleSheet sheet;
    SException error;
    EXPECT_TRUE(sheet.deserialize(U8String(text), &error)) << text << ": " << (error.message() ? error.message() : "");
    return sheet;
}

std::string Print(const char* text) {
    return Parse(text).serialize().data();
}

// The caller must make sure the sheet's first rule has at least one property; no index is checked
// here.
const SStyleSheet::Property& FirstProperty(const SStyleSheet& sheet) {
    return sheet.getObjects()[0].properties[0];
}

// The values of a property as "group|group", a group's values separated by blanks, calls as name(args).
std::string Values(const SStyleSheet::Property& property) {
    std::string out;
    for (int g = 0; g < property.values.size(); ++g) {
        out += g > 0 ? "|" : "";
        const auto& group = property.values[static_cast<unsigned>(g)];
        for (int v = 0; v < group.size(); ++v) {
            const SStyleSheet::Value& value = group[static_cast<unsigned>(v)];
            out += v > 0 ? " " : "";
            if (value.kind == 1) {
                out += std::string(value.name.data()) + "(";
                for (int a = 0; a < value.args.size(); ++a) {
                    out += (a > 0 ? "," : "") + std::string(value.args[static_cast<unsigned>(a)].data());
                }
                out += ")";
            } else {
                out += value.args.empty() ? "<none>" : value.get().data();
            }
        }
    }
    return out;
}

} // namespace

TEST(StyleSheetTokens, TextBecomesTokens) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // Empty call arguments follow three rules: one before the first comma is dropped ("f(,a)"
    // gives [a]), one after the last comma is kept ("f(a,)" gives [a,]), and a blank between
    // commas keeps an empty one ("f(a, ,b)" gives [a,,b]); two commas that meet are refused in the
    // next test.
    const Case cases[] = {
        {"", "BEGIN_DOC|END_DOC"},
        {"a  b", "BEGIN_DOC|a| |b|END_DOC"},
        // Tabs and line breaks between blanks do not end a run of blanks.
        {" \t\n\r  x", "BEGIN_DOC| |x@1|END_DOC@1"},
        {"1.5 Window.Background -2 a_b", "BEGIN_DOC|1.5| |Window.Background| |-2| |a_b|END_DOC"},
        {".a#b*,@;>{}", "BEGIN_DOC|.|a|#|b|*|,|@|;|>|{|}|END_DOC"},
        {"a::b:c", "BEGIN_DOC|a|::|b|:|c|END_DOC"},
        {"x !important", "BEGIN_DOC|x| |IMPORTANT|END_DOC"},
        {"a// line\nb", "BEGIN_DOC|a|b@1|END_DOC@1"},
        {"a/* x\ny */b", "BEGIN_DOC|a|b@1|END_DOC@1"},
        // An unclosed block comment ends the text.
        {"a /* b { c", "BEGIN_DOC|a| |END_DOC"},
        {"\"a\\qb\"", "BEGIN_DOC|ab|END_DOC"},
        {"\"x\\ty\\\\\\\"\"", "BEGIN_DOC|x\ty\\\"|END_DOC"},
        {"\"{ ; }\"", "BEGIN_DOC|{ ; }|END_DOC"},
        {"f(a,b)", "BEGIN_DOC|TAG_VALUE=f[a,b]|END_DOC"},
        {"rgba( 1 , 2,3 ,0.5 )", "BEGIN_DOC|TAG_VALUE=rgba[1,2,3,0.5]|END_DOC"},
        {"f()", "BEGIN_DOC|TAG_VALUE=f[]|END_DOC"},
        {"f(,a)", "BEGIN_DOC|TAG_VALUE=f[a]|END_DOC"},
        {"f(a,)", "BEGIN_DOC|TAG_VALUE=f[a,]|END_DOC"},
        {"f(a, ,b)", "BEGIN_DOC|TAG_VALUE=f[a,,b]|END_DOC"},
        {"f(a)b", "BEGIN_DOC|TAG_VALUE=f[a]|b|END_DOC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
}

TEST(StyleSheetTokens, RefusedTextIsLoggedWithItsLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a \"open", "StyleSheetTokenizer: string is not closed! line: 0"},
        {"\n\"open\nclose\"", "StyleSheetTokenizer: string is not closed! line: 1"},
        {"a\n!Important", "StyleSheetTokenizer: unknow token: \"!\". line: 1"},
        {"a % b", "StyleSheetTokenizer: unknow token: \"%\". line: 0"},
        {"a / b", "StyleSheetTokenizer: unknow token: \"/\". line: 0"},
        // A character outside ASCII shows whole, from UTF-8.
        {"\n\n\xE5\x90\x8D", "StyleSheetTokenizer: unknow token: \"\xE5\x90\x8D\". line: 2"},
        {"f(a,,b)", "StyleSheetTokenizer: continuously , line: 0"},
        {"f(a(b))", "StyleSheetTokenizer: repeated ( line: 0"},
        {"f(a", "StyleSheetTokenizer: ) not match ( line: 0"},
        {"f(a;b)", "StyleSheetTokenizer: ) not match ( line: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SArray<SStyleSheet::Token> tokens;
        bool ok = true;
        // The log is captured while the lambda runs; ok is written inside it, which is why it is
        // declared beforehand.
        const std::string log = CapturedLog([&] { ok = SStyleSheetProbe::tokenize(c.text, tokens); });
        EXPECT_FALSE(ok);
        EXPECT_THAT(log, HasSubstr(c.message));
        // Through deserialize, tokenizer errors are logged too, and the sheet stays empty.
        SStyleSheet sheet;
        SException error;
        const std::string again = CapturedLog([&] { ok = sheet.deserialize(U8String(c.text), &error); });
        EXPECT_FALSE(ok);
        EXPECT_THAT(again, HasSubstr(c.message));
        EXPECT_TRUE(sheet.getObjects().empty());
    }
}

TEST(StyleSheetSyntax, RefusedSheetsGiveTheirCodeAndMessage) {
    struct Case {
        const char* text;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"A { a: 1 }", 9, "StyleSheetSyntactic: syntax error: lack \";\"! line: 0"},
        {"A {\n a: 1\n}", 9, "StyleSheetSyntactic: syntax error: lack \";\"! line: 2"},
        {"A { a: 1", 9, "StyleSheetSyntactic: syntax error: lack \";\"! line: 0"},
        {"A { a: 1;\nB { }", 2, "StyleSheetSyntactic: last { not closed! line: 1"},
        {"A { }\n}", 4, "StyleSheetSyntactic: } does not match {! line: 1"},
        {". {", 5, "StyleSheetSyntactic: The \".\" must be followed by the item. line: 0"},
        {"A # b {", 5, "StyleSheetSyntactic: The \"#\" must be followed by the item. line: 0"},
        {"> A {", 6, "StyleSheetSyntactic: The \">\" cannot appear at the very beginning. line: 0"},
        {"A:b:c {", 7, "StyleSheetSyntactic: unknow token: \":\". line: 0"},
        {"A:hover::sub {", 7, "StyleSheetSyntactic: unknow token: \"::\". line: 0"},
        {"A::sub B {", 7, "StyleSheetSyntactic: unknow token: \"B\". line: 0"},
        {"A;B {", 7, "StyleSheetSyntactic: unknow token: \";\". line: 0"},
        {"f(x) {", 7, "StyleSheetSyntactic: unknow token: \"TAG_VALUE\". line: 0"},
        {"*A {", 8, "StyleSheetSyntactic: A space must be separated between \"*\" and item or multiple \"*\". line: 0"},
        {"A* {", 8, "StyleSheetSyntactic: A space must be separated between \"*\" and item or multiple \"*\". line: 0"},
        {"** {", 8, "StyleSheetSyntactic: A space must be separated between \"*\" and item or multiple \"*\". line: 0"},
        {"A { : x; }", 8, "StyleSheetSyntactic: syntax error \":\"! line: 0"},
        {"A: {", 9, "StyleSheetSyntactic: The \":\" must be followed by the state! line: 0"},
        {"A::\n{", 9, "StyleSheetSyntactic: The \"::\" must be followed by the name! line: 1"},
        {".1a {", 10, "StyleSheetSyntactic: item name: \"1a\" starts with a number! line: 0"},
        {"A { a b: 1; }", 10, "StyleSheetSyntactic: syntax error \"b\"! line: 0"},
        {"A:1x {", 11, "StyleSheetSyntactic: state name: \"1x\" starts with a number! line: 0"},
        {"A::2x {", 11, "StyleSheetSyntactic: subcontrol name: \"2x\" starts with a number! line: 0"},
        {"A {\n\n a: 1 > 2; }", 11, "StyleSheetSyntactic: syntax error \">\"! line: 2"},
        {"A { a: b * c; }", 11, "StyleSheetSyntactic: syntax error \"*\"! line: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SStyleSheet sheet;
        // An earlier rule is loaded first, so the test shows that a refused parse clears the old
        // rules rather than keeping them.
        ASSERT_TRUE(sheet.deserialize(U8String("Old { a: 1; }"), nullptr));
        SException error;
        EXPECT_FALSE(sheet.deserialize(U8String(c.text), &error));
        EXPECT_EQ(error.code(), c.code);
        EXPECT_STREQ(error.message(), c.message);
        EXPECT_TRUE(sheet.getObjects().empty());
        // Without an exception record the message goes to the log.
        const std::string log = CapturedLog([&] { sheet.deserialize(U8String(c.text), nullptr); });
        EXPECT_THAT(log, HasSubstr(c.message));
    }
}

TEST(StyleSheetSyntax, AcceptedSheetsWithoutRules) {
    // None of these builds a rule: blanks, comments, a "{" swallowed by an unclosed comment, and
    // words with no braces; each prints as an empty string.
    for (const char* text : {"", "   ", "/* only */ // comments\n", "A /* never closed { x", "loose words ;"}) {
        SCOPED_TRACE(text);
        const SStyleSheet sheet = Parse(text);
        EXPECT_TRUE(sheet.getObjects().empty());
        EXPECT_STREQ(sheet.serialize().data(), "");
    }
    // A missing final "}" and words after the last rule are accepted.
    EXPECT_EQ(Parse("A { a: 1; b: 2;").getObjects().size(), 1);
    EXPECT_EQ(Parse("A { a: 1; } trailing words").getObjects().size(), 1);
    // Words inside braces that form no property are passed over.
    EXPECT_EQ(Parse("A { a: 1; stray }").getObjects()[0].properties.size(), 1);
}

TEST(StyleSheetSyntax, SelectorsBecomeItemsSubcontrolsAndStates) {
    const SStyleSheet sheet = Parse("A > .b::sub:hover, #c {}\n"
                                    "* B {}\n"
                                    "A > B C {}\n"
                                    "A#b A.b {}\n"
                                    ", A {}\n"
                                    "A::x::y:z {}\n");
    const auto& rules = sheet.getObjects();
    ASSERT_EQ(rules.size(), 6);
    // Each rule's index equals its position in the document, counted from 0.
    for (int i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[static_cast<unsigned>(i)].index, i);
    }
    // In "A > .b", the item before ">" has child 1. The kinds read 0 for a bare name, 1 for a "."
    // name and 2 for a "#" name, with the "." or "#" not kept in the name.
    const SStyleSheet::Selector& first = rules[0].selectors[0];
    ASSERT_EQ(first.items.size(), 2);
    EXPECT_STREQ(first.items[0].name.data(), "A");
    EXPECT_EQ(first.items[0].kind, 0);
    EXPECT_EQ(first.items[0].child, 1);
    EXPECT_STREQ(first.items[1].name.data(), "b");
    EXPECT_EQ(first.items[1].kind, 1);
    EXPECT_EQ(first.items[1].child, 0);
    ASSERT_EQ(first.subcontrols.size(), 1);
    EXPECT_STREQ(first.subcontrols[0].data(), "sub");
    EXPECT_STREQ(first.state.data(), "hover");
    EXPECT_EQ(rules[0].selectors[1].items[0].kind, 2);

    // A blank after "*" sets child on the star item, just as ">" does; the printer then writes "*
    // > B".
    const auto& star = rules[1].selectors[0].items;
    ASSERT_EQ(star.size(), 2);
    EXPECT_STREQ(star[0].name.data(), "*");
    EXPECT_EQ(star[0].child, 1);

    // Only A, before ">", has child 1; the blank between B and C leaves B's child at 0.
    const auto& chain = rules[2].selectors[0].items;
    ASSERT_EQ(chain.size(), 3);
    EXPECT_EQ(chain[0].child, 1);
    EXPECT_EQ(chain[1].child, 0);

    // A type followed by "#id" gives two items; a dot inside a word stays in the type's name.
    const auto& glued = rules[3].selectors[0].items;
    ASSERT_EQ(glued.size(), 3);
    EXPECT_EQ(glued[1].kind, 2);
    EXPECT_STREQ(glued[2].name.data(), "A.b");

    // A leading comma gives an empty first selector ahead of "A".
    ASSERT_EQ(rules[4].selectors.size(), 2);
    EXPECT_TRUE(rules[4].selectors[0].items.empty());

    // Each "::" adds a subcontrol in order ("x", then "y"), and the single ":" name becomes the
    // state.
    const SStyleSheet::Selector& parts = rules[5].selectors[0];
    ASSERT_EQ(parts.subcontrols.size(), 2);
    EXPECT_STREQ(parts.subcontrols[1].data(), "y");
    EXPECT_STREQ(parts.state.data(), "z");
}

TEST(StyleSheetSyntax, PropertyValuesGroupsAndJoins) {
    struct Case {
        const char* property;
        const char* values;
    };
    // A comma starts a new group and a blank separates values within a group; two commas in a row
    // give an empty group, so "1,,2" shows as "1||2".
    const Case cases[] = {
        {"margin: 1 2, 3;", "1 2|3"},
        {"color: #ffffff;", "#ffffff"},
        {"color: @Window.Background;", "@Window.Background"},
        // "#" and "." glue to the value before them; a blank after them ends the join.
        {"a: 1 #fff;", "1#fff"},
        {"a: 1, #fff;", "1|#fff"},
        {"a: .5 x;", ".5 x"},
        {"a: # x;", "# x"},
        {"a: \"two words\";", "two words"},
        {"a: rgba(255, 0, 0, 0.5);", "rgba(255,0,0,0.5)"},
        {"transition: opacity 0.3, background-color 0.2 0 EaseInQuad;",
         "opacity 0.3|background-color 0.2 0 EaseInQuad"},
        {"a:1;", "1"},
        {"a: 1,,2;", "1||2"},
        // A join needs a plain value before it: after a comma, or after a call, it starts its own value.
        {"a: #,x;", "#|x"},
        {"a: f()#x;", "f() #x"},
        {"a: f() #x;", "f() #x"},
        {"a: f(y)#x;", "f(y) #x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // Each property is wrapped in a one-rule sheet, so FirstProperty reads it.
        const std::string text = std::string("A { ") + c.property + " }";
        const SStyleSheet sheet = Parse(text.c_str());
        ASSERT_EQ(sheet.getObjects().size(), 1);
        EXPECT_EQ(Values(FirstProperty(sheet)), c.values);
    }
    // The important flag belongs only to the property that carries "!important"; the next property
    // is unaffected.
    const SStyleSheet important = Parse("A { a: 1 !important; b: 2; }");
    EXPECT_TRUE(important.getObjects()[0].properties[0].important);
    EXPECT_FALSE(important.getObjects()[0].properties[1].important);

    // A word after a "." token is a further name, with its own group.
    const SStyleSheet dotted = Parse("A { a .b: 1; }");
    const SStyleSheet::Property& names = FirstProperty(dotted);
    ASSERT_EQ(names.names.size(), 2);
    EXPECT_STREQ(names.names[1].data(), "b");
    // The first name's group stays empty and 1 falls into b's group, so the groups print as "|1".
    EXPECT_EQ(Values(names), "|1");
}

TEST(StyleSheetPrint, PrintsRulesInItsLayout) {
    // Printed layout: selectors are joined by ", ", a child item by " > ", properties go one per
    // line after a tab, a blank comes before "!important", and each rule ends with "}\n".
    EXPECT_EQ(Print("A>.b::sub:hover,#c{margin:1 2,3;color:rgba(1,2,3,0.5)!important;}"),
              "A > .b::sub:hover, #c {\n"
              "\tmargin: 1 2, 3;\n"
              "\tcolor: rgba(1,2,3,0.5) !important;\n"
              "}\n");
    EXPECT_EQ(Print("* B {}"), "* > B {\n}\n");
    EXPECT_EQ(Print("A { a: \"two words\"; }"), "A {\n\ta: two words;\n}\n");
    // Two names are joined by "." before the ":"; the empty first group prints as nothing followed
    // by ", ".
    EXPECT_EQ(Print("A { a .b: 1; }"), "A {\n\ta.b:, 1;\n}\n");
}

TEST(StyleSheetPrint, PrintedTextReadsBackToTheSameRules) {
    const char* const sheets[] = {
        "A > .b::sub:hover, #c { margin: 1 2, 3; color: rgba(1,2,3,0.5) !important; }",
        "SWindow * SButton:press { background-color: @Window.Background; border: 1 #fff; }",
        ", A B > C::x::y:z { transform: translate(0,-5) scale(0.9); transition: opacity 0.3, width 0.5 0 EaseInQuad; }",
        // Empty call arguments: the printer keeps a blank between commas that would otherwise meet.
        "A { a: f(a, ,b) g(, ,x) h(a,) k(,) m() n(, ,); }",
        "A { a: 1,,2; b: # x; c: 1#fff; }",
    };
    for (const char* text : sheets) {
        SCOPED_TRACE(text);
        // The first print normalises the source; the exact check is that parsing the printed text
        // and printing it again gives the same text.
        const std::string printed = Print(text);
        SStyleSheet again;
        SException error;
        ASSERT_TRUE(again.deserialize(U8String(printed.c_str()), &error))
            << printed << (error.message() ? error.message() : "");
        EXPECT_EQ(std::string(again.serialize().data()), printed);
    }
    const SStyleSheet empties = Parse("A { a: f(a, ,b) g(, ,x) h(a,) k(,) n(, ,); }");
    // The stored arguments follow the tokenizer rules (the leading empties of g and n are dropped,
    // and k loses its only one), yet the printed text brings back the source forms, which keeps
    // the round trip stable.
    EXPECT_EQ(Values(FirstProperty(empties)), "f(a,,b) g(,x) h(a,) k() n(,)");
    EXPECT_THAT(std::string(empties.serialize().data()), HasSubstr("f(a, ,b) g(, ,x) h(a,) k(,) n(, ,)"));
}

TEST(StyleSheetPrint, CopiesAreDeepAndAFailedParseEmptiesTheSheet) {
    SStyleSheet sheet = Parse("A { a: f(1,2); }");
    // The copy and the assigned sheet are taken before the failed parse, which empties the source;
    // they still hold the call value afterwards, so no rule data is shared with it.
    SStyleSheet copy(sheet);
    SStyleSheet assigned;
    assigned = sheet;
    // CapturedLog here only keeps the failure message out of the test output.
    CapturedLog([&] { EXPECT_FALSE(sheet.deserialize(U8String("A { a: 1 }"), nullptr)); });
    EXPECT_TRUE(sheet.getObjects().empty());
    EXPECT_EQ(Values(FirstProperty(copy)), "f(1,2)");
    EXPECT_EQ(copy.serialize(), assigned.serialize());
}
