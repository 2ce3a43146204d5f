/*
 * Sets one track setting, chosen by Type, to a value per track and keeps each track's old value
 * for undo. The constructor reads the old values at once through CurrentValue and stores them as
 * int32 beside the new ones. apply writes either the new or the old values depending on direction.
 * It handles each setting's locking, reordering and follow-up step.
 */
#include "qvkeditor/commands/CMD_SetTrackConfig.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

namespace {

// Packs any setting into an int32: mute becomes 1 or 0, the channel id is cast from unsigned, and
// color and arrange ids pass through unchanged. A type outside the switch gives 0.
int32_t CurrentValue(const Track* track, CMD_SetTrackConfig::Type type) {
    switch (type) {
    case CMD_SetTrackConfig::Mute:
        return track->isMute() ? 1 : 0;
    case CMD_SetTrackConfig::ChannelId:
        return static_cast<int32_t>(track->getChannelID());
    case CMD_SetTrackConfig::ColorId:
        return track->getColorId();
    case CMD_SetTrackConfig::ArrangeId:
        return track->getArrangeId();
    }
    return 0;
}

} // namespace

// Old values are read when the command is built, not when it executes.
CMD_SetTrackConfig::CMD_SetTrackConfig(Orv::SArray<Info> infos, Type type) : m_type(type) {
    for (const Info& info : infos) {
        m_tracks.append(TrackInfo{info.track->getId(), CurrentValue(info.track, type), info.value});
    }
}

CommandResult CMD_SetTrackConfig::execute(EditorCommandHandler* handler) {
    apply(handler, Direction::Forward);
    return CommandResult();
}

void CMD_SetTrackConfig::undo(EditorCommandHandler* handler) {
    apply(handler, Direction::Back);
}

void CMD_SetTrackConfig::apply(EditorCommandHandler* handler, Direction direction) {
    for (const TrackInfo& info : m_tracks) {
        Track* const track = CommandTargets::FindTrack(handler, info.trackId);
        if (track == nullptr) {
            CommandTargets::LogMissing("track", info.trackId);
            continue;
        }
        // Forward writes the new value and Back writes the value read by the constructor.
        const int32_t value = direction == Direction::Forward ? info.newValue : info.oldValue;
        switch (m_type) {
        // Mute is stored as 1 or 0, and any value above 0 counts as muted when written.
        case Mute:
            // The audio thread reads the flag.
            handler->edit(EditorCommandHandler::LockOnly, [&] { track->setMute(value > 0); });
            break;
        case ChannelId:
            // Keys still sounding on the channel the track leaves would never be released. Undo moves the
            // track too, so it does the same.
            handler->releaseAllKeys(track->getChannel());
            // releaseAllKeys runs first, while getChannel still returns the channel being left.
            // The channel change itself runs under a reordering edit.
            handler->edit(EditorCommandHandler::Reorder, [&] { track->setChannelID(static_cast<uint32_t>(value)); });
            break;
        case ColorId:
            // Written without an edit scope and cut to 8 bits, so a stored 300 would be written as
            // 44.
            track->setColorId(static_cast<uint8_t>(value));
            break;
        // Arrange ids are also written without an edit scope.
        case ArrangeId:
            track->setArrangeId(value);
            break;
        }
    }
    // The rewind runs once after the loop, not once per track.
    if (m_type == Mute) {
        // Playback picks the changed tracks up again from their first events.
        handler->edit(EditorCommandHandler::Rewind, [] {});
    } else if (m_type == ArrangeId) {
        // Arrange changes are announced once through notifyTracksChanged, which is skipped when
        // the handler has no project.
        if (Project* const project = handler->getProject()) {
            project->notifyTracksChanged();
        }
    }
}

} // namespace Qvk
