// Feeds arbitrary bytes to the program's small text readers of its own per-user files: the recent list
// (RecentProjects.list) and a drawing-style preset as the preset listing reads it. The first byte picks the
// reader. A recent list holds only whole, non-empty lines.
#include "app/generator/GeneratorStylePresets.h"
#include "app/services/RecentProjects.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One folder per process holding one preset file, rewritten for every input.
const std::string& PresetFolder() {
    return FuzzSupport::ScratchFolder("fuzz-presets");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        const Orv::SArray<Orv::U8String> lines = Qvk::RecentProjects::Parse(Orv::U8String(bytes.c_str()));
        for (const Orv::U8String& line : lines) {
            FuzzSupport::Check(!line.empty() && std::strchr(line.data(), '\n') == nullptr);
        }
        return 0;
    }
    const std::string file = PresetFolder() + "/style.json";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    FuzzSupport::Check(out != nullptr);
    FuzzSupport::Check(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
    FuzzSupport::Check(std::fclose(out) == 0);
    const std::vector<std::string> listed =
        Qvk::GeneratorStylePresets::List(PresetFolder(), "PaperStripMusicBox", "PaperStripGeneratorStyle");
    FuzzSupport::Check(listed.size() <= 1);
    return 0;
}
