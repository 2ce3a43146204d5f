/*
 * Keeps a generator's owned programs and the index of the selected one. Running and saving go to
 * the selected program, and registration gives each program a style and a default style.
 */
#include "qvkeditor/generator/DrawingGenerator.h"

#include "qvkeditor/generator/GeneratorProgram.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

ORV_REFLECT_CLASS(DrawingGenerator, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(DrawingGenerator) {}

Orv::U8String (*DrawingGenerator::GGuidCallback)() = nullptr;

DrawingGenerator::~DrawingGenerator() {
    for (GeneratorProgram* program : m_programs) {
        if (program != nullptr) {
            // Each program that is not null is released through its own destroy().
            program->destroy();
        }
    }
    m_programs.clear();
}

void DrawingGenerator::setProgram(int index) {
    // The project is marked modified even when the index does not change.
    m_currentProgram = index;
    if (m_instrument != nullptr && m_instrument->getProject() != nullptr) {
        m_instrument->getProject()->markModified();
    }
}

GeneratorProgram* DrawingGenerator::getCurrentProgram() const {
    if (m_currentProgram < 0 || m_currentProgram >= m_programs.size()) {
        return nullptr;
    }
    return m_programs[static_cast<unsigned int>(m_currentProgram)];
}

void DrawingGenerator::generator() {
    if (GeneratorProgram* program = getCurrentProgram()) {
        program->generator();
    }
}

bool DrawingGenerator::save(const Orv::U8String& path) {
    GeneratorProgram* program = getCurrentProgram();
    return program != nullptr && program->save(path);
}

void DrawingGenerator::registerGeneratorProgram(GeneratorProgram* program) {
    if (program == nullptr) {
        return;
    }
    m_programs.append(program);
    // onCreateStyle is called twice, so the style and the default style are separate objects;
    // resetStyle can then copy one onto the other.
    program->m_style = program->onCreateStyle();
    program->m_defaultStyle = program->onCreateStyle();
}

} // namespace Qvk
