/*
 * Checks the JSON serializer of reflected objects. serialize builds a tree, stringify turns it
 * into text, and unserialize reads it back. The SerHolder fixture covers every plain field type,
 * nested value objects, owned and borrowed pointers, arrays and pointers to text. Trees are held
 * in a unique_ptr whose deleter calls destroyTree, and parse turns text back into a tree,
 * reporting any parse error as a test failure. When a Python interpreter runs, its json.tool
 * confirms that the written text is standard JSON; otherwise that check is skipped. Reflection is
 * initialised once for the suite, before any test touches a class record.
 */
#include "orvcore/error/SException.h"
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonArray.h"
#include "orvcore/json/SJsonObject.h"
#include "orvcore/json/SJsonValue.h"
#include "orvcore/math/SColor.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvcore/string/U8String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace SerTest {

using namespace Orv;

enum class ESerStyle : int8_t { Classic = 1, Modern = 2, Retro = 3 };

// The defaults m_value 5 and the tint are what tests expect where the text leaves a leaf's fields
// out or gives null.
class SerLeaf : public SDynamicObject {
    ORV_REFLECT_BODY(SerLeaf);

public:
    int32_t m_value = 5;
    SColor m_tint{10, 20, 30, 40};
};

// Derives from SerLeaf, so the class key "SerSpecialLeaf" fits a SerLeaf pointer field. m_weight
// is written only when the object really is this subclass.
class SerSpecialLeaf : public SerLeaf {
    ORV_REFLECT_BODY(SerSpecialLeaf);

public:
    double m_weight = 1.5;
};

// Has an m_value like SerLeaf but a different base, so a class key naming it must not be honoured
// for a SerLeaf field.
class SerOther : public SDynamicObject {
    ORV_REFLECT_BODY(SerOther);

public:
    int32_t m_value = 99;
};

class SerBase : public SDynamicObject {
    ORV_REFLECT_BODY(SerBase);

public:
    int32_t b1 = 7;
};

// A class that owns objects through pointers (flag 2), holds others by value, and has every plain type.
class SerHolder : public SerBase {
    ORV_REFLECT_BODY(SerHolder);

public:
    SerHolder() = default;
    // Copying is deleted because the destructor destroys m_owned and m_items; a copy would destroy
    // the same objects twice.
    SerHolder(const SerHolder&) = delete;
    SerHolder& operator=(const SerHolder&) = delete;
    ~SerHolder() override {
        if (m_owned != nullptr) {
            m_owned->destroy();
        }
        for (SerLeaf* item : m_items) {
            if (item != nullptr) {
                item->destroy();
            }
        }
    }

    bool m_flag = false;
    float m_gain = 0.5f;
    double m_ratio = 0.25;
    int16_t m_short = -2;
    uint16_t m_port = 80;
    int32_t m_count = 3;
    uint32_t m_mask = 0xF0;
    int64_t m_big = -3;
    uint64_t m_huge = 1;
    char m_letter = 'A';
    uint8_t m_byte = 200;
    char16_t m_unit = u'\u00e9';
    ESerStyle m_style = ESerStyle::Classic;
    SColor m_color{1, 2, 3, 4};
    U8String m_name{"holder"};
    SerLeaf m_inline;
    SerLeaf* m_owned = nullptr;
    SerLeaf* m_borrowed = nullptr;
    SArray<SerLeaf*> m_items;
    SArray<int32_t> m_numbers;
    SArray<ESerStyle> m_styles;
    SArray<SColor> m_colors;
    char* m_text = s_plain;
    char16_t* m_wide = s_wide;

    static char s_plain[];
    static char16_t s_wide[];
};

char SerHolder::s_plain[] = "plain";
char16_t SerHolder::s_wide[] = u"wide \u00e9\u4e2d";

// Objects that point at each other without owning: a cycle for the writer.
class SerNode : public SDynamicObject {
    ORV_REFLECT_BODY(SerNode);

public:
    int32_t m_id = 0;
    SerNode* m_next = nullptr;
};

