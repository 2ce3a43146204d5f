/*
 * Base of the generator programs. Each program gets a run-wide serial number at construction and
 * releases both of its styles on destruction. It finds its project through the generator's
 * instrument, and can reset its style from the default style. The output hooks are empty here.
 */
#include "qvkeditor/generator/GeneratorProgram.h"

#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/GeneratorStyle.h"
#include "qvkeditor/instrument/Instrument.h"

#include <atomic>

namespace Qvk {

ORV_REFLECT_CLASS(GeneratorProgram, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(GeneratorProgram) {}

namespace {

// Atomic, so programs built on different threads still get distinct numbers; the pre-increment
// makes the first serial 1.
uint64_t NextSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

} // namespace

GeneratorProgram::GeneratorProgram() : m_serial(NextSerial()) {}

GeneratorProgram::GeneratorProgram(DrawingGenerator* drawingGenerator)
    : m_drawingGenerator(drawingGenerator), m_serial(NextSerial()) {}

// Either style may still be null, for example for a program created by class name that never had
// styles.
GeneratorProgram::~GeneratorProgram() {
    if (m_style != nullptr) {
        m_style->destroy();
    }
    if (m_defaultStyle != nullptr) {
        m_defaultStyle->destroy();
    }
}

void GeneratorProgram::generator() {}

bool GeneratorProgram::save(const Orv::U8String& /*path*/) {
    return false;
}

Orv::U8String GeneratorProgram::getDisplayName() {
    return Orv::U8String();
}

Orv::U8String GeneratorProgram::getSuffix() {
    return Orv::U8String();
}

GeneratorStyle* GeneratorProgram::onCreateStyle() {
    return new GeneratorStyle();
}

Project* GeneratorProgram::getProject() const {
    if (m_drawingGenerator == nullptr || m_drawingGenerator->getInstrument() == nullptr) {
        return nullptr;
    }
    return m_drawingGenerator->getInstrument()->getProject();
}

void GeneratorProgram::resetStyle() {
    if (m_style == nullptr || m_defaultStyle == nullptr) {
        return;
    }
    // The style's own class is used, so the reset covers the concrete style's fields and not only
    // those of GeneratorStyle.
    m_style->getClass()->reset("this", m_style, m_defaultStyle);
}

} // namespace Qvk
