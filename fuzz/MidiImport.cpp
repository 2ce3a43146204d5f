// Imports arbitrary bytes as a MIDI file into an open project, with options taken from the input's last
// byte (a byte past the last track chunk, which the reader never looks at), checks the imported notes and
// markers, then undoes the import and checks that the project is back as it was.
#include "FuzzSupport.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/midi/MidiImporter.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using FuzzSupport::Check;

Qvk::Editor& TheEditor() {
    static Qvk::Editor* const editor = [] {
        auto* made = new Qvk::Editor();
        made->newProject(nullptr);
        return made;
    }();
    return *editor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) {
        return 0;
    }
    const std::string& path = FuzzSupport::WriteScratchFile("qvk-fuzz-midi", data, size);

    Qvk::Editor& editor = TheEditor();
    Qvk::Project* const project = editor.getProject();
    Check(project != nullptr && project->getTracksCount() == 0 && project->getTimeMakers().empty());

    const uint8_t options = size > 0 ? data[size - 1] : 0;
    Qvk::MidiImporter importer(&editor);
    importer.filePath = Orv::U8String(path.c_str());
    importer.overwrite = (options & 1) != 0;
    importer.importTimeMarkers = (options & 2) != 0;
    importer.assignChannels = (options & 4) != 0;
    importer.mergeTracks = (options & 8) != 0;
    importer.transposeMode = (options >> 4) % 3;
    importer.customTranspose = static_cast<int8_t>(options);
    const uint32_t channels = project->getChannelsCount();

    const Orv::SException result = importer.execute();
    if (result.code() != 0) {
        Check(result.code() == 1 && result.message() != nullptr);
        Check(project->getTracksCount() == 0 && project->getChannelsCount() == channels);
        return 0;
    }
    Check(importer.appliedTranspose >= -127 && importer.appliedTranspose <= 127);
    for (const Qvk::Track* track : project->getTracks()) {
        for (Qvk::Track::Event* event : track->getEvents()) {
            const auto* note = dynamic_cast<const Qvk::Track::NoteEvent*>(event);
            Check(note != nullptr && note->getKey().number() <= 127);
            Check(note->getVelocity() >= 0.0f && note->getVelocity() <= 1.0f);
        }
    }
    for (Qvk::Project::TimeMarker* marker : project->getTimeMakers()) {
        const auto* tempo = dynamic_cast<const Qvk::Project::BPMAndTimeSignatureMarker*>(marker);
        Check(tempo != nullptr && tempo->getBpm() > 0.0f && tempo->getBpm() <= 60000000.0f);
    }

    Check(editor.undo());
    Check(project->getTracksCount() == 0 && project->getTimeMakers().empty());
    Check(project->getChannelsCount() == channels);
    project->setBpm(120.0f);
    return 0;
}
