/*
 * Renames a track found again by id: execute writes the new name and undo writes the old one, and
 * either logs a warning instead when the track is gone.
 */
#include "qvkeditor/commands/CMD_SetTrackName.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

// The pointer must be non-null; only its id and current name are kept.
CMD_SetTrackName::CMD_SetTrackName(Track* track, const Orv::U8String& name)
    : m_trackId(track->getId()), m_newName(name), m_oldName(track->getName()) {}

CommandResult CMD_SetTrackName::execute(EditorCommandHandler* handler) {
    if (Track* const track = CommandTargets::FindTrack(handler, m_trackId)) {
        track->setName(m_newName);
    } else {
        CommandTargets::LogMissing("track", m_trackId);
    }
    return CommandResult();
}

void CMD_SetTrackName::undo(EditorCommandHandler* handler) {
    if (Track* const track = CommandTargets::FindTrack(handler, m_trackId)) {
        track->setName(m_oldName);
    } else {
        CommandTargets::LogMissing("track", m_trackId);
    }
}

} // namespace Qvk
