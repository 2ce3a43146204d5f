// Field types derived from member types, field registration and field lookups.

#include "orvcore/reflect/SReflect.h"
#include "orvcore/reflect/SReflectSystem.h"

#include "orvcore/reflect/SClassFactory.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orv::EFieldType;
using Orv::SArray;
using testing::HasSubstr;

namespace FieldTest {

// Registered with one field, so it serves as a class field type (Panel::m_pen), as the pointee of
// Panel::m_penPtr and as the element type of Panel::m_pens.
class Pen : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Pen);

public:
    int32_t width = 1;
};

// Derives from SDynamicObject but has no ORV_REFLECT_BODY and no record, so the tests expect
// GetType to report it as None and expect an array of it to be refused when its field is
// registered.
class Unregistered : public Orv::SDynamicObject {};

// The int8_t underlying type is why GetType<EAlign> reports size 1 and id Enum, while a bare
// int8_t on its own comes out as None.
enum class EAlign : int8_t { Left = 0, Right = 1 };

// Members are listed in the same order as the registration calls below, which hand out indexes 0
// to 11. Refused members still use up an index, so the later fields keep their declaration
// positions.
class Panel : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Panel);

public:
    int32_t m_count = 3;
    float m_opacity = 0.5f;
    Pen m_pen;
    Pen* m_penPtr = nullptr;
    EAlign m_TextHAlign = EAlign::Left;
    SArray<Pen*> m_pens;
    SArray<SArray<int32_t>> m_grid;
    int32_t* m_intPtr = nullptr;                // unsupported: pointer to a plain type
    SArray<Unregistered> m_unsupportedArray;    // unsupported element type
    SArray<SArray<int8_t>> m_nestedUnsupported; // only the first level is checked
    int32_t m_BackgroundColor = 0;
    // Registered by a direct field() call under the name "m_count", so Panel ends up with two
    // fields that share one name.
    int32_t m_count2 = 0;
};

// The record's parent is Panel. Its own m_count starts at 7 and Panel's at 3, which lets
// SubclassFieldsHideTheParents tell the two default value addresses apart.
class FancyPanel : public Panel {
    ORV_REFLECT_BODY(FancyPanel);

public:
    int32_t m_count = 7; // hides Panel::m_count
    int32_t m_glow = 2;
};

