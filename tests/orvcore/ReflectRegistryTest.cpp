// Class records, the class factory, enum records and start-up of the reflection system.

#include "orvcore/reflect/SDynamicObjectMaker.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/reflect/SReflectSystem.h"

#include "orvcore/reflect/SClassFactory.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

using testing::HasSubstr;
using testing::Not;

namespace RegistryTest {

// Raised by Animal's constructor and lowered by its destructor. The tests read it to see whether
// creation and deletion ran the full constructor and destructor chain.
int g_liveAnimals = 0;

class Animal : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Animal);

public:
    Animal() { ++g_liveAnimals; }
    ~Animal() override { --g_liveAnimals; }

    int32_t m_legs = 4;
};

// Dog is Animal's only reflected subclass, so Animal's children list holds just this record.
class Dog : public Animal {
    ORV_REFLECT_BODY(Dog);

public:
    bool m_barks = true;
};

// The pure virtual area() makes Shape abstract. Its record gets no create function and no default
// value object.
class Shape : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Shape);

public:
    virtual float area() const = 0;
};

// Two classes with one name in different namespaces: the first registered keeps the name.
namespace First {
// Both records carry the short name "Twin"; the factory keeps whichever was registered first.
class Twin : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Twin);
};
} // namespace First
namespace Second {
class Twin : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Twin);
};
} // namespace Second

// Again repeats the value 1, so a lookup by value and a lookup by name can land on different
// items.
enum class ETrigger : int8_t { Pizzicato = 1, Sustain = 2, Again = 1 };
enum class EStyle : int8_t { Without = 0, Classic = 1 };

// Comma-separated key=value pieces. "noequals" has no "=" and is ignored, "formula=a=b" splits at
// the first "=", and of the two dup keys the first value is the one read back.
ORV_REFLECT_CLASS(Animal, Orv::SDynamicObject,
                  "group=preset, display-name=15音纸带音乐盒, sort-id=2, icon=icon_paper_music_box_15.svg,"
                  "switch_flag=PaperStripMusicBox, noequals, formula=a=b, dup=1, dup=2")
ORV_REFLECT_FIELDS(Animal) {
    ORV_FIELD(m_legs);
}

ORV_REFLECT_CLASS(Dog, Animal)
ORV_REFLECT_FIELDS(Dog) {
    ORV_FIELD(m_barks);
}

ORV_REFLECT_CLASS(Shape, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(Shape) {}

ORV_REFLECT_CLASS(First::Twin, Orv::SDynamicObject, "which=first")
ORV_REFLECT_FIELDS(First::Twin) {}
ORV_REFLECT_CLASS(Second::Twin, Orv::SDynamicObject, "which=second")
ORV_REFLECT_FIELDS(Second::Twin) {}

// Each item is a value, a name, an alias text and a metadata text. "9lives" is refused for its
// leading digit, and the trailing comma adds an empty alias to Pizzicato.
ORV_REFLECT_ENUM(ETrigger, {ETrigger::Pizzicato, "Pizzicato", "pizz, 9lives, plucked,"},
                 {ETrigger::Sustain, "Sustain", nullptr, "display-name=持续"},
                 {ETrigger::Again, "Again", "", "display-name=again"});
ORV_REFLECT_ENUM(EStyle, {EStyle::Without, "Without", "", "display-name=不添加"},
                 {EStyle::Classic, "Classic", "classic", nullptr});

// A class whose record has no delete function.
class Undeletable : public Orv::SDynamicObject {
public:
    // Built by hand with a default function set, so it has no create or delete function, no parent
    // and no metadata.
    static Orv::SClass* Record() {
        static Orv::SClass record("Undeletable", nullptr, sizeof(Undeletable), Orv::RtClass_FuncSet{}, nullptr);
        return &record;
    }
    // Overriding getClass makes destroy() use this record and its missing delete function.
    Orv::SClass* getClass() const override { return Record(); }
};

} // namespace RegistryTest

using namespace RegistryTest;

namespace {

using TestSupport::CapturedLog;

class Reflect : public testing::Test {
protected:
    // Each test first calls Init(false) so that every record built by the macros in this file is
    // initialised.
    void SetUp() override { Orv::SReflectSystem::Init(false); }
};

} // namespace

