/*
 * Tests the SJson tree and its JSON dialect. Nodes are built with `SJsonObject`, `SJsonArray` or
 * `SJsonValue::Create`, each taking a key name; they are linked with `add` or the array's
 * `operator[]`, and the whole tree is freed through `destroyTree`, which the `Tree` deleter calls.
 * Text is read either by `SJson::CreateFromString`, which returns a root named "root", or by
 * `SJsonParser::Parse` into a root the caller supplies. Failures go into an SException as a
 * numeric code and a message that gives a line counted from 0. `stringify` writes every scalar as
 * quoted text, writes an empty value as null, and has pretty and compact layouts.
 */
#include "orvcore/error/SException.h"
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonArray.h"
#include "orvcore/json/SJsonObject.h"
#include "orvcore/json/SJsonParser.h"
#include "orvcore/json/SJsonSyntactic.h"
#include "orvcore/json/SJsonValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Orv;

namespace {

struct TreeDeleter {
    // The tree is released through destroyTree rather than delete, so a test's root and all its
    // descendants go together.
    void operator()(SJson* node) const { node->destroyTree(); }
};
using Tree = std::unique_ptr<SJson, TreeDeleter>;

Tree parse(const std::string& text, SException* error) {
    // A root comes back even when parsing fails, so tests can inspect what was built before the
    // failure.
    return Tree(SJson::CreateFromString(U8String(text.c_str()), error));
}

std::string text(const U8String& s) {
    return std::string(s.data());
}

std::string valueAt(const SJson* node, const char* key) {
    // Containers and missing keys both fail the cast (a dynamic_cast of a null pointer gives
    // null), so either one reads as "<missing>".
    const auto* value = dynamic_cast<const SJsonValue*>(node->getKey(key));
    return value != nullptr ? text(value->getString()) : std::string("<missing>");
}

// root {a: "1", b: {c: []}}
Tree sampleTree() {
    Tree root(SJsonObject::Create(U8String("root")));
    SJson* b = SJsonObject::Create(U8String("b"));
    b->add(SJsonArray::Create(U8String("c")));
    // The setters return the node, so a value can be created, set and added in one expression.
    root->add(SJsonValue::Create(U8String("a"))->setNumber(1));
    root->add(b);
    return root;
}

} // namespace

TEST(JsonStringify, PrettyAndCompactLayout) {
    const Tree root = sampleTree();
    // Pretty layout indents four spaces per level, puts an opening bracket on its own line after
    // "key": , and leaves a blank line inside an empty container.
    EXPECT_EQ(text(root->stringify(true, false, 0)), "{\n"
                                                     "    \"a\": \"1\",\n"
                                                     "    \"b\": \n"
                                                     "    {\n"
                                                     "        \"c\": \n"
                                                     "        [\n"
                                                     "\n"
                                                     "        ]\n"
                                                     "    }\n"
                                                     "}");
    // Compact layout keeps the space after each colon but puts no space after commas.
    EXPECT_EQ(text(root->stringify(false, false, 0)), "{\"a\": \"1\",\"b\": {\"c\": []}}");
}

TEST(JsonStringify, ArrayElementsAreIndentedWithoutKeys) {
    Tree root(SJsonObject::Create(U8String("root")));
    SJson* list = SJsonArray::Create(U8String("list"));
    (*list)[SJsonValue::Create(U8String("ignored"))->setString(U8String("x"))][SJsonObject::Create(U8String("o"))];
    root->add(list);
    EXPECT_EQ(text(root->stringify(true, false, 0)), "{\n"
                                                     "    \"list\": \n"
                                                     "    [\n"
                                                     "        \"x\",\n"
                                                     "        {\n"
                                                     "\n"
                                                     "        }\n"
                                                     "    ]\n"
                                                     "}");
}