ORV_REFLECT_CLASS(Pen, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(Pen) {
    ORV_FIELD(width);
}

ORV_REFLECT_CLASS(Panel, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(Panel) {
    // The second argument is a flag word and the third a metadata text of comma-separated
    // key=value pairs. Blanks are removed when the text is split, so the hint is read back as
    // "Howmany".
    ORV_FIELD(m_count, 1,
              "group=Layout, display-name=Count, minimum-value=0, maximum-value=10, suffix=px, hint=How many");
    // "visual" has no "=", so no metadata entry comes of it.
    ORV_FIELD(m_opacity, 0, "visual");
    ORV_FIELD(m_pen);
    // OwnedObject is read back through hasFlag; m_BackgroundColor, which has other flags, is
    // expected not to carry it.
    ORV_FIELD(m_penPtr, Orv::SField::OwnedObject);
    // The fourth argument is the alias list. Both names later find this field through getField and
    // getDeclaredField.
    ORV_FIELD(m_TextHAlign, 0, "", "text-align,text-h-align");
    ORV_FIELD(m_pens);
    ORV_FIELD(m_grid);
    // Refused at registration because the pointee is a plain type, but it still takes index 7.
    ORV_FIELD(m_intPtr);
    // Refused because Unregistered has no record; it still takes index 8.
    ORV_FIELD(m_unsupportedArray);
    ORV_FIELD(m_nestedUnsupported);
    // getFlags later returns the whole value, extra 0x100 bit included. Aliases are split at
    // commas with blanks trimmed. "3d" is refused, like the digit-leading enum aliases, and the
    // trailing comma adds an empty alias, giving three aliases.
    ORV_FIELD(m_BackgroundColor, Orv::SField::SharedReference | 0x100, nullptr, "background-color, bk-color,3d,");
    // This call gets index 11. getField("m_count") still returns the first field of that name,
    // while "count-alias" reaches this one.
    field(&Panel::m_count2, "m_count", 0, nullptr, "count-alias"); // a second field under a taken name
}

ORV_REFLECT_CLASS(FancyPanel, Panel)
ORV_REFLECT_FIELDS(FancyPanel) {
    // Same name as Panel's m_count. Lookups through FancyPanel's record find this one first, and
    // its default value holds 7.
    ORV_FIELD(m_count);
    ORV_FIELD(m_glow);
}

// Registers the enum under the name EAlign, which is the type name GetType<EAlign> reports.
ORV_REFLECT_ENUM(EAlign, {EAlign::Left, "Left"}, {EAlign::Right, "Right"});

} // namespace FieldTest

using namespace FieldTest;

namespace {

using TestSupport::CapturedLog;

// Each test first calls Init(false) so that the reflected records are initialised. Field lookups
// then avoid the not-initialised path that LookupsBeforeInitWarn checks.
class ReflectField : public testing::Test {
protected:
    void SetUp() override { Orv::SReflectSystem::Init(false); }
};

// One row per type: the label for SCOPED_TRACE, the EFieldType made by GetType, and the expected
// size, id, name and pointer flag. A null name means the name is not checked.
struct Expected {
    const char* label;
    EFieldType type;
    unsigned short size;
    unsigned char id;
    const char* name;
    bool isPtr;
};

} // namespace

TEST_F(ReflectField, TypesOfLanguageTypes) {
    // Pointers to character types report the pointer's size, but Pen* reports sizeof(Pen) and
    // EAlign* reports 1, so for class and enum types the size follows the pointee. Arrays report
    // size 0 and the name "SArray<>" whatever their element. Signed char, const char*, pointers to
    // int and unregistered classes all come out as None and are named by the raw type text.
    const Expected cases[] = {
        {"bool", EFieldType::GetType<bool>(), 1, EFieldType::Bool, "bool", false},
        {"float", EFieldType::GetType<float>(), 4, EFieldType::Float, "float", false},
        {"double", EFieldType::GetType<double>(), 8, EFieldType::Double, "double", false},
        {"char16_t", EFieldType::GetType<char16_t>(), 2, EFieldType::Char16, "char16_t", false},
        {"wchar_t", EFieldType::GetType<wchar_t>(), sizeof(wchar_t), EFieldType::WChar, "wchar_t", false},
        {"char", EFieldType::GetType<char>(), 1, EFieldType::Char, "char", false},
        {"uint8_t", EFieldType::GetType<uint8_t>(), 1, EFieldType::UChar, "unsigned char", false},
        {"int16_t", EFieldType::GetType<int16_t>(), 2, EFieldType::Short, "short", false},
        {"uint16_t", EFieldType::GetType<uint16_t>(), 2, EFieldType::UShort, "unsigned short", false},
        {"int32_t", EFieldType::GetType<int32_t>(), 4, EFieldType::Int, "int", false},
        {"uint32_t", EFieldType::GetType<uint32_t>(), 4, EFieldType::UInt, "unsigned int", false},
        {"int64_t", EFieldType::GetType<int64_t>(), 8, EFieldType::LongLong, "long long", false},
        {"long long", EFieldType::GetType<long long>(), 8, EFieldType::LongLong, "long long", false},
        {"uint64_t", EFieldType::GetType<uint64_t>(), 8, EFieldType::ULongLong, "unsigned long long", false},
        {"char*", EFieldType::GetType<char*>(), sizeof(char*), EFieldType::Char, "char", true},
        {"char16_t*", EFieldType::GetType<char16_t*>(), sizeof(char*), EFieldType::Char16, "char16_t", true},
        {"wchar_t*", EFieldType::GetType<wchar_t*>(), sizeof(char*), EFieldType::WChar, "wchar_t", true},
        {"Pen", EFieldType::GetType<Pen>(), sizeof(Pen), EFieldType::Class, "Pen", false},
        {"Pen*", EFieldType::GetType<Pen*>(), sizeof(Pen), EFieldType::Class, "Pen", true},
        {"EAlign", EFieldType::GetType<EAlign>(), 1, EFieldType::Enum, "EAlign", false},
        {"EAlign*", EFieldType::GetType<EAlign*>(), 1, EFieldType::Enum, "EAlign", true},
        {"SArray<int>", EFieldType::GetType<SArray<int32_t>>(), 0, EFieldType::Array, "SArray<>", false},
        {"SArray<Pen*>*", EFieldType::GetType<SArray<Pen*>*>(), 0, EFieldType::Array, "SArray<>", true},
        // Not supported: id 0, named by the type text.
        {"int*", EFieldType::GetType<int32_t*>(), 0, EFieldType::None, "int *", false},
        {"int8_t", EFieldType::GetType<int8_t>(), 0, EFieldType::None, "signed char", false},
        {"const char*", EFieldType::GetType<const char*>(), 0, EFieldType::None, "char const *", false},
        {"Unregistered", EFieldType::GetType<Unregistered>(), 0, EFieldType::None, "class FieldTest::Unregistered",
         false},
        {"std::vector", EFieldType::GetType<std::vector<int>>(), 0, EFieldType::None, nullptr, false},
    };
    // The name check is skipped for the std::vector row, whose type text the test does not fix.
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.type.size(), c.size);
        EXPECT_EQ(c.type.type_id(), c.id);
        if (c.name != nullptr) {
            EXPECT_STREQ(c.type.type_name(), c.name);
        }
        EXPECT_EQ(c.type.is_ptr(), c.isPtr);
    }
}