TEST_F(Reflect, RootRecordOfSDynamicObject) {
    Orv::SClass* root = Orv::SDynamicObject::StaticClass();
    EXPECT_STREQ(root->getName(), "SDynamicObject");
    EXPECT_EQ(root->getParent(), nullptr);
    // The test expects the root record's size to equal sizeof(void*).
    EXPECT_EQ(root->getSize(), sizeof(void*));
    EXPECT_EQ(Orv::SClassFactory::GetClass("SDynamicObject"), root);
    EXPECT_TRUE(root->isInitialized());

    // newInstance goes through the record's create function. destroy goes through the delete
    // function of the object's own class.
    Orv::SDynamicObject* object = root->newInstance();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getClass(), root);
    EXPECT_FALSE(object->isDefValueObj());
    // The default value object is made during initialisation and carries the default-value mark;
    // objects from newInstance do not.
    EXPECT_TRUE(root->getDefValueObj()->isDefValueObj());
    EXPECT_TRUE(object->destroy());
}

TEST_F(Reflect, RecordsAreBuiltFromThePattern) {
    Orv::SClass* dog = Dog::StaticClass();
    EXPECT_STREQ(dog->getName(), "Dog");
    EXPECT_EQ(dog->getParent(), Animal::StaticClass());
    EXPECT_EQ(Animal::StaticClass()->getParent(), Orv::SDynamicObject::StaticClass());
    EXPECT_EQ(dog->getSize(), sizeof(Dog));
    EXPECT_EQ(Orv::SClassFactory::GetClass("Dog"), dog);
    // Classes declared with ORV_REFLECT_CLASS get a plain SClass record, not an SValueClass.
    EXPECT_EQ(dynamic_cast<Orv::SValueClass*>(dog), nullptr);

    // Children in build order, not owned.
    const auto& children = Animal::StaticClass()->getChildren();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0], dog);

    // The self field types the object as its own class.
    Orv::SField* self = dog->getSelfField();
    EXPECT_STREQ(self->getName(), "this");
    EXPECT_EQ(self->type().type_id(), Orv::EFieldType::Class);
    EXPECT_STREQ(self->type().type_name(), "Dog");
    EXPECT_EQ(self->type().size(), sizeof(Dog));
    Dog object;
    EXPECT_EQ(self->getAddr(&object), static_cast<Orv::SDynamicObject*>(&object));
}

TEST_F(Reflect, ClassTreeTests) {
    Orv::SClass* root = Orv::SDynamicObject::StaticClass();
    Orv::SClass* animal = Animal::StaticClass();
    Orv::SClass* dog = Dog::StaticClass();
    Orv::SClass* shape = Shape::StaticClass();

    struct Case {
        Orv::SClass* self;
        Orv::SClass* other;
        bool descendant;
        bool assignable;
    };
    // isDescendantOf counts a class as its own descendant and is false for null. isAssignableFrom
    // is its mirror image, which the loop checks for every case with a non-null other.
    // Undeletable's record has no parent, so it is not under the root.
    const Case cases[] = {
        {dog, dog, true, true},       {dog, animal, true, false},
        {dog, root, true, false},     {animal, dog, false, true},
        {root, dog, false, true},     {shape, animal, false, false},
        {dog, nullptr, false, false}, {root, root, true, true},
        {root, animal, false, true},  {Undeletable::Record(), root, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.self->getName()) + " / " + (c.other ? c.other->getName() : "null"));
        EXPECT_EQ(c.self->isDescendantOf(c.other), c.descendant);
        EXPECT_EQ(c.self->isAssignableFrom(c.other), c.assignable);
        if (c.other != nullptr) {
            EXPECT_EQ(c.self->isAssignableFrom(c.other), c.other->isDescendantOf(c.self));
        }
    }
}

