#pragma once

#include "qvkeditor/project/Project.h"

#include <cstdint>
#include <memory>

namespace Qvk {

// Adding a new marker for the marker commands.
class MarkerCommandUtil {
public:
    MarkerCommandUtil() = delete;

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
};

} // namespace Qvk