TEST_F(ReflectField, ArrayTypesCarryTheirElementType) {
    const EFieldType pens = EFieldType::GetType<SArray<Pen*>>();
    EXPECT_FALSE(pens.is_ptr());
    // inside_type gives the element type. For SArray<Pen*> the pointer flag sits on the element,
    // not the array, and the element's size is sizeof(Pen), the same as for a bare Pen*.
    const EFieldType pen = pens.inside_type();
    EXPECT_EQ(pen.type_id(), EFieldType::Class);
    EXPECT_STREQ(pen.type_name(), "Pen");
    EXPECT_TRUE(pen.is_ptr());
    EXPECT_EQ(pen.size(), sizeof(Pen));

    const EFieldType grid = EFieldType::GetType<SArray<SArray<int32_t>>>();
    // apply_depth(n) peels n array levels. For SArray<SArray<int32_t>>, depth 0 is the outer
    // array, 1 the inner array and 2 the int; 3 goes past the end and gives None.
    EXPECT_EQ(grid.apply_depth(0).type_id(), EFieldType::Array);
    EXPECT_EQ(grid.apply_depth(1).type_id(), EFieldType::Array);
    EXPECT_EQ(grid.apply_depth(2).type_id(), EFieldType::Int);
    EXPECT_EQ(grid.apply_depth(3).type_id(), EFieldType::None);

    const EFieldType plain = EFieldType::GetType<int32_t>();
    // Peeling a type that is not an array gives an empty type: id None, name "", size 0 and not a
    // pointer.
    const EFieldType empty = plain.apply_depth(1);
    EXPECT_EQ(empty.type_id(), EFieldType::None);
    EXPECT_STREQ(empty.type_name(), "");
    EXPECT_EQ(empty.size(), 0);
    EXPECT_FALSE(empty.is_ptr());
    // An EFieldType compares directly with a bare id value through == and !=.
    EXPECT_TRUE(plain == EFieldType::Int);
    EXPECT_TRUE(plain != EFieldType::UInt);

    // Copies are deep: the copy outlives its source.
    EFieldType copy;
    {
        const EFieldType source = EFieldType::GetType<SArray<SArray<Pen>>>();
        copy = source;
    }
    EXPECT_STREQ(copy.apply_depth(2).type_name(), "Pen");
    // Builds an array type by hand from an element type, an id, a name and a pointer flag.
    // inside_type returns a type named after the element that was passed in.
    const EFieldType built(EFieldType::GetType<Pen>(), EFieldType::Array, "SArray<>", true, 0);
    EXPECT_STREQ(built.inside_type().type_name(), "Pen");
    EXPECT_TRUE(built.is_ptr());
}