TEST(JsonStringify, ScalarsAreQuotedTextAndOnlyFourEscapesExist) {
    Tree root(SJsonObject::Create(U8String("root")));
    root->add(SJsonValue::Create(U8String("n"))->setNumber(42));
    root->add(SJsonValue::Create(U8String("b"))->setBool(true));
    root->add(SJsonValue::Create(U8String("e"))->setString(U8String("")));
    root->add(SJsonValue::Create(U8String("null")));
    root->add(SJsonValue::Create(U8String("s"))->setString(U8String("a\"b\\c\nd\te\x01/é")));
    // The number 42 and true come out as quoted text, and the empty string as null. Only the
    // quote, backslash, newline and tab are escaped, so the 0x01 byte, '/' and the non-ASCII bytes
    // are written as they are.
    EXPECT_EQ(text(root->stringify(false, false, 0)),
              "{\"n\": \"42\",\"b\": \"true\",\"e\": null,\"null\": null,\"s\": \"a\\\"b\\\\c\\nd\\te\x01/é\"}");

    SException error;
    const Tree back = parse(text(root->stringify(true, false, 0)), &error);
    ASSERT_TRUE(error.success()) << error.message();
    // A quoted "42" still reads back through getNumber, and null reads back as an empty string.
    EXPECT_EQ(static_cast<SJsonValue*>(back->getKey("n"))->getNumber(), 42);
    EXPECT_TRUE(static_cast<SJsonValue*>(back->getKey("b"))->getBool());
    EXPECT_EQ(valueAt(back.get(), "e"), "");
    EXPECT_EQ(valueAt(back.get(), "s"), "a\"b\\c\nd\te\x01/é");
}

TEST(JsonStringify, KeysAreEscapedSoTheyReadBack) {
    SException error;
    // The parser unescapes the key, stringify escapes it again, and the unquoted number 1 is
    // written back quoted.
    const Tree root = parse("{\"a\\\"b\\\\c\": 1}", &error);
    ASSERT_TRUE(error.success());
    ASSERT_EQ(root->getChildren().size(), 1);
    EXPECT_EQ(text(root->getChildren()[0]->getKeyName()), "a\"b\\c");
    const std::string written = text(root->stringify(false, false, 0));
    EXPECT_EQ(written, "{\"a\\\"b\\\\c\": \"1\"}");
    const Tree back = parse(written, &error);
    ASSERT_TRUE(error.success());
    EXPECT_EQ(valueAt(back.get(), "a\"b\\c"), "1");
}

TEST(JsonValue, NumberTextForms) {
    const std::unique_ptr<SJsonValue> value(SJsonValue::Create(U8String("v")));
    EXPECT_EQ(text(value->setDouble(0.1)->getString()), "0.1");
    // Doubles get six significant digits in the shorter of fixed or exponent form, so 7654321
    // becomes "7.65432e+06".
    EXPECT_EQ(text(value->setDouble(7654321.0)->getString()), "7.65432e+06");
    EXPECT_EQ(text(value->setFloat(2.5f)->getString()), "2.5");
    // The largest 64-bit unsigned value keeps every digit, both as text and through getUNumber.
    EXPECT_EQ(text(value->setUNumber(18446744073709551615ull)->getString()), "18446744073709551615");
    EXPECT_EQ(value->getUNumber(), 18446744073709551615ull);
    EXPECT_EQ(value->setNumber(-9)->getNumber(), -9);
    // getBool is true only for the exact lowercase text "true".
    EXPECT_FALSE(value->setString(U8String("True"))->getBool());
    EXPECT_TRUE(value->setString(U8String("true"))->getBool());
    EXPECT_EQ(value->getType(), SJsonValue::Quoted);
}

