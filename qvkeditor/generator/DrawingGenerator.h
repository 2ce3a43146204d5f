#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

class GeneratorProgram;
class Instrument;

// Turns an instrument's project into printable output through one of its programs. The generator owns
// its programs and knows which one is selected; its instrument owns the generator. User-interface thread
// only.
class DrawingGenerator : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(DrawingGenerator);

public:
    // Set by the application at start-up: an identifier text that the PDF writer stores as the
    // document's author and the paper-strip layout writes onto its pages. Null: none.
    static Orv::U8String (*GGuidCallback)();

    // No programs, none selected, no instrument.
    DrawingGenerator() = default;
    // A copy would be a second owner of the programs, so generators are not copied.
    DrawingGenerator(const DrawingGenerator&) = delete;
    DrawingGenerator& operator=(const DrawingGenerator&) = delete;
    // Destroys every program.
    ~DrawingGenerator() override;

    Orv::SArray<GeneratorProgram*>& getPrograms() { return m_programs; }
    const Orv::SArray<GeneratorProgram*>& getPrograms() const { return m_programs; }

    // Selects a program by index, unchecked (-1 or an index past the list selects none), and marks the
    // project modified when the generator's instrument has one.
    void setProgram(int index);
    int getCurrentProgramIndex() const { return m_currentProgram; }
    // The selected program, or null when none is selected.
    GeneratorProgram* getCurrentProgram() const;

    // Runs the selected program; nothing when none is selected.
    void generator();
    // Saves through the selected program (UTF-8 path); false when none is selected.
    bool save(const Orv::U8String& path);

    Instrument* getInstrument() const { return m_instrument; }
    // The back link to the owning instrument; set by Instrument::SetupDrawingGenerator.
    void setInstrument(Instrument* instrument) { m_instrument = instrument; }

protected:
    // Takes ownership of `program`, appends it and gives it a style and a separate default style, each
    // from the program's own onCreateStyle. Concrete generators call it from their constructors.
    void registerGeneratorProgram(GeneratorProgram* program);

private:
    Orv::SArray<GeneratorProgram*> m_programs; // owned
    int32_t m_currentProgram = -1;
    Instrument* m_instrument = nullptr;
};

} // namespace Qvk
