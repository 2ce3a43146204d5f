/*
 * Each folder operation first converts the UTF-16 path to its native form and gives false without
 * any system call when that conversion fails. Listing is passed to SFileFinder with folders-only
 * flags.
 */
#include "orvcore/io/SDirectory.h"

#include "orvcore/io/SFileFinder.h"
#include "orvcore/platform/PlatformFile.h"

#include <string>

namespace Orv {

bool SDirectory::IsExist(const U16String& path) {
    std::string native;
    return Platform::NativePath(path.data(), path.len(), native) && Platform::IsDirectory(native);
}

bool SDirectory::Create(const U16String& path) {
    std::string native;
    return Platform::NativePath(path.data(), path.len(), native) && Platform::MakeDirectory(native);
}

bool SDirectory::Delete(const U16String& path) {
    std::string native;
    return Platform::NativePath(path.data(), path.len(), native) && Platform::RemoveDirectory(native);
}

SArray<SFileInfo> SDirectory::FindDirectories(const U16String& folder, bool recursive) {
    // Empty extension and name lists accept every entry.
    return SFileFinder::FindFilesAdvanced(folder, recursive, U16String(), U16String(), false, true, true, true);
}

} // namespace Orv
