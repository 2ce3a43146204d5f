#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/io/SFileInfo.h"

namespace Orv {

// File helpers on UTF-16 paths ("\" and "/" both separate folders). Failures give false, with no message.
class SFile {
public:
    SFile() = delete;

    // True when something exists at the path and it is not a folder.
    static bool IsExist(const U16String& path);
    // Deletes the file (never a folder); true on success.
    static bool Delete(const U16String& path);
    // Files only: SFileFinder::FindFilesAdvanced with findFiles true and findDirectories false.
    static SArray<SFileInfo> FindFiles(const U16String& folder, bool recursive, const U16String& extensions,
                                       const U16String& names, bool includeHidden, bool includeSystem);
};

} // namespace Orv