ORV_REFLECT_ENUM(ESerStyle, {ESerStyle::Classic, "Classic", "classic"}, {ESerStyle::Modern, "Modern"},
                 {ESerStyle::Retro, "Retro"});

ORV_REFLECT_CLASS(SerLeaf, SDynamicObject);
ORV_REFLECT_FIELDS(SerLeaf) {
    ORV_FIELD(m_value);
    ORV_FIELD(m_tint);
}

ORV_REFLECT_CLASS(SerSpecialLeaf, SerLeaf);
ORV_REFLECT_FIELDS(SerSpecialLeaf) {
    ORV_FIELD(m_weight);
}

ORV_REFLECT_CLASS(SerOther, SDynamicObject);
ORV_REFLECT_FIELDS(SerOther) {
    ORV_FIELD(m_value);
}

ORV_REFLECT_CLASS(SerBase, SDynamicObject);
ORV_REFLECT_FIELDS(SerBase) {
    ORV_FIELD(b1);
}

ORV_REFLECT_CLASS(SerHolder, SerBase);
ORV_REFLECT_FIELDS(SerHolder) {
    ORV_FIELD(m_flag);
    ORV_FIELD(m_gain);
    ORV_FIELD(m_ratio);
    ORV_FIELD(m_short);
    ORV_FIELD(m_port);
    ORV_FIELD(m_count, 0, nullptr, "count,amount");
    ORV_FIELD(m_mask);
    ORV_FIELD(m_big);
    ORV_FIELD(m_huge);
    ORV_FIELD(m_letter);
    ORV_FIELD(m_byte);
    ORV_FIELD(m_unit);
    ORV_FIELD(m_style);
    ORV_FIELD(m_color);
    ORV_FIELD(m_name);
    ORV_FIELD(m_inline);
    ORV_FIELD(m_owned, SField::OwnedObject);
    ORV_FIELD(m_borrowed);
    ORV_FIELD(m_items, SField::OwnedObject);
    ORV_FIELD(m_numbers);
    ORV_FIELD(m_styles);
    ORV_FIELD(m_colors);
    ORV_FIELD(m_text);
    ORV_FIELD(m_wide);
}

ORV_REFLECT_CLASS(SerNode, SDynamicObject);
ORV_REFLECT_FIELDS(SerNode) {
    ORV_FIELD(m_id);
    ORV_FIELD(m_next);
}