TEST(JsonParse, BuildsTheTreeInTheDialect) {
    SException error;
    const Tree root = parse("{\n"
                            "  \"x\": [1, null, 2],\n"
                            "  \"d\": 007.50,\n"
                            "  \"big\": 7654321.0,\n"
                            "  \"t\": true, \"f\": false,\n"
                            "  \"esc\": \"a\\/b\\u00e9\",\n"
                            "  \"dup\": \"first\", \"dup\": \"second\",\n"
                            "  \"o\": {\"inner\": \"v\"}\n"
                            "}",
                            &error);
    ASSERT_TRUE(error.success()) << error.message();
    EXPECT_EQ(text(root->getKeyName()), "root");
    const SJson* x = root->getKey("x");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->isArray());
    ASSERT_EQ(x->getChildren().size(), 3);
    // A null array element becomes a value node whose text is empty.
    EXPECT_EQ(text(static_cast<SJsonValue*>(x->getChildren()[1])->getString()), "");
    EXPECT_EQ(x->getChildren()[2]->getParent(), x);
    EXPECT_EQ(valueAt(root.get(), "d"), "7.5");
    EXPECT_EQ(valueAt(root.get(), "big"), "7.65432e+06");
    EXPECT_EQ(valueAt(root.get(), "t"), "true");
    EXPECT_EQ(valueAt(root.get(), "f"), "false");
    EXPECT_EQ(valueAt(root.get(), "esc"), "ab00e9");
    // getKey returns the first node with a repeated name, and both "dup" nodes are kept, so the
    // root has 9 children.
    EXPECT_EQ(valueAt(root.get(), "dup"), "first");
    EXPECT_EQ(root->getChildren().size(), 9);
    EXPECT_EQ(valueAt(root->getKey("o"), "inner"), "v");
    EXPECT_EQ(text(root->stringify(false, false, 0)),
              "{\"x\": [\"1\",null,\"2\"],\"d\": \"7.5\",\"big\": \"7.65432e+06\",\"t\": \"true\",\"f\": "
              "\"false\",\"esc\": \"ab00e9\",\"dup\": \"first\",\"dup\": \"second\",\"o\": {\"inner\": \"v\"}}");
}

TEST(JsonParse, WriteThenReadGivesTheSameText) {
    SException error;
    // Writing, reading and writing again must give the same text in both layouts, including empty
    // containers and an escaped newline.
    const Tree root = parse("{\"a\":[{\"b\":[[],{}]},\"s p\"],\"c\":{\"d\":{\"e\":\"\\n\"}}}", &error);
    ASSERT_TRUE(error.success());
    for (const bool pretty : {false, true}) {
        const std::string written = text(root->stringify(pretty, false, 0));
        const Tree back = parse(written, &error);
        ASSERT_TRUE(error.success()) << written;
        EXPECT_EQ(text(back->stringify(pretty, false, 0)), written);
    }
}

TEST(JsonParse, TolerantInputsSucceed) {
    struct Case {
        const char* text;
        int children;
    };
    // Empty input, a trailing comma and containers left open all succeed. A member with no value
    // builds no node, and scalars without a key are dropped from an object root.
    const Case cases[] = {
        {"", 0},         {" \t\r\n ", 0}, {"{\"a\":1,}", 1}, {"{\"a\":\"x\"", 1}, // containers left open
        {"{\"a\":}", 0}, // a member without value builds nothing
        {"[1,2]", 0},    // an object root ignores scalars without key
    };
    for (const Case& c : cases) {
        SException error;
        const Tree root = parse(c.text, &error);
        EXPECT_TRUE(error.success()) << c.text << ": " << (error.message() ? error.message() : "");
        EXPECT_EQ(root->getChildren().size(), c.children) << c.text;
    }

    SException error;
    // An empty slot between two commas adds no element, so the array keeps 2.
    const Tree commas = parse("{\"x\":[1,,2]}", &error);
    EXPECT_TRUE(error.success());
    EXPECT_EQ(commas->getKey("x")->getChildren().size(), 2);
}

