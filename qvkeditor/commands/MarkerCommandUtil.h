#pragma once

#include "qvkeditor/commands/Command.h"
#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>
#include <memory>

namespace Qvk {

// The marker kinds whose data the set-data commands change: the type that tells the class, and the word
// for a marker not found.
template <typename T> struct MarkerKind;

template <> struct MarkerKind<Project::BPMAndTimeSignatureMarker> {
    static constexpr Project::TimeMarker::Type Type = Project::TimeMarker::Type::BPMAndTimeSignature;
    static constexpr const char* Name = "tempo marker";
};

template <> struct MarkerKind<Project::CommentMarker> {
    static constexpr Project::TimeMarker::Type Type = Project::TimeMarker::Type::Comment;
    static constexpr const char* Name = "comment marker";
};

// Adding and taking back a new marker, and changing a marker's data, for the marker commands.
class MarkerCommandUtil {
public:
    MarkerCommandUtil() = delete;

    // A set-data command's execute and undo: finds the marker of `id` as a T (logged when it is not there,
    // or of another kind) and runs `change(marker)` with the player held, since the audio thread reads the
    // markers; then marks the project modified, which the marker's own setters leave as it was.
    template <typename T, typename Change>
    static void ChangeData(EditorCommandHandler* handler, uint32_t id, Change change) {
        Project::TimeMarker* const found = CommandTargets::FindMarker(handler, id);
        if (found == nullptr || found->getType() != MarkerKind<T>::Type) {
            CommandTargets::LogMissing(MarkerKind<T>::Name, id);
            return;
        }
        auto& marker = static_cast<T&>(*found);
        handler->edit(EditorCommandHandler::LockOnly, [&] { change(marker); });
        handler->getProject()->markModified();
    }

    // Adds `marker` under `id` (-1: the project chooses) and stores the id used in `id`. Returns the
    // marker, now owned by the project; null when the project refused it (the id is taken by a marker the
    // command does not own): the marker is destroyed and `id` becomes -1, so that an undo removes nothing
    // and a redo asks for a fresh id.
    template <typename T> static T* Add(Project* project, std::unique_ptr<T> marker, uint32_t& id) {
        const uint32_t used = project->addTimeMaker(marker.get(), id);
        if (marker->getProject() != project) {
            id = Project::AutoId;
            return nullptr;
        }
        id = used;
        return marker.release();
    }

    // A new-marker command's execute: with the player held, adds the marker that `make` builds (see Add),
    // then re-sorts the project and rewinds the player unless `leaveUnsorted`. Gives a ReturnValue holding
    // the added marker (null when refused), or nothing without a project.
    template <typename ReturnValue, typename Make>
    static CommandResult AddNew(EditorCommandHandler* handler, uint32_t& id, bool leaveUnsorted, Make make) {
        Project* const project = handler->getProject();
        if (project == nullptr) {
            return CommandResult();
        }
        auto* const added = handler->edit(SortSteps(leaveUnsorted), [&] { return Add(project, make(), id); });
        return CommandResult(new ReturnValue(added));
    }

    // A new-marker command's undo: removes and destroys the marker added under `id`, with the player held,
    // then re-sorts and rewinds unless `leaveUnsorted`.
    static void RemoveNew(EditorCommandHandler* handler, uint32_t id, bool leaveUnsorted) {
        Project* const project = handler->getProject();
        if (project == nullptr) {
            return;
        }
        handler->edit(SortSteps(leaveUnsorted), [&] { delete project->removeTimeMaker(id); });
    }

private:
    static unsigned SortSteps(bool leaveUnsorted) {
        return leaveUnsorted ? EditorCommandHandler::LockOnly
                             : EditorCommandHandler::Reorder | EditorCommandHandler::Rewind;
    }
};

} // namespace Qvk
