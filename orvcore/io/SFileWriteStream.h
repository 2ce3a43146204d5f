#pragma once

#include "orvcore/io/SWriteStream.h"

#include <cstdio>

namespace Orv {

class U8String;

// Writes a file on disk (mode "wb": open creates the file or truncates it to length 0).
// The stream owns its file exclusively and closes it when destroyed; it cannot be copied.
class SFileWriteStream : public SWriteStream {
public:
    SFileWriteStream() = default;
    ~SFileWriteStream() override;
    SFileWriteStream(const SFileWriteStream&) = delete;
    SFileWriteStream& operator=(const SFileWriteStream&) = delete;

    // Opens the file at `path` (UTF-8; "\" and "/" both separate folders). False when it cannot be
    // opened, or when this stream is open already (the open file stays).
    bool open(const U8String& path);
    // Closes the file; false when it could not be closed cleanly (a write error, or data that did not
    // reach the disk), which a writer must report. The stream is not open afterwards.
    bool close();

    unsigned write(const void* data, unsigned int count) override;
    unsigned seek(int64_t offset, bool relative) override;
    unsigned tell() override;
    unsigned size() override;

private:
    std::FILE* m_file = nullptr;
};

} // namespace Orv