TEST(JsonParse, FailuresGiveTheirCodeAndMessage) {
    struct Case {
        const char* text;
        unsigned short code;
        const char* message;
    };
    // The codes: 1 for tokenizer errors, 2 for an extra closing bracket, 3, 4 and 6 for a missing
    // comma between array values, object members and array objects, 5 and 9 for an incomplete
    // key-value pair, 7 for a missing key and 8 for a missing colon. A top-level number fails
    // because its end is never found, and exponents are unknown tokens.
    const Case cases[] = {
        {"\"abc", 1, "JsonTokenizer: unpaired \". line: 0"},
        {"{\n\"a\": \"x\n\n", 1, "JsonTokenizer: unpaired \". line: 1"},
        {"12", 1, "JsonTokenizer: Number ending not found. line: 0"},
        {"{\"a\":\n\n12", 1, "JsonTokenizer: Number ending not found. line: 2"},
        {"\xEF\xBB\xBF{}", 1, "JsonTokenizer: unknow token \"\xEF\xBB\xBF\". line: 0 "},
        {"{\"x\":[1e5]}", 1, "JsonTokenizer: unknow token \"e\". line: 0 "},
        {"{\"a\": tru}", 1, "JsonTokenizer: unknow token \"tru}\". line: 0 "},
        {"{\"a\": nul", 1, "JsonTokenizer: unknow token \"nul\". line: 0 "},
        {"{\"a\": 'x'}", 1, "JsonTokenizer: unknow token \"'\". line: 0 "},
        {"\"a\"", 1, "JsonSyntactic: unknow start token. line: 0"},
        {"{}}", 2, "JsonSyntactic: \"}\" or \"]\" overflow. line: 0"},
        {"{}\n{}", 2, "JsonSyntactic: \"}\" or \"]\" overflow. line: 1"},
        {"{\"x\":[\"a\" \"b\"]}", 3, "JsonSyntactic[V]: Missing \",\". line: 0"},
        {"{\"a\":1\n\"b\":2}", 4, "JsonSyntactic[OV]: Missing \",\". line: 1"},
        {"{\"a\" {}}", 5, "JsonSyntactic: incomplete , it should be \"key\":\"value\". line: 0"},
        {"{\"a\"", 5, "JsonSyntactic: incomplete , it should be \"key\":\"value\". line: 0"},
        {"{\"a\":", 5, "JsonSyntactic: incomplete , it should be \"key\":\"value\". line: 0"},
        {"{\"x\":[{} {}]}", 6, "JsonSyntactic[O]: Missing \",\". line: 0"},
        {"{:{}}", 7, "JsonSyntactic: Not declared key name. line: 0"},
        {"{\"a\":1, {}}", 8, "JsonSyntactic: not found\":\" line: 0"},
        {"{\"a\":,\"b\":1}", 9, "JsonSyntactic: incomplete , it should be \"key\":\"value\". line: 0"},
    };
    for (const Case& c : cases) {
        SException error;
        const Tree root = parse(c.text, &error);
        EXPECT_EQ(error.code(), c.code) << c.text;
        ASSERT_NE(error.message(), nullptr) << c.text;
        EXPECT_STREQ(error.message(), c.message) << c.text;

        SJson* node = SJsonObject::Create(U8String("r"));
        SException again;
        // The same text fails through SJsonParser::Parse too; the caller still owns the root it
        // passed and destroys it.
        EXPECT_FALSE(SJsonParser::Parse(&node, U8String(c.text), &again)) << c.text;
        node->destroyTree();
    }
}

TEST(JsonParse, NodesBuiltBeforeAFailureStay) {
    SException error;
    const Tree root = parse("{\"a\":1,\"b\":[2] \"c\":3}", &error);
    // The missing comma after the array gives code 4, and nodes parsed up to that point stay in
    // the tree.
    EXPECT_EQ(error.code(), 4);
    EXPECT_EQ(valueAt(root.get(), "a"), "1");
    ASSERT_NE(root->getKey("b"), nullptr);
    EXPECT_EQ(root->getKey("c"), nullptr);
}

TEST(JsonParse, CallerRootKeepsItsClass) {
    SJson* array = SJsonArray::Create(U8String("list"));
    EXPECT_TRUE(SJsonParser::Parse(&array, U8String("[1, {\"k\":2}, [3]]"), nullptr));
    // A root the caller supplies keeps its class, so the array root writes brackets, but the
    // parser renames it "root".
    EXPECT_EQ(text(array->getKeyName()), "root");
    ASSERT_EQ(array->getChildren().size(), 3);
    EXPECT_EQ(text(array->stringify(false, false, 0)), "[\"1\",{\"k\": \"2\"},[\"3\"]]");
    array->destroyTree();
}

