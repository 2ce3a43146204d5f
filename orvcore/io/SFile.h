#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/io/SFileInfo.h"

#include <cstdint>
#include <vector>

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
    enum class ReadResult {
        Ok,
        CannotOpen,     // missing, or not allowed; errno tells why
        NotRegularFile, // a folder, device or pipe
        ReadFailed,     // a read error, or too little memory for the content
    };
    // Reads the whole regular file at `path` (UTF-8 bytes exactly as the file system takes them) into
    // `content`, replacing it (empty on failure). errno is kept from the failing call.
    static ReadResult ReadAll(const char* path, std::vector<uint8_t>& content);

    static SArray<SFileInfo> FindFiles(const U16String& folder, bool recursive, const U16String& extensions,
                                       const U16String& names, bool includeHidden, bool includeSystem);
};

} // namespace Orv