namespace {

struct TreeDeleter {
    void operator()(SJson* node) const { node->destroyTree(); }
};
using Tree = std::unique_ptr<SJson, TreeDeleter>;

// Goes through data() as a C string, so the result ends at the first zero byte.
std::string text(const U8String& s) {
    return std::string(s.data());
}

std::string compact(SDynamicObject& object, bool onlyModified) {
    const Tree tree(object.serialize(onlyModified));
    return text(tree->stringify(false, false, 0));
}

// A parse error fails the calling test with the message and the input text, but the tree is still
// returned to the caller.
Tree parse(const std::string& json) {
    SException error;
    Tree tree(SJson::CreateFromString(U8String(json.c_str()), &error));
    EXPECT_TRUE(error.success()) << (error.message() ? error.message() : "") << "\n" << json;
    return tree;
}

// The parsed tree is destroyed at the end of this statement, so unserialize must not keep pointers
// into it.
void read(SDynamicObject& object, const std::string& json) {
    object.unserialize(parse(json).get());
}

// The system's Python when installed (a version-manager shim on the path is slow to start), else any.
const std::string& pythonCommand() {
    // The lambda runs only once per process. It probes the fixed path first, then whatever python3
    // is on the search path, and yields an empty string when neither starts.
    static const std::string command = [] {
        if (std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") == 0) {
            return std::string("/usr/bin/python3");
        }
        if (std::system("python3 -c '' >/dev/null 2>&1") == 0) {
            return std::string("python3");
        }
        return std::string();
    }();
    return command;
}

// A standard JSON reader accepts the text, where one is installed.
void expectStandardJson(const std::string& json) {
    // With no interpreter, the standard-JSON check is skipped silently instead of failing.
    if (pythonCommand().empty()) {
        return;
    }
    const std::string path = testing::TempDir() + "serialize_test.json";
    {
        // Binary mode writes the bytes unchanged, and the inner block closes the file before
        // Python reads it.
        std::ofstream out(path, std::ios::binary);
        out << json;
    }
    // json.tool exits non-zero on text it cannot parse, which fails the EXPECT with the text
    // attached.
    const std::string command = pythonCommand() + " -m json.tool '" + path + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << json;
    std::remove(path.c_str());
}

// U8String members are written as text once U8String is a reflected value class; until then such a member
// is not a field (its registration warns) and the checks below that need it are left out.
bool textMembersAreFields() {
    return SClassFactory::IsClassExist("U8String");
}

class SerializeTest : public testing::Test {
protected:
    // Runs once for the whole suite rather than before every test.
    static void SetUpTestSuite() { SReflectSystem::Init(false); }
};

// Every field away from its default, with nested, owned and array members.
void fill(SerHolder& holder) {
    holder.b1 = -70;
    holder.m_flag = true;
    holder.m_gain = 0.125f;
    holder.m_ratio = 1234.5;
    // Values sit at or near the limits of their types (int16 minimum, uint16 maximum, beyond 32
    // bits, near the 64-bit limits), so any narrowing on the way through text shows up on reading.
    holder.m_short = -32768;
    holder.m_port = 65535;
    holder.m_count = -2147483647;
    holder.m_mask = 4000000000u;
    holder.m_big = -9000000000000000000ll;
    holder.m_huge = 18000000000000000000ull;
    holder.m_letter = 'z';
    holder.m_byte = 7;
    holder.m_unit = u'\u4e2d';
    holder.m_style = ESerStyle::Retro;
    holder.m_color = SColor(250, 128, 0, 255);
    holder.m_name = U8String("name with \"quotes\", \\ and\nline\ttab 中");
    holder.m_inline.m_value = 11;
    auto* special = new SerSpecialLeaf();
    special->m_value = 12;
    special->m_weight = 2.75;
    holder.m_owned = special;
    for (int i = 0; i < 3; ++i) {
        SerLeaf* item = i == 1 ? new SerSpecialLeaf() : new SerLeaf();
        item->m_value = 100 + i;
        item->m_tint = SColor(static_cast<uint8_t>(i), 0, 0, 255);
        holder.m_items.append(item);
    }
    holder.m_numbers = {1, -2, 3};
    holder.m_styles = {ESerStyle::Modern, ESerStyle::Classic};
    holder.m_colors = {SColor(1, 1, 1, 1), SColor(2, 2, 2, 2)};
}

} // namespace

TEST_F(SerializeTest, KeysFollowTheClassThenOwnFieldsThenInheritedOnes) {
    SerHolder holder;
    const Tree tree(holder.serialize(false));
    const auto& children = tree->getChildren();
    ASSERT_GE(children.size(), 3);
    // The class key comes first, then own fields starting with m_flag, with the inherited b1 last;
    // no entry is written under the name "this".
    EXPECT_EQ(text(children[0]->getKeyName()), "class");
    EXPECT_EQ(text(static_cast<SJsonValue*>(children[0])->getString()), "SerHolder");
    EXPECT_EQ(text(children[1]->getKeyName()), "m_flag");
    EXPECT_EQ(text(children[children.size() - 1]->getKeyName()), "b1");
    EXPECT_EQ(tree->getKey("this"), nullptr);
}

