// Writes the example projects that the program ships: short traditional tunes in the public domain, entered
// here note by note for the 30-note paper-strip music box. Run by the build:
//
//     qvk_write_examples <folder>
//
// writes <name>.qvp for each tune into the folder and the list "examples.list" beside them, one line per
// tune: name, a tab, the display text. The packer (qvk_pack_examples) reads that list.

#include "orvcore/error/SException.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The sound system's probing (ALSA, JACK) speaks on standard error when the editor's player starts; a build
// has no use for it. Standard error comes back for the tool's own messages.
class QuietStandardError {
public:
    QuietStandardError() : m_saved(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStandardError() {
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved;
};

// One note: a MIDI key and its length in eighth notes; key 0 is a rest.
struct Note {
    int key;
    int eighths;
};

struct Tune {
    const char* name;
    const char* displayText;
    const char* comments;
    float bpm;
    short beatsPerBar;
    int pickupEighths; // an upbeat before the first full bar
    std::vector<Note> notes;
};

// Note names of the octave from middle C up (C5 = 72 on the box).
enum : int { G4 = 67, A4 = 69, B4 = 71, C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81, B5 = 83, C6 = 84 };

std::vector<Tune> Tunes() {
    return {
        // Brahms, Wiegenlied op. 49 no. 4 (1868), its first phrase: the welcome screen's waltz.
        {"welcome-demo",
         "摇篮曲",
         "Johannes Brahms, Wiegenlied op. 49 no. 4 (1868). Public domain.",
         84.0f,
         3,
         2,
         {{E5, 1}, {E5, 1}, {G5, 3}, {E5, 1}, {E5, 2}, {G5, 4}, {E5, 1}, {G5, 1}, {C6, 2},
          {B5, 3}, {A5, 1}, {A5, 2}, {G5, 2}, {D5, 1}, {E5, 1}, {F5, 2}, {D5, 2}, {D5, 1},
          {E5, 1}, {F5, 4}, {D5, 1}, {F5, 1}, {B5, 1}, {A5, 1}, {G5, 2}, {B5, 2}, {C6, 6}}},
        // "Ah! vous dirai-je, maman", French folk song (18th century).
        {"twinkle-star",
         "小星星",
         "Traditional French folk song. Public domain.",
         100.0f,
         4,
         0,
         {{C5, 2}, {C5, 2}, {G5, 2}, {G5, 2}, {A5, 2}, {A5, 2}, {G5, 4}, {F5, 2}, {F5, 2}, {E5, 2}, {E5, 2},
          {D5, 2}, {D5, 2}, {C5, 4}, {G5, 2}, {G5, 2}, {F5, 2}, {F5, 2}, {E5, 2}, {E5, 2}, {D5, 4}, {G5, 2},
          {G5, 2}, {F5, 2}, {F5, 2}, {E5, 2}, {E5, 2}, {D5, 4}, {C5, 2}, {C5, 2}, {G5, 2}, {G5, 2}, {A5, 2},
          {A5, 2}, {G5, 4}, {F5, 2}, {F5, 2}, {E5, 2}, {E5, 2}, {D5, 2}, {D5, 2}, {C5, 4}}},
        // "Frère Jacques", French round (18th century).
        {"frere-jacques",
         "两只老虎",
         "Traditional French round. Public domain.",
         120.0f,
         4,
         0,
         {{C5, 2}, {D5, 2}, {E5, 2}, {C5, 2}, {C5, 2}, {D5, 2}, {E5, 2}, {C5, 2}, {E5, 2}, {F5, 2}, {G5, 4},
          {E5, 2}, {F5, 2}, {G5, 4}, {G5, 1}, {A5, 1}, {G5, 1}, {F5, 1}, {E5, 2}, {C5, 2}, {G5, 1}, {A5, 1},
          {G5, 1}, {F5, 1}, {E5, 2}, {C5, 2}, {C5, 2}, {G4, 2}, {C5, 4}, {C5, 2}, {G4, 2}, {C5, 4}}},
    };
}

bool Write(Qvk::Editor& editor, const Tune& tune, const std::string& path) {
    Qvk::Project* project =
        editor.newProjectFromInstrumnetClass(Qvk::Instrument_Preset_PaperStripMusicBox_30Note::StaticClass());
    if (project == nullptr) {
        std::fprintf(stderr, "qvk_write_examples: cannot make a music box project\n");
        return false;
    }
    project->setTitle(Orv::U8String(tune.displayText));
    project->setComments(Orv::U8String(tune.comments));
    project->setBpm(tune.bpm);
    project->setBeatsPerBar(tune.beatsPerBar);

    const Orv::SArray<Qvk::Track*> tracks = project->getArrangedTracks();
    Qvk::Track* track = nullptr;
    if (tracks.empty()) {
        track = new Qvk::Track();
        if (project->addTrack(track) == Qvk::Project::AutoId) {
            delete track;
            return false;
        }
    } else {
        track = tracks[0];
    }
    track->setName(Orv::U8String(tune.displayText));

    const int eighth = project->getPPQ() / 2;
    // A whole bar of silence before an upbeat, so that the tune starts on the strip's first bar line.
    int tick = tune.pickupEighths > 0 ? (tune.beatsPerBar * 2 - tune.pickupEighths) * eighth : 0;
    for (const Note& note : tune.notes) {
        if (note.key != 0) {
            // Music box notes only start a tooth: the length keeps them apart on the piano roll.
            auto* event = new Qvk::Track::NoteEvent(static_cast<uint32_t>(note.key), tick,
                                                    static_cast<uint32_t>(note.eighths * eighth));
            if (track->addEvent(event) == 0xFFFFFFFFu) {
                delete event;
                return false;
            }
        }
        tick += note.eighths * eighth;
    }
    project->reorder();

    Orv::SException error;
    if (!Qvk::ProjectFileSaver::SaveProject(*project, Orv::U8String(path.c_str()),
                                            Qvk::ProjectFileSaver::SaveKind::Normal, &error)) {
        std::fprintf(stderr, "qvk_write_examples: %s\n", error.message() != nullptr ? error.message() : path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvk_write_examples <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string list;
    {
        std::unique_ptr<QuietStandardError> quiet = std::make_unique<QuietStandardError>();
        Qvk::Editor editor;
        quiet.reset();
        for (const Tune& tune : Tunes()) {
            if (!Write(editor, tune, folder + "/" + tune.name + ".qvp")) {
                return 1;
            }
            list += std::string(tune.name) + "\t" + tune.displayText + "\n";
        }
        editor.closePorject();
    }
    std::ofstream out(folder + "/examples.list", std::ios::binary | std::ios::trunc);
    out << list;
    out.close();
    if (!out) {
        std::fprintf(stderr, "qvk_write_examples: cannot write %s/examples.list\n", folder.c_str());
        return 1;
    }
    return 0;
}
