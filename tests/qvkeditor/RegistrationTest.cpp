/*
 * Checks the engine's class registration against two hand-kept tables. Order lists every class in
 * registration order with its kind and parent, and Items lists each enumeration's items. The tests
 * require that Qvk::EngineClasses::List() names the same classes in the same order, and that the
 * factory returns the very record the list holds, with the right kind and parent. Every object
 * class that has a create function must be creatable and releasable by name, and each enumeration
 * must expose its items in order with their display-name metadata.
 */
#include "qvkeditor/registration/EngineClasses.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SEnumItem.h"
#include "orvcore/reflect/SValueClass.h"
#include "qvkeditor/instrument/Instrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kind = Qvk::EngineClasses::Kind;

// One row of Order, which is the only source of expectations here; tests find a row by comparing
// names.
struct Expected {
    const char* name;
    const char* parent; // registered name of the reflection parent's record; null for enumerations
    Kind kind;
};

// The engine's registration order. Value objects deriving from SDynamicValueObject have SDynamicObject's
// record as their parent record.
const Expected Order[] = {
    {"DrawingGenerator", "SDynamicObject", Kind::Object},
    {"GeneratorProgram", "SDynamicObject", Kind::Object},
    {"GeneratorStyle", "SDynamicObject", Kind::Object},
    {"Generator_PDFProgram", "GeneratorProgram", Kind::Object},
    {"PaperSize", "SSize", Kind::ValueObject},
    {"Effect", "SDynamicObject", Kind::Object},
    {"Effect_Equalizer", "Effect", Kind::Object},
    {"Effect_Limiter", "Effect", Kind::Object},
    {"Effect_Reverb", "Effect", Kind::Object},
    {"DG_PaperStripMusicBox", "DrawingGenerator", Kind::Object},
    {"EDG_InteriorTitle", nullptr, Kind::Enumeration},
    {"EDG_LineStyle", nullptr, Kind::Enumeration},
    {"EDG_SplicingType", nullptr, Kind::Enumeration},
    {"GP_PaperStripMusicBox_PDFProgram", "Generator_PDFProgram", Kind::Object},
    {"GS_PaperStripMusicBox_Style", "GeneratorStyle", Kind::Object},
    {"ENoteTriggerMode", nullptr, Kind::Enumeration},
    {"Instrument", "SDynamicObject", Kind::ValueObject},
    {"Timbre", "SDynamicObject", Kind::ValueObject},
    {"FixedInstrument", "Instrument", Kind::ValueObject},
    {"SoundRange", "SDynamicObject", Kind::ValueObject},
    {"FreeInstrument", "Instrument", Kind::ValueObject},
    {"GeneralInstrument", "FixedInstrument", Kind::ValueObject},
    {"Instrument_PaperStripMusicBox", "FixedInstrument", Kind::Object},
    {"Instrument_Preset_PaperStripMusicBox_15Note", "Instrument_PaperStripMusicBox", Kind::Object},
    {"Instrument_Preset_PaperStripMusicBox_20Note", "Instrument_PaperStripMusicBox", Kind::Object},
    {"Instrument_Preset_PaperStripMusicBox_30Note", "Instrument_PaperStripMusicBox", Kind::Object},
    {"Effect_Chorus", "Effect", Kind::Object},
    {"Effect_Compressor", "Effect", Kind::Object},
};

// Comparing whole name vectors checks the count and the order at once, so an extra, missing or
// moved class fails here even when every other test passes.
TEST(EngineRegistration, ListFollowsTheRegistrationOrder) {
    std::vector<std::string> listed;
    for (const auto& entry : Qvk::EngineClasses::List()) {
        listed.emplace_back(entry.name);
    }
    std::vector<std::string> expected;
    for (const Expected& e : Order) {
        expected.emplace_back(e.name);
    }
    EXPECT_EQ(listed, expected);
}

// For each listed entry, this finds its row in Order by a linear search, where a later row with
// the same name would win. It then checks the factory record against that row. Enumerations must
// be SEnumClass records with no parent and a size of 1. Object kinds must have the named parent,
// and that parent must be the same pointer the entry's parent() returns.
TEST(EngineRegistration, EveryEntryIsRegisteredOnceWithItsParentAndKind) {
    for (const auto& entry : Qvk::EngineClasses::List()) {
        SCOPED_TRACE(entry.name);
        const Expected* expected = nullptr;
        for (const Expected& e : Order) {
            if (std::string(e.name) == entry.name) {
                expected = &e;
            }
        }
        // A listed name with no row in Order ends the checks for that entry only; the loop
        // continues through SCOPED_TRACE.
        ASSERT_NE(expected, nullptr);
        Orv::SClass* registered = nullptr;
        ASSERT_TRUE(Orv::SClassFactory::IsClassExist(entry.name, &registered));
        // The factory holds the list's record, not a second one built elsewhere.
        EXPECT_EQ(registered, entry.record());
        EXPECT_STREQ(registered->getName(), entry.name);
        EXPECT_EQ(entry.kind, expected->kind);
        switch (expected->kind) {
        case Kind::Enumeration:
            EXPECT_NE(dynamic_cast<Orv::SEnumClass*>(registered), nullptr);
            EXPECT_EQ(registered->getParent(), nullptr);
            EXPECT_EQ(registered->getSize(), 1);
            EXPECT_EQ(entry.parent, nullptr);
            break;
        case Kind::ValueObject:
        case Kind::Object:
            // The SValueClass cast separates the two object kinds: it must succeed for ValueObject
            // rows and fail for Object rows.
            EXPECT_EQ(dynamic_cast<Orv::SValueClass*>(registered) != nullptr, expected->kind == Kind::ValueObject);
            ASSERT_NE(registered->getParent(), nullptr);
            EXPECT_STREQ(registered->getParent()->getName(), expected->parent);
            EXPECT_EQ(registered->getParent(), entry.parent());
            break;
        }
    }
}