TEST_F(Reflect, CreatesAndDeletesByNameThroughTheMostDerivedClass) {
    const int before = g_liveAnimals;
    // Looks up "Dog" in the factory and calls its create function, so a whole Dog is built and the
    // counter rises by one.
    Orv::SDynamicObject* object = Orv::SDynamicObjectMaker::NewDynamicObjectFromName("Dog");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getClass(), Dog::StaticClass());
    EXPECT_NE(dynamic_cast<Dog*>(object), nullptr);
    EXPECT_EQ(g_liveAnimals, before + 1);

    // destroy uses Dog's delete function, so Animal's destructor runs and the count returns to
    // where it was.
    EXPECT_TRUE(object->destroy());
    EXPECT_EQ(g_liveAnimals, before);

    Orv::SDynamicObject* fromRecord = Orv::SDynamicObjectMaker::NewDynamicObjectFromClass(Animal::StaticClass());
    ASSERT_NE(fromRecord, nullptr);
    EXPECT_EQ(fromRecord->getClass(), Animal::StaticClass());
    // release deletes through the given record and reports true.
    EXPECT_TRUE(Animal::StaticClass()->release(fromRecord));
    EXPECT_EQ(g_liveAnimals, before);
    EXPECT_EQ(Orv::SDynamicObjectMaker::NewDynamicObjectFromClass(nullptr), nullptr);

    // A delete function ignores objects of other classes.
    Orv::SDynamicObject plain;
    // plain lives on the stack. Dog's delete function must leave it alone, and release still
    // returns true.
    EXPECT_TRUE(Dog::StaticClass()->release(&plain));
}

TEST_F(Reflect, UnknownNamesReportEachInItsOwnWay) {
    Orv::SClass* out = Dog::StaticClass();
    // IsClassExist is the quiet lookup: on a miss it logs nothing and sets the out pointer to
    // nullptr.
    std::string log = CapturedLog([&] { EXPECT_FALSE(Orv::SClassFactory::IsClassExist("Cat", &out)); });
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log, "");
    EXPECT_FALSE(Orv::SClassFactory::IsClassExist("Cat"));

    log = CapturedLog([] { EXPECT_EQ(Orv::SClassFactory::GetClass("Cat"), nullptr); });
    EXPECT_THAT(log, HasSubstr("[Reflect] SClassFactory::GetClass() class: \"Cat\" not exist!. "));

    // NewDynamicObjectFromName logs its own message and does not go through GetClass's logging.
    log = CapturedLog([] { EXPECT_EQ(Orv::SDynamicObjectMaker::NewDynamicObjectFromName("Cat"), nullptr); });
    EXPECT_THAT(log, HasSubstr("class: Cat is not exist!"));
    EXPECT_THAT(log, Not(HasSubstr("SClassFactory::GetClass()")));

    // Lookups are exact: no namespace, case and all.
    EXPECT_FALSE(Orv::SClassFactory::IsClassExist("RegistryTest::Dog"));
    EXPECT_FALSE(Orv::SClassFactory::IsClassExist("dog"));
}

TEST_F(Reflect, AbstractClassHasNoCreateFunction) {
    Orv::SClass* shape = Shape::StaticClass();
    // Having no create function also means no default object, and newInstance logs and returns
    // nullptr.
    EXPECT_EQ(shape->getFunctions().m_create_function, nullptr);
    EXPECT_EQ(shape->getDefValueObj(), nullptr);
    Orv::SDynamicObject* made = nullptr;
    const std::string log = CapturedLog([&] { made = shape->newInstance(); });
    EXPECT_EQ(made, nullptr);
    EXPECT_THAT(log, HasSubstr("[Reflect] SClass::newInstance() class: Shape lost m_create_function!"));
}

TEST_F(Reflect, DestroyWithoutDeleteFunctionKeepsTheObject) {
    Undeletable object;
    bool destroyed = false;
    const std::string log = CapturedLog([&] { destroyed = object.destroy(); });
    // destroy still returns true here but only logs. release on the record reports false, and the
    // object is not freed.
    EXPECT_TRUE(destroyed);
    EXPECT_THAT(log, HasSubstr("[Reflect] SClass::newInstance() class: Undeletable lost m_delete_function!"));
    EXPECT_FALSE(Undeletable::Record()->release(&object));
    // `object` is still alive here and leaves scope normally.
}