TEST_F(ReflectField, ParseTypeIdCutsTypeTexts) {
    // Expected results of one parse: kind, the three qualifier flags, the short class name, and
    // the text inside the outer template brackets.
    struct Case {
        const char* text;
        int32_t kind;
        bool isUnsigned, isConst, isPointer;
        const char* className;
        const char* inner;
    };
    // Expected kinds are 0 for built-in types, 1 for class and struct texts, 2 for enums and 3 for
    // templates. The class name is the last namespace part, with no qualifiers or "*". A template
    // becomes "name<>", and inner gets the raw text between the outermost brackets, trailing blank
    // included. "signed" is dropped without setting isUnsigned, and "const" is found before or
    // after the name.
    const Case cases[] = {
        {"class Orv::SArray<class Orv::SArray<class FieldTest::Pen *> >", 3, false, false, false, "SArray<>",
         "class Orv::SArray<class FieldTest::Pen *> "},
        {"class FieldTest::Pen *", 1, false, false, true, "Pen", ""},
        {"FieldTest::Pen*", 1, false, false, true, "Pen", ""},
        {"enum Orv::Nowhere::EAlign", 2, false, false, false, "EAlign", ""},
        {"EAlign", 2, false, false, false, "EAlign", ""},
        {"unsigned short", 0, true, false, false, "short", ""},
        {"signed char", 0, false, false, false, "char", ""},
        {"const char *", 0, false, true, true, "char", ""},
        {"struct Foo const *", 1, false, true, true, "Foo", ""},
        {"class std::vector<int,class std::allocator<int> >", 3, false, false, false, "vector<>",
         "int,class std::allocator<int> "},
        {"", 0, false, false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both buffers start as "x", so each case shows that ParseTypeID overwrites them, even
        // with "" for the empty text and for types that are not templates.
        char className[256] = "x";
        char inner[256] = "x";
        const Orv::STypeIDClassInfo info = EFieldType::ParseTypeID(className, inner, c.text);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.isUnsigned != 0, c.isUnsigned);
        EXPECT_EQ(info.isConst != 0, c.isConst);
        EXPECT_EQ(info.isPointer != 0, c.isPointer);
        EXPECT_STREQ(className, c.className);
        EXPECT_STREQ(inner, c.inner);
    }

    // Null buffers are allowed; an over-long name is cut, not overrun.
    EXPECT_EQ(EFieldType::ParseTypeID(nullptr, nullptr, "class A::B").kind, 1);
    char className[256];
    // 400 characters after the namespace; with a 256-byte buffer the name is cut to 255 characters
    // plus the terminator.
    const std::string longName = "class N::" + std::string(400, 'x');
    EFieldType::ParseTypeID(className, nullptr, longName.c_str());
    EXPECT_EQ(std::string(className), std::string(255, 'x'));
}

TEST_F(ReflectField, RegistrationOrderIndexesAndFlags) {
    Orv::SClass* panel = Panel::StaticClass();
    // Only the fields Panel declares itself, in registration order, with the refused ones left
    // out.
    const SArray<Orv::SField*>& fields = panel->getDeclaredFields();
    std::vector<std::string> names;
    for (Orv::SField* field : fields) {
        names.emplace_back(field->getName());
        EXPECT_EQ(field->getOwner(), panel);
    }
    // The three unsupported members are missing; the nested array of an unsupported type is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"m_count", "m_opacity", "m_pen", "m_penPtr", "m_TextHAlign", "m_pens",
                                               "m_grid", "m_nestedUnsupported", "m_BackgroundColor", "m_count"}));
    // getIndex is the declaration position, not the list position. fields[7] is
    // m_nestedUnsupported with index 9 because indexes 7 and 8 went to the refused members.
    // fields[9], the second m_count, has index 11.
    EXPECT_EQ(fields[0]->getIndex(), 0);
    EXPECT_EQ(fields[7]->getIndex(), 9);
    EXPECT_EQ(fields[9]->getIndex(), 11);

    Orv::SField* color = panel->getField("m_BackgroundColor");
    EXPECT_EQ(color->getFlags(), Orv::SField::SharedReference | 0x100);
    EXPECT_TRUE(color->hasFlag(0x104));
    EXPECT_FALSE(color->hasFlag(Orv::SField::OwnedObject));
    EXPECT_TRUE(panel->getField("m_penPtr")->hasFlag(Orv::SField::OwnedObject));

    Orv::SField* count = panel->getField("m_count");
    // Each key of the metadata text is kept together with its value.
    EXPECT_STREQ(count->getMetadata("group"), "Layout");
    EXPECT_STREQ(count->getMetadata("display-name"), "Count");
    EXPECT_STREQ(count->getMetadata("minimum-value"), "0");
    EXPECT_STREQ(count->getMetadata("maximum-value"), "10");
    EXPECT_STREQ(count->getMetadata("suffix"), "px");
    EXPECT_STREQ(count->getMetadata("hint"), "Howmany"); // blanks are dropped
    EXPECT_EQ(panel->getField("m_opacity")->getMetadata("visual"), nullptr);
}

