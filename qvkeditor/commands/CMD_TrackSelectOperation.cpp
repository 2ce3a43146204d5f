/*
 * Selects or unselects one track by id through the editor handler, and undo runs the opposite of
 * execute through the shared apply.
 */
#include "qvkeditor/commands/CMD_TrackSelectOperation.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

CMD_TrackSelectOperation::CMD_TrackSelectOperation(Track* track, Type type) : m_trackId(track->getId()), m_type(type) {}

// The track is looked up again on each run and handed to the handler even when null.
void CMD_TrackSelectOperation::apply(EditorCommandHandler* handler, bool select) {
    Track* const track = CommandTargets::FindTrack(handler, m_trackId);
    if (select) {
        handler->selectTrack(track);
    } else {
        handler->unselectTrack(track);
    }
}

CommandResult CMD_TrackSelectOperation::execute(EditorCommandHandler* handler) {
    // Any type other than Select unselects.
    apply(handler, m_type == Select);
    return CommandResult();
}

void CMD_TrackSelectOperation::undo(EditorCommandHandler* handler) {
    apply(handler, m_type != Select);
}

} // namespace Qvk
