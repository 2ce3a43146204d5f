#pragma once

#include "qvkeditor/project/Track.h"

namespace Qvk {

class Channel;

// Classifies notes and channels. The note tests need the note to be in a track of a project.
class QvkEditorUtil {
public:
    QvkEditorUtil() = delete;

    // True for a note of length 0, or when its channel's actual trigger mode is Pizzicato.
    static bool IsPizzicatoNote(const Track::NoteEvent* note);
    // True when the note's channel can play its key.
    static bool IsVisibleNote(const Track::NoteEvent* note);
    // True when there is a channel and its actual trigger mode is Pizzicato.
    static bool IsPizzicatoChannel(const Channel* channel);
};

} // namespace Qvk
