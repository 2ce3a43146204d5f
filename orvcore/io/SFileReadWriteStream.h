#pragma once

#include "orvcore/io/SReadWriteStream.h"

#include <cstdio>

namespace Orv {

class U8String;

// Reads and writes a file on disk (mode "wb+": open creates the file or truncates it to length 0, so it
// never reads data that existed before the open).
// The stream owns its file exclusively and closes it when destroyed; it cannot be copied.
class SFileReadWriteStream : public SReadWriteStream {
public:
    SFileReadWriteStream() = default;
    ~SFileReadWriteStream() override;
    SFileReadWriteStream(const SFileReadWriteStream&) = delete;
    SFileReadWriteStream& operator=(const SFileReadWriteStream&) = delete;

    // Opens the file at `path` (UTF-8; "\" and "/" both separate folders). False when it cannot be
    // opened, or when this stream is open already (the open file stays).
    bool open(const U8String& path);
    // Closes the file; false when it could not be closed cleanly (a write error, or data that did not
    // reach the disk), which a writer must report. The stream is not open afterwards.
    bool close();

    unsigned read(void* buffer, unsigned int count) override;
    unsigned write(const void* data, unsigned int count) override;
    unsigned seek(int64_t offset, bool relative) override;
    unsigned tell() override;
    unsigned size() override;

private:
    enum class LastAccess { None, Read, Write };

    // C streams need a positioning call between a write and a read in either order.
    void prepare(LastAccess access);

    std::FILE* m_file = nullptr;
    LastAccess m_last = LastAccess::None;
};

} // namespace Orv
