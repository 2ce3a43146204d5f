#include "qvkeditor/generator/Generator_PDFProgram.h"

namespace Qvk {

ORV_REFLECT_CLASS(Generator_PDFProgram, GeneratorProgram)
ORV_REFLECT_FIELDS(Generator_PDFProgram) {}

Generator_PDFProgram::Generator_PDFProgram(DrawingGenerator* drawingGenerator) : GeneratorProgram(drawingGenerator)
{
}

Generator_PDFProgram::~Generator_PDFProgram()
{
    destroyPages();
}

void Generator_PDFProgram::destroyPages()
{
    for (Page* page : m_pages) {
        delete page;
    }
    m_pages.clear();
}

void Generator_PDFProgram::generator()
{
    destroyPages();
    onGenerator();
}

Orv::U8String Generator_PDFProgram::getDisplayName()
{
    return Orv::U8String("PDF");
}

Orv::U8String Generator_PDFProgram::getSuffix()
{
    return Orv::U8String("pdf");
}

void Generator_PDFProgram::onGenerator() {}

Generator_PDFProgram::Page* Generator_PDFProgram::newPage(const Orv::SVec2& size)
{
    auto* page = new Page(size);
    m_pages.append(page);
    return page;
}

} // namespace Qvk
