#include "qvkeditor/commands/CMD_RemoveTrack.h"

#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <mutex>

namespace Qvk {

CMD_RemoveTrack::CMD_RemoveTrack(Track* track) : m_trackId(track->getId()) {}

CMD_RemoveTrack::CMD_RemoveTrack(const CMD_RemoveTrack& other) : Command(other), m_trackId(other.m_trackId) {}

CMD_RemoveTrack& CMD_RemoveTrack::operator=(const CMD_RemoveTrack& other) {
    if (this != &other) {
        m_trackId = other.m_trackId;
        m_held.reset();
    }
    return *this;
}

CMD_RemoveTrack::~CMD_RemoveTrack() = default;

CommandResult CMD_RemoveTrack::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    Player* const player = handler->getPlayer();
    const std::lock_guard<Player> guard(*player);
    player->clearPlayingData(false);
    Track* const track = project->removeTrack(static_cast<int>(m_trackId));
    if (track != nullptr) {
        // The selection must not keep a track (or its notes) that the project no longer holds.
        handler->dropFromSelection(track);
        m_held.reset(track);
    }
    project->reorder();
    player->rewind(false);
    return CommandResult();
}

void CMD_RemoveTrack::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    Player* const player = handler->getPlayer();
    const std::lock_guard<Player> guard(*player);
    player->clearPlayingData(false);
    if (m_held != nullptr && project->addTrack(m_held.get(), m_trackId) != Project::AutoId) {
        static_cast<void>(m_held.release()); // the project owns it again
    }
    // The track's notes count again in the derived figures.
    project->reorder();
    player->rewind(false);
}

} // namespace Qvk