TEST_F(Reflect, DuplicateNameKeepsTheFirstRecord) {
    Orv::SClass* first = First::Twin::StaticClass();
    Orv::SClass* second = Second::Twin::StaticClass();
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->getName(), "Twin");
    EXPECT_STREQ(second->getName(), "Twin");
    // Only the first Twin can be found by name. The second record still works through StaticClass,
    // getClass and newInstance, and keeps its own metadata.
    EXPECT_EQ(Orv::SClassFactory::GetClass("Twin"), first);
    EXPECT_STREQ(second->getMetadata("which"), "second");

    Second::Twin twin;
    EXPECT_EQ(twin.getClass(), second);
    Orv::SDynamicObject* made = second->newInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<Second::Twin*>(made), nullptr);
    made->destroy();
}

TEST_F(Reflect, ClassMetadata) {
    Orv::SClass* animal = Animal::StaticClass();
    EXPECT_STREQ(animal->getMetadata("group"), "preset");
    EXPECT_STREQ(animal->getMetadata("display-name"), "15音纸带音乐盒");
    EXPECT_STREQ(animal->getMetadata("sort-id"), "2");
    EXPECT_STREQ(animal->getMetadata("icon"), "icon_paper_music_box_15.svg");
    EXPECT_STREQ(animal->getMetadata("switch_flag"), "PaperStripMusicBox");
    EXPECT_STREQ(animal->getMetadata("formula"), "a=b");
    EXPECT_STREQ(animal->getMetadata("dup"), "1");
    // Keys are case-sensitive, and the empty key matches nothing in this record.
    EXPECT_EQ(animal->getMetadata("Sort-Id"), nullptr);
    EXPECT_EQ(animal->getMetadata("noequals"), nullptr);
    EXPECT_EQ(animal->getMetadata(""), nullptr);
    // Metadata is not inherited: Dog's record has none of Animal's keys.
    EXPECT_EQ(Dog::StaticClass()->getMetadata("group"), nullptr);

    // Blanks are dropped inside values too; pieces without "=" give nothing.
    Orv::SClass record("MetaOnly", nullptr, 8, Orv::RtClass_FuncSet{}, " a = x y ,\tb=\n1,,=empty-key,c=");
    EXPECT_STREQ(record.getMetadata("a"), "xy");
    EXPECT_STREQ(record.getMetadata("b"), "1");
    EXPECT_STREQ(record.getMetadata(""), "empty-key");
    EXPECT_STREQ(record.getMetadata("c"), "");
}

TEST_F(Reflect, GetClassesIsInByteOrder) {
    // Static records registered by hand, so they outlive the test while the factory still holds
    // their addresses.
    static Orv::SClass upper("Zeta", nullptr, 8, Orv::RtClass_FuncSet{});
    static Orv::SClass lower("alpha", nullptr, 8, Orv::RtClass_FuncSet{});
    static Orv::SClass high("\xC3\x84rger", nullptr, 8, Orv::RtClass_FuncSet{});
    Orv::RtAccess::RegisterClass(&high);
    Orv::RtAccess::RegisterClass(&upper);
    Orv::RtAccess::RegisterClass(&lower);

    const Orv::SArray<Orv::SClass*> classes = Orv::SClassFactory::GetClasses();
    std::vector<std::string> names;
    for (Orv::SClass* record : classes) {
        names.emplace_back(record->getName());
    }
    // Each neighbouring pair is compared with memcmp over the shorter length plus one. That way
    // the terminating zero byte takes part, and a name sorts before any longer name it is a prefix
    // of.
    for (size_t i = 1; i < names.size(); ++i) {
        EXPECT_LT(
            std::memcmp(names[i - 1].c_str(), names[i].c_str(), std::min(names[i - 1].size(), names[i].size()) + 1), 0)
            << names[i - 1] << " before " << names[i];
    }
    auto position = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    // Byte order puts upper case before lower case, so "Zeta" comes before "alpha" because 'Z' is
    // below 'a'. The escaped name is expected after "alpha", which follows when bytes compare as
    // unsigned.
    EXPECT_LT(position("Dog"), position("SDynamicObject"));
    EXPECT_LT(position("SDynamicObject"), position("Zeta"));
    EXPECT_LT(position("Zeta"), position("alpha"));
    EXPECT_LT(position("alpha"), position("\xC3\x84rger"));
    // A name that was not found would get position names.size(), so this shows the escaped name is
    // in the list.
    EXPECT_LT(position("\xC3\x84rger"), static_cast<long>(names.size()));
}