TEST_F(ReflectField, UnsupportedTypesAreReportedAndSkipped) {
    // Static, so the record and the fields registered on it last for the whole process. Its name
    // "Lonely" appears in the log lines below.
    static Orv::SClass record("Lonely", nullptr, 8, Orv::RtClass_FuncSet{});
    const std::string log = CapturedLog([] {
        // RegisterField takes the record, the field type, the name, an index, flags and two
        // optional texts. The two unsupported types are logged and not added.
        Orv::RtAccess::RegisterField(&record, EFieldType::GetType<int32_t*>(), "m_intPtr", 0, 0, nullptr, nullptr);
        Orv::RtAccess::RegisterField(&record, EFieldType::GetType<SArray<Unregistered>>(), "m_list", 1, 0, nullptr,
                                     nullptr);
        Orv::RtAccess::RegisterField(&record, EFieldType::GetType<int32_t>(), "m_ok", 2, 0, nullptr, nullptr);
    });
    EXPECT_THAT(log, HasSubstr("[Reflect-FieldRegister] <Lonely::m_intPtr> type: \"int *\" is not support!"));
    EXPECT_THAT(log, HasSubstr("[Reflect-FieldRegister] <Lonely::m_list> array inner type: "
                               "\"<class FieldTest::Unregistered>\" is not support!"));
    EXPECT_THAT(log, HasSubstr("[Reflect]     field: <Lonely::m_ok> registered."));
    // Only m_ok was stored.
    EXPECT_EQ(record.getFields().size(), 1);
}

TEST_F(ReflectField, NamesAndAliases) {
    Orv::SClass* panel = Panel::StaticClass();
    Orv::SField* color = panel->getField("m_BackgroundColor");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(panel->getField("background-color"), color);
    EXPECT_EQ(panel->getField("bk-color"), color);
    // "3d" was rejected; the trailing comma added the empty alias.
    EXPECT_EQ(color->getAliasNameCount(), 3);
    EXPECT_STREQ(color->getAliasName(0), "background-color");
    EXPECT_STREQ(color->getAliasName(1), "bk-color");
    EXPECT_STREQ(color->getAliasName(2), "");
    // An index outside 0 to count-1, negative ones included, gives nullptr.
    EXPECT_EQ(color->getAliasName(3), nullptr);
    EXPECT_EQ(color->getAliasName(-1), nullptr);
    EXPECT_EQ(panel->getField("3d"), nullptr);
    // The empty alias from the trailing comma makes getField("") return this field.
    EXPECT_EQ(panel->getField(""), color);

    Orv::SField* align = panel->getField("text-align");
    EXPECT_EQ(panel->getField("text-h-align"), align);
    EXPECT_STREQ(align->getName(), "m_TextHAlign");
    EXPECT_EQ(align->getAliasNameCount(), 2);
    // A field registered with no alias text has no aliases, and asking for alias 0 gives nullptr.
    EXPECT_EQ(panel->getField("m_pen")->getAliasNameCount(), 0);
    EXPECT_EQ(panel->getField("m_pen")->getAliasName(0), nullptr);

    // Two fields under one name: the first keeps it; the second is still listed and keeps its alias.
    Orv::SField* second = panel->getDeclaredFields()[9];
    EXPECT_NE(panel->getField("m_count"), second);
    EXPECT_EQ(panel->getField("count-alias"), second);

    // getDeclaredField also follows aliases, but unlike getField it logs when a name is not found.
    EXPECT_EQ(panel->getDeclaredField("text-align"), align);
    std::string log = CapturedLog([&] { EXPECT_EQ(panel->getDeclaredField("nope"), nullptr); });
    EXPECT_THAT(log, HasSubstr("[Reflect] SClass::getDeclaredField() Field \"nope\" does not exist!"));
    log = CapturedLog([&] { EXPECT_EQ(panel->getField("nope"), nullptr); });
    EXPECT_EQ(log, "");
}

