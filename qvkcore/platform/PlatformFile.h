#pragma once

#include "orvcore/string/U8String.h"

#include <cstdio>

namespace Qvk {

// Opens C streams by UTF-8 path (the file system takes UTF-8 names here, so no conversion is needed).
class PlatformFile {
public:
    // mode is "rb" or "wb"; the stream is not inherited by child processes. Null when the file cannot be
    // opened or created, or when path names a folder.
    static FILE* Open(const Orv::U8String& path, const char* mode);
};

} // namespace Qvk
