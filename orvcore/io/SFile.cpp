/*
 * File counterparts of the folder helpers: each converts the path and makes one platform call.
 * ReadAll maps the platform's whole-file result case by case onto SFile::ReadResult.
 */
#include "orvcore/io/SFile.h"

#include "orvcore/io/SFileFinder.h"
#include "orvcore/platform/PlatformFile.h"

#include <cerrno>
#include <string>

namespace Orv {

bool SFile::IsExist(const U16String& path) {
    std::string native;
    return Platform::NativePath(path.data(), path.len(), native) && Platform::IsFile(native);
}

bool SFile::Delete(const U16String& path) {
    std::string native;
    return Platform::NativePath(path.data(), path.len(), native) && Platform::DeleteFile(native);
}

SFile::ReadResult SFile::ReadAll(const char* path, std::vector<uint8_t>& content) {
    // A null or empty path is treated as a missing file: the content is cleared and errno is set
    // to ENOENT.
    if (path == nullptr || *path == 0) {
        content.clear();
        errno = ENOENT;
        return ReadResult::CannotOpen;
    }
    switch (Platform::ReadWholeFile(path, content)) {
    case Platform::ReadWholeResult::Ok:
        return ReadResult::Ok;
    case Platform::ReadWholeResult::CannotOpen:
        return ReadResult::CannotOpen;
    case Platform::ReadWholeResult::NotRegularFile:
        return ReadResult::NotRegularFile;
    case Platform::ReadWholeResult::ReadFailed:
        // Falling out of the switch makes ReadFailed the result here, and also for any value
        // outside the listed cases.
        break;
    }
    return ReadResult::ReadFailed;
}

SArray<SFileInfo> SFile::FindFiles(const U16String& folder, bool recursive, const U16String& extensions,
                                   const U16String& names, bool includeHidden, bool includeSystem) {
    // The same finder as folder listing, with findFiles true and findDirectories false.
    return SFileFinder::FindFilesAdvanced(folder, recursive, extensions, names, true, false, includeHidden,
                                          includeSystem);
}

} // namespace Orv
