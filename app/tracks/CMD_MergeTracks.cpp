#include "app/tracks/CMD_MergeTracks.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

namespace {

// Everything that changes what playback reads: prepared notes ended first, the project re-sorted and the
// playing tracks' cursors rewound after, all under the player's lock.
constexpr unsigned MergeSteps =
    EditorCommandHandler::ClearPlayingFirst | EditorCommandHandler::Reorder | EditorCommandHandler::Rewind;

// A copy of `event` that belongs to no track yet and carries none of the original's view state.
Track::Event* DetachedCopy(const Track::Event& event) {
    Track::Event* copy = event.clone();
    copy->setNextEvent(nullptr);
    if (copy->getType() == Track::Event::Type::Note) {
        auto* note = static_cast<Track::NoteEvent*>(copy);
        // Not in the editor's selection, so it must not claim to be selected; it has never sounded.
        note->setSelected(false);
        note->setPlaying(false);
        note->stopAnim();
    }
    return copy;
}

} // namespace

CMD_MergeTracks::CMD_MergeTracks(Track* target, Orv::SArray<Track*> sources) : m_targetId(target->getId()) {
    for (Track* source : sources) {
        if (source != nullptr && source != target) {
            m_sources.push_back(TrackInfo{source->getId(), nullptr});
        }
    }
}

CMD_MergeTracks::CMD_MergeTracks(const CMD_MergeTracks& other) : Command(other), m_targetId(other.m_targetId) {
    for (const TrackInfo& info : other.m_sources) {
        m_sources.push_back(TrackInfo{info.sourceId, nullptr});
    }
}

CMD_MergeTracks::~CMD_MergeTracks() = default;

CommandResult CMD_MergeTracks::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    Track* const target = project->getTrack(m_targetId);
    if (target == nullptr) {
        CommandTargets::LogMissing("track", m_targetId);
        return CommandResult();
    }
    handler->edit(MergeSteps, [&] {
        m_addedEventIds.clear();
        for (TrackInfo& info : m_sources) {
            Track* const source = info.heldTrack == nullptr ? project->getTrack(info.sourceId) : nullptr;
            if (source == nullptr || source == target) {
                CommandTargets::LogMissing("track", info.sourceId);
                continue;
            }
            for (const Track::Event* event : source->getEvents()) {
                Track::Event* const copy = DetachedCopy(*event);
                const uint32_t id = target->addEvent(copy);
                if (id == Project::AutoId) {
                    delete copy; // refused: still ours
                    continue;
                }
                m_addedEventIds.append(id);
            }
            Track* const removed = project->removeTrack(static_cast<int>(info.sourceId));
            // The selection must not keep a track (or its notes) that the project no longer holds.
            handler->dropFromSelection(removed);
            info.heldTrack.reset(removed);
        }
    });
    return CommandResult();
}

void CMD_MergeTracks::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    handler->edit(MergeSteps, [&] {
        for (TrackInfo& info : m_sources) {
            if (info.heldTrack != nullptr &&
                project->addTrack(info.heldTrack.get(), info.sourceId) != Project::AutoId) {
                static_cast<void>(info.heldTrack.release()); // the project owns it again
            }
        }
        Track* const target = project->getTrack(m_targetId);
        if (target == nullptr) {
            CommandTargets::LogMissing("track", m_targetId);
        } else {
            for (const uint32_t id : m_addedEventIds) {
                delete target->removeEvent(static_cast<int>(id));
            }
        }
        m_addedEventIds.clear();
    });
}

} // namespace Qvk
