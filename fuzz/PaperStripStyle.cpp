// Reads a paper-strip drawing style from JSON (as a style preset or a project's "dgstyle_cfg" carries it),
// with project settings from the first bytes, and lays a short strip out with it. Whatever the values, the
// layout must finish with a bounded number of pages and shapes, or be refused without any page.
#include "FuzzSupport.h"
#include "orvcore/error/SException.h"
#include "orvcore/json/SJson.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "qvkeditor/generator/DG_PaperStripMusicBox.h"
#include "qvkeditor/generator/GP_PaperStripMusicBox_PDFProgram.h"
#include "qvkeditor/generator/GS_PaperStripMusicBox_Style.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_20Note.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using FuzzSupport::Check;

class FuzzProject : public Qvk::Project {
public:
    FuzzProject() = default;
};

} // namespace

// Input: PPQ (int16 LE), scale (int32 LE), end tick (uint16 LE, in eighths), then the style's JSON text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = (Orv::SReflectSystem::Init(false), true);
    (void)initialised;
    constexpr size_t Head = 8;
    if (size < Head || size > (1 << 16)) {
        return 0;
    }
    int16_t ppq = 0;
    int32_t scale = 0;
    uint16_t eighths = 0;
    std::memcpy(&ppq, data, 2);
    std::memcpy(&scale, data + 2, 4);
    std::memcpy(&eighths, data + 6, 2);
    const std::string json(reinterpret_cast<const char*>(data + Head), size - Head);

    FuzzProject project;
    project.setInstrument(new Qvk::Instrument_Preset_PaperStripMusicBox_20Note());
    project.setPPQ(ppq);
    project.setScale(scale);
    project.addChannel(new Qvk::Channel(), 0);
    auto* track = new Qvk::Track();
    project.addTrack(track);
    track->addEvent(new Qvk::Track::NoteEvent(60, 0, 0));
    track->addEvent(new Qvk::Track::NoteEvent(62, static_cast<int>(eighths) * 48, 0));
    auto* marker = new Qvk::Project::BPMAndTimeSignatureMarker();
    marker->setTick(static_cast<uint32_t>(eighths) * 24);
    marker->setTimeSignature(static_cast<short>(ppq % 7), Qvk::ENoteType::Quarter);
    project.addTimeMaker(marker);
    project.reorder();

    auto* generator = static_cast<Qvk::DG_PaperStripMusicBox*>(project.getInstrument()->getDrawingGenerator());
    Qvk::GP_PaperStripMusicBox_PDFProgram* program = generator->getPaperStripProgram();
    Orv::SException error;
    Orv::SJson* node = Orv::SJson::CreateFromString(Orv::U8String(json.c_str()), &error);
    if (node != nullptr) {
        program->getStyle()->unserialize(node);
        node->destroyTree();
    }
    program->generator();
    Check(program->getPages().size() <= Qvk::GP_PaperStripMusicBox_PDFProgram::MaxPages);
    // A refused style draws nothing at all.
    Check(program->getRefusal().empty() || program->getPages().size() == 0);
    // A run that draws nothing always tells the user why.
    Check(program->getPages().size() > 0 || !program->getNotice().empty());
    int shapes = 0;
    for (const auto* page : program->getPages()) {
        shapes += page->getShapes().size();
    }
    Check(shapes <= Qvk::GP_PaperStripMusicBox_PDFProgram::MaxShapes + 100000);
    return 0;
}
