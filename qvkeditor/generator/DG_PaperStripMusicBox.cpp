#include "qvkeditor/generator/DG_PaperStripMusicBox.h"

#include "qvkeditor/generator/GP_PaperStripMusicBox_PDFProgram.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"

namespace Qvk {

namespace {

// The default object of this class owns a program with two styles and releases them through their class
// records when the library unloads. Records are destroyed in the reverse order of their construction, so
// the program's and the style's records are completed before this class's record (which takes this as
// its metadata argument). Registration order is not affected: the engine's class list decides it.
const char* OwnedRecordsFirst() {
    GP_PaperStripMusicBox_PDFProgram::StaticClass();
    GS_PaperStripMusicBox_Style::StaticClass();
    return nullptr;
}

} // namespace

ORV_REFLECT_CLASS(DG_PaperStripMusicBox, DrawingGenerator, OwnedRecordsFirst())
ORV_REFLECT_FIELDS(DG_PaperStripMusicBox) {}

DG_PaperStripMusicBox::DG_PaperStripMusicBox() {
    registerGeneratorProgram(new GP_PaperStripMusicBox_PDFProgram(this));
}

GP_PaperStripMusicBox_PDFProgram* DG_PaperStripMusicBox::getPaperStripProgram() const {
    if (getPrograms().size() == 0) {
        return nullptr;
    }
    return dynamic_cast<GP_PaperStripMusicBox_PDFProgram*>(getPrograms()[0]);
}

GS_PaperStripMusicBox_Style* DG_PaperStripMusicBox::getDefaultStyle() const {
    GP_PaperStripMusicBox_PDFProgram* const program = getPaperStripProgram();
    return program != nullptr ? dynamic_cast<GS_PaperStripMusicBox_Style*>(program->getDefaultStyle()) : nullptr;
}

void DG_PaperStripMusicBox::resetStyle() {
    if (GP_PaperStripMusicBox_PDFProgram* const program = getPaperStripProgram()) {
        program->resetStyle();
    }
}

} // namespace Qvk
