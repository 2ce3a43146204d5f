#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace Qvk {

// Opens C streams by UTF-8 path (the file system takes UTF-8 names here, so no conversion is needed).
class PlatformFile {
public:
    // mode is "rb" or "wb"; the stream is not inherited by child processes. Null when the file cannot be
    // opened or created, or when path names a folder.
    static FILE* Open(const Orv::U8String& path, const char* mode);

    // The whole content of a file read into memory.
    struct Content {
        std::shared_ptr<const void> owner; // keeps the bytes; null when the file could not be read
        const uint8_t* data = nullptr;
        uint64_t size = 0;
    };
    // Reads the regular file at path as it stands when opened (bytes appended meanwhile are not read). A
    // large file goes into memory backed by huge pages where the system offers them: a first read then takes
    // a few page faults instead of one per 4 KiB, which is most of the cost of reading a file once.
    static Content ReadWhole(const Orv::U8String& path);
};

} // namespace Qvk
