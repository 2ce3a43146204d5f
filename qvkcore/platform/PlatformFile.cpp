#include "qvkcore/platform/PlatformFile.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace Qvk {

FILE* PlatformFile::Open(const Orv::U8String& path, const char* mode) {
    if (path.empty()) {
        return nullptr;
    }
    // "e": close-on-exec, so helper processes started later do not keep the file open.
    const std::string fullMode = std::string(mode) + "e";
    FILE* stream = std::fopen(path.data(), fullMode.c_str());
    // A folder opens for reading here but holds no file content: treat it as a file that cannot be opened.
    struct stat info {};
    if (stream != nullptr && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

} // namespace Qvk