TEST_F(SerializeTest, FieldsAreWrittenByTheirTypeRules) {
    SerHolder holder;
    fill(holder);
    const Tree tree(holder.serialize(false));
    // A missing key or a node that is not a plain value yields a placeholder, so a failed
    // comparison shows what went wrong.
    auto value = [&](const char* key) {
        const auto* node = dynamic_cast<const SJsonValue*>(tree->getKey(key));
        return node != nullptr ? text(node->getString()) : std::string("<not a value>");
    };
    EXPECT_EQ(value("m_flag"), "true");
    EXPECT_EQ(value("m_gain"), "0.125");
    EXPECT_EQ(value("m_ratio"), "1234.5");
    EXPECT_EQ(value("m_short"), "-32768");
    EXPECT_EQ(value("m_port"), "65535");
    EXPECT_EQ(value("m_mask"), "4000000000");
    EXPECT_EQ(value("m_big"), "-9000000000000000000");
    EXPECT_EQ(value("m_huge"), "18000000000000000000");
    EXPECT_EQ(value("m_letter"), "122");
    EXPECT_EQ(value("m_byte"), "7");
    EXPECT_EQ(value("m_unit"), "20013");
    EXPECT_EQ(value("m_style"), "Retro");
    EXPECT_EQ(value("m_color"), text(holder.m_color.toString()));
    if (textMembersAreFields()) {
        EXPECT_EQ(value("m_name"), text(holder.m_name));
    }
    EXPECT_EQ(value("m_text"), "plain");
    // The char16_t text is written as UTF-8.
    EXPECT_EQ(value("m_wide"), "wide é中");
    EXPECT_EQ(value("m_borrowed"), ""); // a null pointer is written as null

    const SJson* owned = tree->getKey("m_owned");
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(text(static_cast<SJsonValue*>(owned->getKey("class"))->getString()), "SerSpecialLeaf");
    EXPECT_NE(owned->getKey("m_weight"), nullptr);

    const SJson* items = tree->getKey("m_items");
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(items->isArray());
    ASSERT_EQ(items->getChildren().size(), 3);
    EXPECT_EQ(text(static_cast<SJsonValue*>(items->getChildren()[1]->getKey("class"))->getString()), "SerSpecialLeaf");
    // Array elements are written without key names.
    EXPECT_EQ(text(items->getChildren()[0]->getKeyName()), "");

    const std::string written = compact(holder, false);
    // Array numbers are written as quoted strings. Compact output puts ": " after a key and
    // nothing between elements.
    EXPECT_NE(written.find("\"m_numbers\": [\"1\",\"-2\",\"3\"]"), std::string::npos) << written;
    EXPECT_NE(written.find("\"m_styles\": [\"Modern\",\"Classic\"]"), std::string::npos) << written;
}

