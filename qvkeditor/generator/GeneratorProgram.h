#pragma once

#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

class DrawingGenerator;
class GeneratorStyle;
class Project;

// One way in which a drawing generator produces output (for example a PDF document), with a style the
// user edits and a default style that keeps the program's defaults. The program owns both styles; its
// generator owns the program. User-interface thread only.
class GeneratorProgram : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(GeneratorProgram);

public:
    // No styles and no generator (what creation by class name gives).
    GeneratorProgram();
    // For the generator that will register this program (DrawingGenerator::registerGeneratorProgram).
    explicit GeneratorProgram(DrawingGenerator* drawingGenerator);
    // A copy would be a second owner of the styles, so programs are not copied.
    GeneratorProgram(const GeneratorProgram&) = delete;
    GeneratorProgram& operator=(const GeneratorProgram&) = delete;
    ~GeneratorProgram() override;

    // Builds the output; the base does nothing.
    virtual void generator();
    // Writes the output to a file (UTF-8 path); the base writes nothing and returns false.
    virtual bool save(const Orv::U8String& path);
    // Name shown to the user; the base gives "".
    virtual Orv::U8String getDisplayName();
    // File name extension without the dot; the base gives "".
    virtual Orv::U8String getSuffix();

    GeneratorStyle* getStyle() const { return m_style; }
    GeneratorStyle* getDefaultStyle() const { return m_defaultStyle; }
    DrawingGenerator* getDrawingGenerator() const { return m_drawingGenerator; }
    // A number no other program made in this run has (from 1 up): tells a new program from an old one that
    // happened to stand at the same address.
    uint64_t getSerial() const { return m_serial; }
    // The project of the generator's instrument; null when the program is not attached that far.
    Project* getProject() const;
    // Makes the style a field-by-field copy of the default style; nothing without both styles.
    void resetStyle();

protected:
    // A new style owned by the caller; the base makes a plain GeneratorStyle.
    virtual GeneratorStyle* onCreateStyle();

private:
    friend class DrawingGenerator;

    GeneratorStyle* m_style = nullptr;        // owned
    GeneratorStyle* m_defaultStyle = nullptr; // owned
    DrawingGenerator* m_drawingGenerator = nullptr;
    uint64_t m_serial = 0;
};

} // namespace Qvk
