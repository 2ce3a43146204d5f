#include "qvkcore/platform/PlatformFile.h"

#include <string>

namespace Qvk {

FILE* PlatformFile::Open(const Orv::U8String& path, const char* mode) {
    if (path.empty()) {
        return nullptr;
    }
    // "e": close-on-exec, so helper processes started later do not keep the file open.
    const std::string fullMode = std::string(mode) + "e";
    return std::fopen(path.data(), fullMode.c_str());
}

} // namespace Qvk