TEST_F(SerializeTest, WrittenTextIsStandardJsonAndReadsBackEqual) {
    SerHolder holder;
    fill(holder);
    const Tree tree(holder.serialize(false));
    for (const bool pretty : {true, false}) {
        const std::string written = text(tree->stringify(pretty, false, 0));
        expectStandardJson(written);

        SerHolder back;
        back.m_items.append(new SerLeaf()); // replaced (and released) by the read
        read(back, written);
        EXPECT_EQ(back.b1, -70);
        EXPECT_TRUE(back.m_flag);
        EXPECT_EQ(back.m_gain, 0.125f);
        EXPECT_EQ(back.m_ratio, 1234.5);
        EXPECT_EQ(back.m_short, -32768);
        EXPECT_EQ(back.m_port, 65535);
        EXPECT_EQ(back.m_count, -2147483647);
        EXPECT_EQ(back.m_mask, 4000000000u);
        EXPECT_EQ(back.m_big, -9000000000000000000ll);
        EXPECT_EQ(back.m_huge, 18000000000000000000ull);
        EXPECT_EQ(back.m_letter, 'z');
        EXPECT_EQ(back.m_byte, 7);
        EXPECT_EQ(back.m_unit, u'\u4e2d');
        EXPECT_EQ(back.m_style, ESerStyle::Retro);
        EXPECT_EQ(back.m_color, holder.m_color);
        if (textMembersAreFields()) {
            EXPECT_EQ(back.m_name, holder.m_name);
        }
        EXPECT_EQ(back.m_inline.m_value, 11);
        auto* special = dynamic_cast<SerSpecialLeaf*>(back.m_owned);
        ASSERT_NE(special, nullptr);
        EXPECT_EQ(special->m_value, 12);
        EXPECT_EQ(special->m_weight, 2.75);
        ASSERT_EQ(back.m_items.size(), 3);
        EXPECT_NE(dynamic_cast<SerSpecialLeaf*>(back.m_items[1]), nullptr);
        EXPECT_EQ(dynamic_cast<SerSpecialLeaf*>(back.m_items[0]), nullptr);
        EXPECT_EQ(back.m_items[2]->m_value, 102);
        EXPECT_EQ(back.m_items[2]->m_tint, SColor(2, 0, 0, 255));
        ASSERT_EQ(back.m_numbers.size(), 3);
        EXPECT_EQ(back.m_numbers[1], -2);
        ASSERT_EQ(back.m_styles.size(), 2);
        EXPECT_EQ(back.m_styles[0], ESerStyle::Modern);
        ASSERT_EQ(back.m_colors.size(), 2);
        EXPECT_EQ(back.m_colors[1], SColor(2, 2, 2, 2));
        // The null borrowed pointer stays null, because the reader does not create objects for
        // unowned pointers.
        EXPECT_EQ(back.m_borrowed, nullptr);

        // Nothing was lost or added: the object writes the same text again.
        EXPECT_EQ(compact(back, false), compact(holder, false));
    }
}

TEST_F(SerializeTest, OnlyModifiedWritesJustTheChangedFields) {
    SerHolder holder;
    // An untouched holder writes only its class key in only-modified mode.
    EXPECT_EQ(compact(holder, true), "{\"class\": \"SerHolder\"}");

    holder.m_port = 81;
    holder.m_inline.m_tint = SColor(9, 9, 9, 9);
    holder.b1 = 8;
    // The nested m_inline carries its class key and only its changed m_tint; b1 comes last as an
    // inherited field.
    EXPECT_EQ(compact(holder, true), "{\"class\": \"SerHolder\",\"m_port\": \"81\",\"m_inline\": {\"class\": "
                                     "\"SerLeaf\",\"m_tint\": \"" +
                                         text(holder.m_inline.m_tint.toString()) + "\"},\"b1\": \"8\"}");

    SerHolder back;
    read(back, compact(holder, true));
    EXPECT_EQ(back.m_port, 81);
    EXPECT_EQ(back.m_inline.m_tint, SColor(9, 9, 9, 9));
    // m_value was not in the text, so it keeps its default of 5.
    EXPECT_EQ(back.m_inline.m_value, 5);
    EXPECT_EQ(back.b1, 8);
}

TEST_F(SerializeTest, OwnedPointersFollowTheClassKeyWhenItFits) {
    struct Case {
        const char* json;
        bool special; // the object created is a SerSpecialLeaf
        int value;
    };
    // The class key is honoured only when the class is registered and derives from SerLeaf;
    // otherwise a plain SerLeaf is made. null still yields a default object, not a null pointer.
    const Case cases[] = {
        {R"({"m_owned": {"class": "SerSpecialLeaf", "m_value": "4"}})", true, 4},
        {R"({"m_owned": {"class": "SerOther", "m_value": "4"}})", false, 4},    // not below SerLeaf
        {R"({"m_owned": {"class": "NoSuchClass", "m_value": "4"}})", false, 4}, // not registered
        {R"({"m_owned": null})", false, 5},                                     // default object
    };
    for (const Case& c : cases) {
        SerHolder holder;
        // Starting from a SerSpecialLeaf shows that the read makes a new object: the SerOther and
        // NoSuchClass cases end with a plain SerLeaf.
        holder.m_owned = new SerSpecialLeaf(); // released by the read
        read(holder, c.json);
        ASSERT_NE(holder.m_owned, nullptr) << c.json;
        EXPECT_EQ(dynamic_cast<SerSpecialLeaf*>(holder.m_owned) != nullptr, c.special) << c.json;
        EXPECT_EQ(holder.m_owned->m_value, c.value) << c.json;
    }
}

