#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/io/SFileInfo.h"

namespace Orv {

// Folder helpers on UTF-16 paths ("\" and "/" both separate folders). Failures give false, with no message.
class SDirectory {
public:
    SDirectory() = delete;

    // True when a folder exists at the path.
    static bool IsExist(const U16String& path);
    // Creates this one folder; its parent must exist. False when it exists already or cannot be made.
    static bool Create(const U16String& path);
    // Removes the folder, which must be empty; true on success.
    static bool Delete(const U16String& path);
    // Folders only, any name, hidden and system ones included at the first level:
    // SFileFinder::FindFilesAdvanced (folder, recursive, "", "", false, true, true, true).
    static SArray<SFileInfo> FindDirectories(const U16String& folder, bool recursive);
};

} // namespace Orv