TEST_F(ReflectField, SubclassFieldsHideTheParents) {
    Orv::SClass* fancy = FancyPanel::StaticClass();
    Orv::SField* own = fancy->getField("m_count");
    EXPECT_EQ(own->getOwner(), fancy);
    EXPECT_EQ(fancy->getField("text-align")->getOwner(), Panel::StaticClass());
    EXPECT_EQ(fancy->getDeclaredField("m_glow")->getOwner(), fancy);

    // getFields lists the class's own declared fields first and then the parent's: FancyPanel's
    // m_count and m_glow, then Panel's ten. That puts Panel's m_count at position 2.
    const SArray<Orv::SField*> all = fancy->getFields();
    ASSERT_EQ(all.size(), 2 + Panel::StaticClass()->getDeclaredFields().size());
    EXPECT_EQ(all[0], own);
    EXPECT_STREQ(all[1]->getName(), "m_glow");
    EXPECT_STREQ(all[2]->getName(), "m_count");
    EXPECT_EQ(all[2]->getOwner(), Panel::StaticClass());

    FancyPanel object;
    // getAddr maps the object to the field's member. Which m_count comes back, the subclass one or
    // the hidden Panel one, depends on which field record is used.
    EXPECT_EQ(own->getAddr(&object), &object.m_count);
    EXPECT_EQ(all[2]->getAddr(&object), &static_cast<Panel&>(object).m_count);
    // getDefValueAddr points into the owning class's default value object, so each field yields
    // its own class's initialiser: 7 and then 3.
    EXPECT_EQ(*static_cast<int32_t*>(own->getDefValueAddr()), 7);
    EXPECT_EQ(*static_cast<int32_t*>(all[2]->getDefValueAddr()), 3);
}

TEST_F(ReflectField, FieldAddressFunction) {
    Orv::SClass* panel = Panel::StaticClass();
    // m_field_addr_function maps an object and a declaration index to the member's address.
    // Indexes follow the registration order, so 11 is m_count2 from the direct field() call.
    const auto addressOf = panel->getFunctions().m_field_addr_function;
    Panel object;
    EXPECT_EQ(addressOf(&object, 0), &object.m_count);
    EXPECT_EQ(addressOf(&object, 2), &object.m_pen);
    EXPECT_EQ(addressOf(&object, 11), &object.m_count2);
    // An index past the last one, a null object, or an object of another class all give nullptr.
    EXPECT_EQ(addressOf(&object, 12), nullptr);
    EXPECT_EQ(addressOf(nullptr, 0), nullptr);
    Pen pen;
    EXPECT_EQ(addressOf(&pen, 0), nullptr); // not a Panel

    Orv::SField* grid = panel->getField("m_grid");
    EXPECT_EQ(grid->getAddr(&object), &object.m_grid);
    EXPECT_EQ(grid->getAddr(nullptr), nullptr);
    // Two inside_type steps reach int32_t in SArray<SArray<int32_t>>.
    EXPECT_EQ(grid->getType().inside_type().inside_type().type_id(), EFieldType::Int);
}

TEST_F(ReflectField, LookupsBeforeInitWarn) {
    // A local record that is never registered, so it stays uninitialised whatever Init has done.
    Orv::SClass record("NotYet", nullptr, 8, Orv::RtClass_FuncSet{});
    std::string log = CapturedLog([&] { EXPECT_EQ(record.getField("x"), nullptr); });
    EXPECT_THAT(log, HasSubstr("[Reflect] SClass::getField() Reflect system not initialize! please add "
                               "SReflectSystem::Init(); to your program entrance."));
    log = CapturedLog([&] { EXPECT_EQ(record.getDeclaredField("x"), nullptr); });
    EXPECT_THAT(log, HasSubstr("[Reflect] SClass::getDeclaredField() Reflect system not initialize! please add "
                               "SReflectSystem::Init(); to the your program entrance."));
    log = CapturedLog([&] { EXPECT_EQ(record.getDeclaredFields().size(), 0); });
    EXPECT_THAT(log, HasSubstr("[Reflect] SClass::getDeclaredFields() Reflect system not initialize!"));
    // Unlike the other three lookups, getFields returns an empty list without logging.
    log = CapturedLog([&] { EXPECT_EQ(record.getFields().size(), 0); });
    EXPECT_EQ(log, "");
}