TEST_F(Reflect, InitRunsOncePerRecord) {
    static int defaultsMade = 0;
    static int fieldRegistrations = 0;
    struct Late : Orv::SDynamicObject {};
    // A hand-built record. Its create function counts default objects, its delete function frees
    // only Late objects, and the fourth entry counts field registrations.
    static Orv::SClass late(
        "LateRecord", Orv::SDynamicObject::StaticClass(), sizeof(Late),
        Orv::RtClass_FuncSet{[]() -> Orv::SDynamicObject* {
                                 ++defaultsMade;
                                 return new Late();
                             },
                             [](Orv::SDynamicObject* object) { delete dynamic_cast<Late*>(object); }, nullptr,
                             [] { ++fieldRegistrations; }});
    EXPECT_FALSE(late.isInitialized());
    // Registration only adds the record to the factory; initialisation waits for the next Init.
    Orv::RtAccess::RegisterClass(&late);

    // Deferred: fields now, default object later.
    std::string log = CapturedLog([] { Orv::SReflectSystem::Init(true); });
    EXPECT_TRUE(late.isInitialized());
    EXPECT_EQ(fieldRegistrations, 1);
    EXPECT_EQ(defaultsMade, 0);
    EXPECT_EQ(late.getDefValueObj(), nullptr);
    EXPECT_THAT(log, HasSubstr("[Reflect] class: <LateRecord> registered. "));
    EXPECT_THAT(log, Not(HasSubstr("<Dog>"))); // initialised already by SetUp

    // A second Init finds nothing new to initialise: no log, no second field registration, and no
    // default object even though deferral is now off.
    log = CapturedLog([] { Orv::SReflectSystem::Init(false); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(fieldRegistrations, 1);
    EXPECT_EQ(defaultsMade, 0);

    // Called twice, but the create function runs once, so a record that already has a default
    // object is skipped.
    Orv::SReflectSystem::InitDefaultValueObjects();
    Orv::SReflectSystem::InitDefaultValueObjects();
    EXPECT_EQ(defaultsMade, 1);
    ASSERT_NE(late.getDefValueObj(), nullptr);
}

TEST_F(Reflect, EnumRecords) {
    Orv::SClass* record = Orv::SClassFactory::GetClass("ETrigger");
    auto* triggers = dynamic_cast<Orv::SEnumClass*>(record);
    ASSERT_NE(triggers, nullptr);
    // The enum record's size follows the int8_t underlying type; it has no parent and no create
    // function.
    EXPECT_EQ(triggers->getSize(), 1);
    EXPECT_EQ(triggers->getParent(), nullptr);
    EXPECT_EQ(triggers->getFunctions().m_create_function, nullptr);
    ASSERT_EQ(triggers->getItems().size(), 3);
    EXPECT_STREQ(triggers->getItems()[0]->getName(), "Pizzicato");
    EXPECT_STREQ(triggers->getItems()[2]->getName(), "Again");

    // The first item with a value is the one found by value; every name still finds its own item.
    EXPECT_STREQ(triggers->getItemByValue(1)->getName(), "Pizzicato");
    // For value 1 the first registered item, Pizzicato, is the one found, while the name "Again"
    // still finds its own item, which also has value 1.
    EXPECT_EQ(triggers->getItemByName("Again"), triggers->getItems()[2]);
    EXPECT_EQ(triggers->getItemByName("Again")->getValue(), 1);
    EXPECT_STREQ(triggers->getItemByValue(2)->getMetadata("display-name"), "持续");
    // Item metadata keys are case-sensitive too.
    EXPECT_EQ(triggers->getItemByValue(2)->getMetadata("Display-Name"), nullptr);

    // Aliases: blanks dropped, a leading digit rejected, a trailing comma gives the empty alias.
    EXPECT_EQ(triggers->getItemByName("pizz"), triggers->getItems()[0]);
    EXPECT_EQ(triggers->getItemByName("plucked"), triggers->getItems()[0]);
    EXPECT_EQ(triggers->getItemByName(""), triggers->getItems()[0]);

    // This alias was refused at registration, so the name lookup misses and logs.
    std::string log = CapturedLog([&] { EXPECT_EQ(triggers->getItemByName("9lives"), nullptr); });
    EXPECT_THAT(log, HasSubstr("[Reflect] SEnumClass::getItemByName() Item \"9lives\" does not exist!"));
    // A miss by value logs the number that was asked for.
    log = CapturedLog([&] { EXPECT_EQ(triggers->getItemByValue(-3), nullptr); });
    EXPECT_THAT(log, HasSubstr("[Reflect] SEnumClass::getItemByValue() Item \"-3\" does not exist!"));

    auto* styles = dynamic_cast<Orv::SEnumClass*>(Orv::SClassFactory::GetClass("EStyle"));
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->getItemByName("classic")->getValue(), 1);
    EXPECT_STREQ(styles->getItemByValue(0)->getMetadata("display-name"), "不添加");
}

TEST_F(Reflect, DigitAliasIsRejectedWithAWarning) {
    // Static, so the record outlives the test.
    static Orv::SEnumClass record("EDigits", nullptr, 1, Orv::RtClass_FuncSet{});
    const std::string log = CapturedLog([] {
        // RegisterEnum takes each item as a value, a name and an alias text. Aliases that start
        // with a digit are logged and dropped, and the rest are registered.
        Orv::RtAccess::RegisterEnum(&record, {{0, "Zero", "0zero,nought"}, {1, "One", "one,1"}});
    });
    EXPECT_THAT(log, HasSubstr("alias name: \"0zero\" starts with a number!"));
    EXPECT_THAT(log, HasSubstr("alias name: \"1\" starts with a number!"));
    EXPECT_EQ(record.getItemByName("nought")->getValue(), 0);
    EXPECT_EQ(record.getItemByName("one")->getValue(), 1);
}

// A class registered by another shared library is created, tested and deleted from here.
TEST_F(Reflect, ClassFromAnotherLibrary) {
#ifndef QVK_REFLECT_PLUGIN
    GTEST_SKIP() << "the reflect_plugin library is not part of this build";
#else
    // Before the library is loaded the name is unknown. The lookup right after dlopen shows that
    // loading registers the library's class and enum records.
    EXPECT_FALSE(Orv::SClassFactory::IsClassExist("PluginGadget"));
    // Never closed: the factory keeps the library's records for the life of the process.
    void* library = dlopen(QVK_REFLECT_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();

    Orv::SClass* gadget = nullptr;
    ASSERT_TRUE(Orv::SClassFactory::IsClassExist("PluginGadget", &gadget));
    EXPECT_EQ(gadget->getParent(), Orv::SDynamicObject::StaticClass());
    EXPECT_TRUE(gadget->isDescendantOf(Orv::SDynamicObject::StaticClass()));
    EXPECT_TRUE(Orv::SDynamicObject::StaticClass()->isAssignableFrom(gadget));
    EXPECT_STREQ(gadget->getMetadata("display-name"), "Gadget");
    EXPECT_TRUE(Orv::SClassFactory::IsClassExist("EPluginMode"));

    // Initialises the records that came with the library, giving the gadget its fields and its
    // default object.
    Orv::SReflectSystem::Init(false);
    ASSERT_NE(gadget->getDefValueObj(), nullptr);
    Orv::SField* volume = gadget->getField("m_Volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->type().type_id(), Orv::EFieldType::Float);
    Orv::SField* mode = gadget->getField("mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->type().type_id(), Orv::EFieldType::Enum);

    // A counter exported by the library, used to check creation and destruction across the library
    // boundary.
    auto liveCount = reinterpret_cast<int (*)()>(dlsym(library, "ReflectPluginLiveGadgets"));
    ASSERT_NE(liveCount, nullptr);
    const int before = liveCount();
    Orv::SDynamicObject* object = Orv::SDynamicObjectMaker::NewDynamicObjectFromName("PluginGadget");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getClass(), gadget);
    EXPECT_EQ(liveCount(), before + 1);
    EXPECT_EQ(*static_cast<float*>(volume->getAddr(object)), 0.5f);
    // As the test expects, isModified compares the field with the default object's value of 0.5,
    // so writing 0.75 turns it true.
    EXPECT_FALSE(gadget->isModified("m_Volume", object));
    *static_cast<float*>(volume->getAddr(object)) = 0.75f;
    EXPECT_TRUE(gadget->isModified("m_Volume", object));
    EXPECT_TRUE(object->destroy());
    EXPECT_EQ(liveCount(), before);
#endif
}