TEST(JsonParse, NestingIsBoundedWithAClearError) {
    const int limit = SJsonSyntactic::MaxDepth;
    // At the limit: fine, and written back in full.
    std::string atLimit(static_cast<size_t>(limit), '[');
    atLimit[0] = '{';
    atLimit.insert(1, "\"k\":");
    // The text opens an object, adds the key, then limit-1 arrays and their closers, for limit
    // levels in all.
    atLimit += std::string(static_cast<size_t>(limit - 1), ']') + "}";
    SJson* array = SJsonArray::Create(U8String("r"));
    // The substring removes the five characters of the object opener and key and the final brace,
    // so limit-1 nested arrays are parsed into an array root, again limit levels.
    EXPECT_TRUE(SJsonParser::Parse(&array, U8String(atLimit.substr(5, atLimit.size() - 6).c_str()), nullptr));
    array->destroyTree();
    SException error;
    const Tree ok = parse(atLimit, &error);
    ASSERT_TRUE(error.success()) << error.message();
    // At the limit, the tree writes back in full; only the space after the colon differs from the
    // input.
    EXPECT_EQ(text(ok->stringify(false, false, 0)), std::string("{\"k\": ") + atLimit.substr(5));

    // A hostile text far deeper than any document: refused without recursion.
    const std::string deep = "{\"k\":" + std::string(200000, '[');
    // 200000 opening brackets stop with code 10 instead of using one stack frame per level.
    const Tree root = parse(deep, &error);
    EXPECT_EQ(error.code(), 10);
    EXPECT_STREQ(error.message(), "JsonSyntactic: nesting deeper than 512 levels. line: 0");
}

TEST(JsonTree, DeepTreesBuiltInCodeAreWrittenAndDestroyedWithoutRecursion) {
    Tree root(SJsonObject::Create(U8String("root")));
    SJson* node = root.get();
    // 100000 nested arrays are far deeper than the parse limit, which applies only to text;
    // stringify and destroyTree must still get through them.
    for (int i = 0; i < 100000; ++i) {
        SJson* child = SJsonArray::Create(U8String("a"));
        node->add(child);
        node = child;
    }
    const std::string written = text(root->stringify(false, false, 0));
    // The expected size counts the root braces, the one written key (array elements write none)
    // and two brackets per nested array.
    EXPECT_EQ(written.size(), 2 + 6 + 2 * 99999 + 1u);
}

TEST(JsonTree, GetKeyAndLinks) {
    const Tree root = sampleTree();
    EXPECT_EQ(root->getKey("missing"), nullptr);
    // A null key is looked up safely and returns null.
    EXPECT_EQ(root->getKey(nullptr), nullptr);
    SJson* b = root->getKey("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getParent(), root.get());
    EXPECT_TRUE(b->getKey("c")->isArray());
    EXPECT_FALSE(b->isArray());
    const Tree fresh(SJsonValue::Create(U8String("x")));
    EXPECT_EQ(text(fresh->getKeyName()), "x");

    // A copy shares the children.
    SJsonObject copy(*static_cast<SJsonObject*>(b));
    // The copy constructor copies the child pointers, so the copy and the original point at the
    // same "c" node.
    EXPECT_EQ(copy.getKey("c"), b->getKey("c"));
}

TEST(JsonParse, CreateFromStringOfNothingIsAnEmptyRoot) {
    // The error pointer may be null when the caller does not want the error.
    const Tree root = parse("", nullptr);
    EXPECT_EQ(text(root->getKeyName()), "root");
    EXPECT_FALSE(root->isArray());
    // An empty input still gives an object root, which writes as "{}".
    EXPECT_EQ(text(root->stringify(false, false, 0)), "{}");
}
