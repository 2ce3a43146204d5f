// Feeds arbitrary bytes to the new-project preset reader as the content of one preset file and checks
// that what it keeps lies inside the documented ranges.
#include "qvkeditor/preset/ProjectPresetManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// One scratch file per process, reused for every input.
const std::string& ScratchPath() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvk-fuzz-preset-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        std::atexit([] { std::remove(ScratchPath().c_str()); });
        return pattern;
    }();
    return path;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) {
        return 0;
    }
    std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);

    Qvk::ProjectPresetManager manager(Orv::U8String("/nonexistent-preset-folder"));
    manager.load(Orv::U8String(ScratchPath().c_str()));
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