TEST_F(SerializeTest, PointersWithoutOwnershipAreFilledInPlace) {
    SerLeaf target;
    SerHolder holder;
    holder.m_borrowed = &target;
    // For a borrowed pointer the class key is ignored. The existing target keeps its address and
    // its type and only takes m_value.
    read(holder, R"({"m_borrowed": {"class": "SerSpecialLeaf", "m_value": "42"}})");
    EXPECT_EQ(holder.m_borrowed, &target);
    EXPECT_EQ(target.m_value, 42);

    holder.m_borrowed = nullptr;
    read(holder, R"({"m_borrowed": {"m_value": "43"}})");
    EXPECT_EQ(holder.m_borrowed, nullptr);
}

TEST_F(SerializeTest, ReadingToleratesMissingUnknownAndOddKeys) {
    SerHolder holder;
    // Both the class key naming another class and the unknown key are skipped for the top-level
    // object.
    read(holder, R"({"class": "SerOther", "unknown": "1", "amount": "9", "m_flag": "1", "m_style": "classic"})");
    EXPECT_EQ(holder.m_count, 9); // found under its alias
    EXPECT_FALSE(holder.m_flag);  // only "true" is true
    EXPECT_EQ(holder.m_style, ESerStyle::Classic);
    EXPECT_EQ(holder.m_port, 80); // missing: unchanged

    read(holder, R"({"m_count": "1", "count": "2", "m_style": "Modern"})");
    EXPECT_EQ(holder.m_count, 1); // the name wins over an alias
    EXPECT_EQ(holder.m_style, ESerStyle::Modern);

    // Each value has the wrong shape for its field. The enum keeps Modern, the array stays empty,
    // m_port keeps 80 and m_inline keeps its defaults.
    read(holder, R"({"m_style": "NoSuchItem", "m_numbers": "7", "m_port": {"x": "1"}, "m_inline": "text"})");
    EXPECT_EQ(holder.m_style, ESerStyle::Modern);
    EXPECT_EQ(holder.m_numbers.size(), 0);
    EXPECT_EQ(holder.m_port, 80);
    EXPECT_EQ(holder.m_inline.m_value, 5);

    // A null tree changes nothing, as the unchanged m_count shows.
    holder.unserialize(nullptr); // logged, nothing else
    EXPECT_EQ(holder.m_count, 1);
}

TEST_F(SerializeTest, PointerCyclesAreCutInsteadOfOverflowingTheStack) {
    SerNode a;
    SerNode b;
    a.m_id = 1;
    b.m_id = 2;
    a.m_next = &b;
    b.m_next = &a;
    // The writer follows m_next through a and b in turn until it stops, so the text holds a long
    // chain instead of recursing without end.
    const Tree tree(a.serialize(false));
    const std::string written = text(tree->stringify(false, false, 0));
    // The text stays readable: the cut is made before the reader's nesting bound.
    SException error;
    const Tree back(SJson::CreateFromString(U8String(written.c_str()), &error));
    EXPECT_TRUE(error.success()) << (error.message() ? error.message() : "");
    int depth = 0;
    for (const SJson* node = back.get(); node != nullptr; node = node->getKey("m_next")) {
        ++depth;
    }
    // More than 100 levels shows the chain was followed far past the two real nodes before being
    // cut.
    EXPECT_GT(depth, 100);
}

} // namespace SerTest
