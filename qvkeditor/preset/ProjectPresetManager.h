#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/preset/ProjectPreset.h"

namespace Qvk {

// The catalogue of new-project presets: the JSON files (extension "json") directly inside the folder
// "presets" beside the program, read once when the catalogue is first asked for, in name order. A file
// that cannot be read is left out with an error line in the log; a file whose JSON breaks off still gives
// a preset with what was read before the break. The list never changes afterwards, so any thread may read
// it without a lock.
//
// A preset file is one JSON object; every key is optional:
//   {"title": "...", "id": "...",
//    "instrument": {"timbre": "<sound font>:<preset index>" or "null", "transpose": n, "range": [keys],
//                   "note_trigger_mode": "pizzicato" or other text (sustain), "note_effective_trigger_spacing": mm,
//                   "drawing_generator": "<class name>" or "null", "unit_lenght": mm per quarter note},
//    "initial_config": {"tracks": 0-64, "channels": 0-16}}
class ProjectPresetManager {
public:
    // The catalogue of the program's "presets" folder, read on the first call from any thread.
    static ProjectPresetManager* Get();

    // Reads every preset file directly inside `folder` (UTF-8 path), in name order. A missing folder gives
    // an empty catalogue.
    explicit ProjectPresetManager(const Orv::U8String& folder);
    ProjectPresetManager(const ProjectPresetManager&) = delete;
    ProjectPresetManager& operator=(const ProjectPresetManager&) = delete;

    // In reading order.
    const Orv::SArray<ProjectPreset>& getPresets() const { return m_presets; }
    // The first preset read with this id; null for the empty id or when none has it. The preset lives as
    // long as the catalogue.
    const ProjectPreset* getProjectPreset(const Orv::U8String& id) const;

    // Reads one preset file (UTF-8 path) and appends the preset when the file could be read.
    void load(const Orv::U8String& path);

private:
    static bool parse(ProjectPreset& preset, const Orv::U8String& path);

    Orv::SArray<ProjectPreset> m_presets;
};

} // namespace Qvk
