// The string classes as reflected value classes: their records, and string fields under reset and the
// modified test.

#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvcore/string/U16String.h"
#include "orvcore/string/U8String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orv::EFieldType;
using Orv::U16String;
using Orv::U8String;

namespace StringTest {

// Label holds string fields by value, an owned string pointer and an array of strings. Its
// initialisers are the defaults that reset with no source brings back: "label", "/tmp/a", a null
// m_note and an empty m_lines.
class Label : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Label);

public:
    U8String m_text = "label";
    U16String m_path = u"/tmp/a";
    U8String* m_note = nullptr; // owned
    Orv::SArray<U8String> m_lines;

    ~Label() override {
        if (m_note != nullptr) {
            m_note->destroy();
        }
    }
};

ORV_REFLECT_CLASS(Label, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(Label) {
    ORV_FIELD(m_text);
    ORV_FIELD(m_path);
    ORV_FIELD(m_note, Orv::SField::OwnedObject);
    ORV_FIELD(m_lines);
}

} // namespace StringTest

using namespace StringTest;

namespace {

class ReflectString : public testing::Test {
protected:
    void SetUp() override { Orv::SReflectSystem::Init(false); }
};

std::vector<std::string> fieldNames(Orv::SClass* record) {
    std::vector<std::string> names;
    for (Orv::SField* field : record->getDeclaredFields()) {
        names.emplace_back(field->getName());
    }
    return names;
}

} // namespace

TEST_F(ReflectString, StringRecords) {
    Orv::SClass* u8 = U8String::StaticClass();
    EXPECT_STREQ(u8->getName(), "U8String");
    EXPECT_NE(dynamic_cast<Orv::SValueClass*>(u8), nullptr);
    EXPECT_EQ(u8->getParent(), Orv::SDynamicObject::StaticClass());
    EXPECT_EQ(u8->getSize(), sizeof(U8String));
    EXPECT_EQ(Orv::SClassFactory::GetClass("U8String"), u8);
    EXPECT_EQ(fieldNames(u8), (std::vector<std::string>{"m_length", "m_size", "m_capacity", "m_data"}));
    EXPECT_EQ(u8->getField("m_size")->type().type_id(), EFieldType::UInt);
    EXPECT_EQ(u8->getField("m_data")->type().type_id(), EFieldType::Char);
    EXPECT_TRUE(u8->getField("m_data")->type().is_ptr());

    Orv::SClass* u16 = U16String::StaticClass();
    EXPECT_STREQ(u16->getName(), "U16String");
    EXPECT_EQ(u16->getParent(), Orv::SDynamicObject::StaticClass());
    EXPECT_EQ(fieldNames(u16), (std::vector<std::string>{"m_length", "m_capacity", "m_data"}));
    EXPECT_EQ(u16->getField("m_data")->type().type_id(), EFieldType::Char16);

    // Made and deleted by name like any class.
    Orv::SDynamicObject* made = u8->newInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClass(), u8);
    EXPECT_TRUE(made->destroy());

    const U8String text = "abc";
    // Reads m_size through the field record's address instead of the member; for the
    // three-character "abc" it holds 4.
    EXPECT_EQ(*static_cast<const uint32_t*>(u8->getField("m_size")->getAddr(const_cast<U8String*>(&text))), 4u);
    // A string held by value is typed as Class, and a pointer to U16String carries the class name
    // as its type name.
    EXPECT_EQ(EFieldType::GetType<U8String>().type_id(), EFieldType::Class);
    EXPECT_STREQ(EFieldType::GetType<U16String*>().type_name(), "U16String");
}

TEST_F(ReflectString, TextsAreResetAndComparedWhole) {
    Orv::SClass* label = Label::StaticClass();
    Label object;
    EXPECT_FALSE(label->isModified("this", &object));

    // Same text, other capacity: not modified.
    object.m_text.reserve(200);
    object.m_path.reserve(100);
    EXPECT_FALSE(label->isModified("m_text", &object));
    EXPECT_FALSE(label->isModified("m_path", &object));
    EXPECT_FALSE(label->isModified("this", &object));

    object.m_text = "other";
    object.m_path = u"/tmp/b";
    EXPECT_TRUE(label->isModified("m_text", &object));
    EXPECT_TRUE(label->isModified("m_path", &object));
    // One appended element is enough for the array to differ from its empty default.
    object.m_lines.append("one");
    EXPECT_TRUE(label->isModified("m_lines", &object));

    Label source;
    source.m_text = "from source";
    source.m_note = new U8String("note");
    // With a source, every field is taken from it. m_path returns to "/tmp/a" because that is the
    // source's value, m_note becomes a fresh copy, and m_lines becomes empty like the source's.
    label->reset("this", &object, &source);
    EXPECT_EQ(object.m_text, U8String("from source"));
    EXPECT_EQ(object.m_path, U16String(u"/tmp/a"));
    ASSERT_NE(object.m_note, nullptr);
    EXPECT_NE(object.m_note, source.m_note);
    EXPECT_EQ(*object.m_note, U8String("note"));
    EXPECT_EQ(object.m_lines.size(), 0);

    // Without a source, the class defaults are restored, including a null m_note, so the whole
    // object reads as unmodified again.
    label->reset("this", &object);
    EXPECT_EQ(object.m_text, U8String("label"));
    EXPECT_EQ(object.m_note, nullptr);
    EXPECT_FALSE(label->isModified("this", &object));
}
