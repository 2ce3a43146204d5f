#include "orvcore/io/SFile.h"

#include "orvcore/io/SFileFinder.h"
#include "orvcore/platform/PlatformFile.h"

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

SArray<SFileInfo> SFile::FindFiles(const U16String& folder, bool recursive, const U16String& extensions,
                                   const U16String& names, bool includeHidden, bool includeSystem) {
    return SFileFinder::FindFilesAdvanced(folder, recursive, extensions, names, true, false, includeHidden,
                                          includeSystem);
}

} // namespace Orv
