#pragma once

#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace Qvk {

// Adding, removing and restoring tracks and channels for the track and channel commands. `add` is the
// project's add function for the item type: (T*, uint32_t id) -> id used, or Project::AutoId when refused.
class ProjectItemCommandUtil {
public:
    ProjectItemCommandUtil() = delete;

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