// Enumerations and records whose create function is null are skipped. Each object that is made
// must report its own record as its class, and release through that record must succeed.
TEST(EngineRegistration, ConcreteClassesAreCreatedByName) {
    int created = 0;
    for (const auto& entry : Qvk::EngineClasses::List()) {
        SCOPED_TRACE(entry.name);
        Orv::SClass* const record = Orv::SClassFactory::GetClass(entry.name);
        ASSERT_NE(record, nullptr);
        if (entry.kind == Kind::Enumeration || record->getFunctions().m_create_function == nullptr) {
            continue;
        }
        Orv::SDynamicObject* const object = record->newInstance();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getClass(), record);
        EXPECT_TRUE(record->release(object));
        ++created;
    }
    // The lower bound keeps the skip condition from silently passing a list where almost nothing
    // could be created.
    EXPECT_GE(created, 15);

    // The 20-note preset also ties reflection to real C++ inheritance: its record descends from
    // Instrument's static class, and the object casts to Qvk::Instrument.
    Orv::SDynamicObject* const box =
        Orv::SClassFactory::GetClass("Instrument_Preset_PaperStripMusicBox_20Note")->newInstance();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getClass()->isDescendantOf(Qvk::Instrument::StaticClass()));
    EXPECT_NE(dynamic_cast<Qvk::Instrument*>(box), nullptr);
    box->getClass()->release(box);
}

// One expected enumeration item. Rows for the same enumeration appear in Items in the order the
// record must list them.
struct Item {
    const char* enumeration;
    int value;
    const char* name;
    const char* displayName; // null: no metadata
};

const Item Items[] = {
    {"EDG_InteriorTitle", 0, "Without", "不添加"},
    {"EDG_InteriorTitle", 1, "OnlyFirstPage", "仅在第一页添加"},
    {"EDG_InteriorTitle", 2, "EveryPage", "每页都添加"},
    {"EDG_LineStyle", 0, "Dashed", "虚线"},
    {"EDG_LineStyle", 1, "SolidLine", "实线"},
    {"EDG_SplicingType", 0, "Flat", "平切"},
    {"EDG_SplicingType", 1, "Bevel", "斜切"},
    {"EDG_SplicingType", 2, "Arrow", "箭头"},
    {"ENoteTriggerMode", 1, "Pizzicato", nullptr},
    {"ENoteTriggerMode", 2, "Sustain", nullptr},
};

// For each enumeration, this collects its rows from Items in table order and requires the same
// item count. It then checks item i against row i by value and name, through both lookups, and by
// its display-name metadata. A null displayName means getMetadata must return null.
TEST(EngineRegistration, EnumerationItemsInOrderWithTheirDisplayNames) {
    for (const char* name : {"EDG_InteriorTitle", "EDG_LineStyle", "EDG_SplicingType", "ENoteTriggerMode"}) {
        SCOPED_TRACE(name);
        const auto* record = dynamic_cast<Orv::SEnumClass*>(Orv::SClassFactory::GetClass(name));
        ASSERT_NE(record, nullptr);
        std::vector<const Item*> expected;
        for (const Item& item : Items) {
            if (std::string(item.enumeration) == name) {
                expected.push_back(&item);
            }
        }
        ASSERT_EQ(record->getItems().size(), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const Orv::SEnumItem* item = record->getItems()[static_cast<unsigned>(i)];
            EXPECT_EQ(item->getValue(), expected[i]->value);
            EXPECT_STREQ(item->getName(), expected[i]->name);
            EXPECT_EQ(record->getItemByName(expected[i]->name), item);
            // getItemByValue takes a signed char, so expected values must fit that range; for
            // example, ENoteTriggerMode's 1 and 2 do.
            EXPECT_EQ(record->getItemByValue(static_cast<signed char>(expected[i]->value)), item);
            const char* displayName = item->getMetadata("display-name");
            if (expected[i]->displayName == nullptr) {
                EXPECT_EQ(displayName, nullptr);
            } else {
                EXPECT_STREQ(displayName, expected[i]->displayName);
            }
        }
    }

    const auto* modes = dynamic_cast<Orv::SEnumClass*>(Orv::SClassFactory::GetClass("ENoteTriggerMode"));
    ASSERT_NE(modes, nullptr);
    EXPECT_STREQ(modes->getItemByValue(1)->getName(), "Pizzicato");
    // ENoteTriggerMode defines only the values 1 and 2, so a lookup of 0 must find nothing, and
    // the message records what 0 stands for.
    EXPECT_EQ(modes->getItemByValue(0), nullptr) << "0 means: follow the instrument";
    const auto* lines = dynamic_cast<Orv::SEnumClass*>(Orv::SClassFactory::GetClass("EDG_LineStyle"));
    ASSERT_NE(lines, nullptr);
    // This spot check repeats one row of Items through the name lookup, to confirm that both value
    // and metadata come from the same item.
    EXPECT_EQ(lines->getItemByName("SolidLine")->getValue(), 1);
    EXPECT_STREQ(lines->getItemByName("SolidLine")->getMetadata("display-name"), "实线");
}

} // namespace
