// Feeds arbitrary bytes to the new-project preset reader as the content of one preset file and checks
// that what it keeps lies inside the documented ranges.
#include "FuzzSupport.h"
#include "qvkeditor/preset/ProjectPresetManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using FuzzSupport::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) {
        return 0;
    }
    const std::string& path = FuzzSupport::WriteScratchFile("qvk-fuzz-preset", data, size);

    Qvk::ProjectPresetManager manager(Orv::U8String("/nonexistent-preset-folder"));
    manager.load(Orv::U8String(path.c_str()));
    Check(manager.getPresets().size() == 1);
    const Qvk::ProjectPreset& preset = manager.getPresets()[0];
    Check(preset.initialTrackCount >= 0 && preset.initialTrackCount <= 64);
    Check(preset.initialChannelCount >= 0 && preset.initialChannelCount <= 16);
    Check(preset.instrument.noteTriggerMode == 1 || preset.instrument.noteTriggerMode == 2);
    for (const uint8_t entry : preset.instrument.range) {
        Check(entry <= 1);
    }
    if (!preset.id.empty()) {
        Check(manager.getProjectPreset(preset.id) == &preset);
    }
    return 0;
}
