/*
 * Builds a constant-initialised table of the engine's reflection classes and enumerations, and
 * registers them in the table's order from one early static object. Each class entry pairs a
 * class's StaticClass with its parent's, checks at compile time that the parent is a base, and
 * records a value-object or object kind. Each enumeration entry points at a function that builds
 * and fills its record on first call. The registrar calls every entry's record function, lets
 * enumerations register themselves inside that call, and passes the other records to
 * RtAccess::RegisterClass. List exposes the same table.
 */
#include "qvkeditor/registration/EngineClasses.h"

#include "orvcore/geometry/SSize.h"
#include "orvcore/reflect/RtAccess.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SEnumClass.h"
#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/Effect_Chorus.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/generator/DG_PaperStripMusicBox.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/GP_PaperStripMusicBox_PDFProgram.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"
#include "qvkeditor/generator/GeneratorProgram.h"
#include "qvkeditor/generator/GeneratorStyle.h"
#include "qvkeditor/generator/Generator_PDFProgram.h"
#include "qvkeditor/generator/PaperSize.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/FreeInstrument.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_PaperStripMusicBox.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/instrument/SoundRange.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/project/ENoteTriggerMode.h"

#include <cassert>
#include <type_traits>

namespace Qvk {

namespace {

using Kind = EngineClasses::Kind;
using Entry = EngineClasses::Entry;

// The kind follows from the type. For example, Timbre, whose parent here is SDynamicValueObject,
// comes out as ValueObject.
template <typename T, typename Parent> constexpr Entry ClassEntry(const char* name) {
    static_assert(std::is_base_of_v<Parent, T>, "the reflection parent must be a base of the class");
    constexpr Kind kind = std::is_base_of_v<Orv::SDynamicValueObject, T> ? Kind::ValueObject : Kind::Object;
    // The entry stores the StaticClass functions, not their results, so no record is built while
    // the table is constant-initialised.
    return {name, kind, &T::StaticClass, &Parent::StaticClass};
}

// The plain instrument classes have value-class records without being value objects: they are written to
// JSON without a "class" key.
template <typename T, typename Parent> constexpr Entry ValueRecordEntry(const char* name) {
    static_assert(std::is_base_of_v<Parent, T>, "the reflection parent must be a base of the class");
    // Unlike ClassEntry, this never inspects the base classes: the kind is always ValueObject.
    return {name, Kind::ValueObject, &T::StaticClass, &Parent::StaticClass};
}

// Enumeration records: one byte per value, no parent, items in the order given; each is built and filled
// once (first use may come from any thread) and registers itself with the factory when it is built.
Orv::SClass* EDG_InteriorTitleRecord() {
    static Orv::SEnumClass record("EDG_InteriorTitle", nullptr, 1, Orv::RtClass_FuncSet{});
    // The comma expression runs RegisterEnum once, as the initialiser of a static bool, so filling
    // shares the same one-time guarded initialisation as the record. The bool itself is never
    // read.
    [[maybe_unused]] static const bool filled =
        (Orv::RtAccess::RegisterEnum(&record, {{0, "Without", nullptr, "display-name=不添加"},
                                               {1, "OnlyFirstPage", nullptr, "display-name=仅在第一页添加"},
                                               {2, "EveryPage", nullptr, "display-name=每页都添加"}}),
         true);
    return &record;
}

Orv::SClass* EDG_LineStyleRecord() {
    // Built and filled the same way as the record above, with two items.
    static Orv::SEnumClass record("EDG_LineStyle", nullptr, 1, Orv::RtClass_FuncSet{});
    [[maybe_unused]] static const bool filled =
        (Orv::RtAccess::RegisterEnum(
             &record, {{0, "Dashed", nullptr, "display-name=虚线"}, {1, "SolidLine", nullptr, "display-name=实线"}}),
         true);
    return &record;
}

Orv::SClass* EDG_SplicingTypeRecord() {
    static Orv::SEnumClass record("EDG_SplicingType", nullptr, 1, Orv::RtClass_FuncSet{});
    [[maybe_unused]] static const bool filled =
        (Orv::RtAccess::RegisterEnum(&record, {{0, "Flat", nullptr, "display-name=平切"},
                                               {1, "Bevel", nullptr, "display-name=斜切"},
                                               {2, "Arrow", nullptr, "display-name=箭头"}}),
         true);
    return &record;
}

// No item 0: a channel's mode 0 means "follow the instrument".
Orv::SClass* ENoteTriggerModeRecord() {
    // Items take the enumerators' own values rather than literal numbers, and carry no
    // display-name metadata.
    static Orv::SEnumClass record("ENoteTriggerMode", nullptr, 1, Orv::RtClass_FuncSet{});
    [[maybe_unused]] static const bool filled =
        (Orv::RtAccess::RegisterEnum(
             &record, {{ENoteTriggerMode::Pizzicato, "Pizzicato"}, {ENoteTriggerMode::Sustain, "Sustain"}}),
         true);
    return &record;
}

// An enumeration has no parent, and its record pointer is the builder function itself, which the
// registrar calls later.
constexpr Entry EnumEntry(const char* name, Orv::SClass* (*record)()) {
    return {name, Kind::Enumeration, record, nullptr};
}

// The registration order. A class added to the engine gets its line here, at its place in the order.
// Constant-initialised, so it is complete before any static object of the library runs.
constexpr Entry Entries[] = {
    ClassEntry<DrawingGenerator, Orv::SDynamicObject>("DrawingGenerator"),
    ClassEntry<GeneratorProgram, Orv::SDynamicObject>("GeneratorProgram"),
    ClassEntry<GeneratorStyle, Orv::SDynamicObject>("GeneratorStyle"),
    ClassEntry<Generator_PDFProgram, GeneratorProgram>("Generator_PDFProgram"),
    ClassEntry<PaperSize, Orv::SSize>("PaperSize"),
    ClassEntry<Effect, Orv::SDynamicObject>("Effect"),
    ClassEntry<Effect_Equalizer, Effect>("Effect_Equalizer"),
    ClassEntry<Effect_Limiter, Effect>("Effect_Limiter"),
    ClassEntry<Effect_Reverb, Effect>("Effect_Reverb"),
    ClassEntry<DG_PaperStripMusicBox, DrawingGenerator>("DG_PaperStripMusicBox"),
    EnumEntry("EDG_InteriorTitle", &EDG_InteriorTitleRecord),
    EnumEntry("EDG_LineStyle", &EDG_LineStyleRecord),
    EnumEntry("EDG_SplicingType", &EDG_SplicingTypeRecord),
    ClassEntry<GP_PaperStripMusicBox_PDFProgram, Generator_PDFProgram>("GP_PaperStripMusicBox_PDFProgram"),
    ClassEntry<GS_PaperStripMusicBox_Style, GeneratorStyle>("GS_PaperStripMusicBox_Style"),
    EnumEntry("ENoteTriggerMode", &ENoteTriggerModeRecord),
    ValueRecordEntry<Instrument, Orv::SDynamicObject>("Instrument"),
    ClassEntry<Timbre, Orv::SDynamicValueObject>("Timbre"),
    ValueRecordEntry<FixedInstrument, Instrument>("FixedInstrument"),
    ClassEntry<SoundRange, Orv::SDynamicValueObject>("SoundRange"),
    ValueRecordEntry<FreeInstrument, Instrument>("FreeInstrument"),
    ValueRecordEntry<GeneralInstrument, FixedInstrument>("GeneralInstrument"),
    ClassEntry<Instrument_PaperStripMusicBox, FixedInstrument>("Instrument_PaperStripMusicBox"),
    ClassEntry<Instrument_Preset_PaperStripMusicBox_15Note, Instrument_PaperStripMusicBox>(
        "Instrument_Preset_PaperStripMusicBox_15Note"),
    ClassEntry<Instrument_Preset_PaperStripMusicBox_20Note, Instrument_PaperStripMusicBox>(
        "Instrument_Preset_PaperStripMusicBox_20Note"),
    ClassEntry<Instrument_Preset_PaperStripMusicBox_30Note, Instrument_PaperStripMusicBox>(
        "Instrument_Preset_PaperStripMusicBox_30Note"),
    ClassEntry<Effect_Chorus, Effect>("Effect_Chorus"),
    ClassEntry<Effect_Compressor, Effect>("Effect_Compressor"),
};

// Registers the list in order. Runs ahead of the library's ordinary static objects, among them the
// per-class registration objects, so that the list alone decides the order.
class EngineClassRegistrar {
public:
    EngineClassRegistrar() {
        for (const Entry& entry : Entries) {
            // For an enumeration, this first call builds the record and runs RegisterEnum, so the
            // loop must not register it again as a class.
            Orv::SClass* const record = entry.record(); // an enumeration registers itself here
            assert(record != nullptr);
            if (entry.kind != Kind::Enumeration) {
                Orv::RtAccess::RegisterClass(record);
            }
        }
    }
};

// The init_priority attribute runs this constructor ahead of the library's objects of default
// priority, so the table, not link order, fixes the registration order.
__attribute__((init_priority(1000))) const EngineClassRegistrar s_engineClassRegistrar;

} // namespace

// Returns a view of the static table itself, so the span stays valid for the program's whole life
// and lists entries in registration order.
std::span<const Entry> EngineClasses::List() {
    return Entries;
}

} // namespace Qvk
