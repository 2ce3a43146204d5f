#pragma once

#include "orvcore/string/U16String.h"

#include <cstdint>

namespace Orv {

// One entry of a folder listing (SFileFinder::FindFilesAdvanced).
struct SFileInfo {
    U16String name; // the entry's name as listed
    U16String path; // the listed folder with "/" separators, "/", and name
    bool readOnly = false;
    bool hidden = false;
    bool system = false; // here: neither a regular file nor a folder (device, socket, pipe, dangling link)
    bool directory = false;
    int64_t accessTime = 0; // seconds since 1970-01-01 UTC
    int64_t createTime = 0; // birth time where the file system keeps one, else the last write
    int64_t writeTime = 0;
};

} // namespace Orv
