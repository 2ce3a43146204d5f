/*
 * Classifies notes by the channel they play through, reached as note, then track, then channel; a
 * null at any step gives false, except that a zero-length note counts as pizzicato.
 */
#include "qvkeditor/project/QvkEditorUtil.h"

#include "qvkeditor/project/Channel.h"

namespace Qvk {

namespace {

const Channel* channelOf(const Track::NoteEvent* note) {
    const Track* const track = note != nullptr ? note->getTrack() : nullptr;
    return track != nullptr ? track->getChannel() : nullptr;
}

} // namespace

bool QvkEditorUtil::IsPizzicatoNote(const Track::NoteEvent* note) {
    if (note == nullptr) {
        return false;
    }
    // A zero-length note is pizzicato whatever its channel, even when it has no track.
    if (note->getLength() == 0) {
        return true;
    }
    return IsPizzicatoChannel(channelOf(note));
}

bool QvkEditorUtil::IsVisibleNote(const Track::NoteEvent* note) {
    const Channel* const channel = channelOf(note);
    return channel != nullptr && channel->isVisibleNote(note->getKey().number()) != 0;
}

bool QvkEditorUtil::IsPizzicatoChannel(const Channel* channel) {
    return channel != nullptr && channel->getActualNoteTriggerMode() == ENoteTriggerMode::Pizzicato;
}

} // namespace Qvk
