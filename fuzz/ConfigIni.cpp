// Feeds arbitrary bytes to the config.ini reader as file content and looks keys up in every section and
// in named ones. The first line of the input (up to "=") is also looked up as a key, so that keys the
// input really defines are found. A value found must never be empty.
#include "qvkeditor/config/Config.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(const char* value) {
    if (value != nullptr && value[0] == '\0') {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) {
        return 0;
    }
    const auto config = Qvk::Config::FromMemory(data, size);

    const char* const sections[] = {nullptr, "", "Default", "Default.Instrument", "Render", "S"};
    const char* const keys[] = {"timbre", "timbre_preset_index", "max_fps", "sync_interval", "k", ""};
    for (const char* section : sections) {
        for (const char* key : keys) {
            Check(config->getConfig(section, key));
        }
    }

    std::string firstKey(reinterpret_cast<const char*>(data), size);
    firstKey = firstKey.substr(0, firstKey.find_first_of("=\n"));
    firstKey.erase(firstKey.find_last_not_of(" \t\r") + 1);
    Check(config->getConfig(nullptr, firstKey.c_str()));
    return 0;
}
