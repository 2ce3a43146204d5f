#pragma once

#include "qvkeditor/commands/Command.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace Qvk {

class Channel;

// What the track and channel commands do differently: the project's functions for the item type, and what
// else a track taken out of the project needs.
template <typename T> struct ProjectItemKind;

template <> struct ProjectItemKind<Track> {
    static uint32_t Add(Project& project, Track* track, uint32_t id) { return project.addTrack(track, id); }
    static Track* Take(Project& project, uint32_t id) { return project.removeTrack(static_cast<int>(id)); }
    // The selection must not keep a track (or its notes) that the project no longer holds.
    static void Forget(EditorCommandHandler& handler, Track* track) { handler.dropFromSelection(track); }
    // Taking a new track back ends what its notes sound.
    static constexpr unsigned TakeNewSteps = EditorCommandHandler::ClearPlayingAfter;
};

template <> struct ProjectItemKind<Channel> {
    static uint32_t Add(Project& project, Channel* channel, uint32_t id) { return project.addChannel(channel, id); }
    static Channel* Take(Project& project, uint32_t id) { return project.removeChannel(static_cast<int>(id)); }
    static void Forget(EditorCommandHandler&, Channel*) {}
    // A new channel has no tracks yet: nothing of it sounds.
    static constexpr unsigned TakeNewSteps = EditorCommandHandler::LockOnly;
};

// Adding, removing and restoring tracks and channels: the bodies the track and channel commands share.
class ProjectItemCommandUtil {
public:
    ProjectItemCommandUtil() = delete;

    // A new-item command's execute: adds the held item (or a new one) under `id` (see AddHeldOrNew) with
    // the player held. Gives a ReturnValue holding the added item (null when refused), or nothing without a
    // project.
    template <typename ReturnValue, typename T>
    static CommandResult ExecuteNew(EditorCommandHandler& handler, std::unique_ptr<T>& held, uint32_t& id) {
        Project* const project = handler.getProject();
        if (project == nullptr) {
            return CommandResult();
        }
        T* const added = handler.edit(EditorCommandHandler::LockOnly, [&] {
            return AddHeldOrNew(held, id, [project](T* item, uint32_t itemId) {
                return ProjectItemKind<T>::Add(*project, item, itemId);
            });
        });
        return CommandResult(new ReturnValue(added));
    }

    // A new-item command's undo: takes the item added under `id` out again and holds it for a redo.
    template <typename T> static void UndoNew(EditorCommandHandler& handler, std::unique_ptr<T>& held, uint32_t id) {
        Project* const project = handler.getProject();
        if (project == nullptr) {
            return;
        }
        const EditorCommandHandler::EditScope scope(handler, ProjectItemKind<T>::TakeNewSteps);
        T* const item = ProjectItemKind<T>::Take(*project, id);
        if (item != nullptr) {
            ProjectItemKind<T>::Forget(handler, item);
            held.reset(item);
        }
    }

    // A remove command's execute: takes the item of `id` out of the project and holds it, with the
    // playback rebuilt around the change.
    template <typename T>
    static void ExecuteRemove(EditorCommandHandler& handler, std::unique_ptr<T>& held, uint32_t id) {
        Project* const project = handler.getProject();
        if (project == nullptr) {
            return;
        }
        ChangeWithPlaybackRebuilt(handler, [&] {
            T* const item = ProjectItemKind<T>::Take(*project, id);
            if (item != nullptr) {
                ProjectItemKind<T>::Forget(handler, item);
                held.reset(item);
            }
        });
    }

    // A remove command's undo: gives the held item back under its id, with the playback rebuilt around it.
    template <typename T> static void UndoRemove(EditorCommandHandler& handler, std::unique_ptr<T>& held, uint32_t id) {
        Project* const project = handler.getProject();
        if (project == nullptr) {
            return;
        }
        ChangeWithPlaybackRebuilt(handler, [&] {
            Restore(held, id,
                    [project](T* item, uint32_t itemId) { return ProjectItemKind<T>::Add(*project, item, itemId); });
        });
    }

private:
    // `add` below is the project's add function for the item type: (T*, uint32_t id) -> id used, or
    // Project::AutoId when refused.

    // Puts the held item (or a new default one) into the project under `id` (AutoId: the project chooses)
    // and stores the id used in `id`. Returns the item, now owned by the project; null when the id is
    // taken: the item then stays held, so a later redo retries with the same object.
    template <typename T, typename AddFn> static T* AddHeldOrNew(std::unique_ptr<T>& held, uint32_t& id, AddFn&& add) {
        std::unique_ptr<T> item = held != nullptr ? std::move(held) : std::make_unique<T>();
        const uint32_t used = add(item.get(), id);
        if (used == Project::AutoId) {
            held = std::move(item);
            return nullptr;
        }
        id = used;
        return item.release();
    }

    // Gives a held item back to the project under its old id; it stays held when the id is taken.
    template <typename T, typename AddFn> static void Restore(std::unique_ptr<T>& held, uint32_t id, AddFn&& add) {
        if (held != nullptr && add(held.get(), id) != Project::AutoId) {
            static_cast<void>(held.release()); // the project owns it again
        }
    }

    // Runs `change` (which takes an item out or puts one back) under the player's lock with playback data
    // cleared first; the project's derived figures (layers, issue flags, end) and the play position are
    // rebuilt after, since the notes that count have changed.
    template <typename ChangeFn>
    static void ChangeWithPlaybackRebuilt(EditorCommandHandler& handler, ChangeFn&& change) {
        handler.edit(EditorCommandHandler::ClearPlayingFirst | EditorCommandHandler::Reorder |
                         EditorCommandHandler::Rewind,
                     std::forward<ChangeFn>(change));
    }
};

} // namespace Qvk
