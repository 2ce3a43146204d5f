#pragma once

#include "orvcore/io/SReadStream.h"

#include <cstdio>

namespace Orv {

class U8String;

// Reads a file on disk (mode "rb").
// The stream owns its file exclusively and closes it when destroyed; it cannot be copied.
class SFileReadStream : public SReadStream {
public:
    SFileReadStream() = default;
    ~SFileReadStream() override;
    SFileReadStream(const SFileReadStream&) = delete;
    SFileReadStream& operator=(const SFileReadStream&) = delete;

    // Opens the file at `path` (UTF-8; "\" and "/" both separate folders). False when it cannot be
    // opened, or when this stream is open already (the open file stays).
    bool open(const U8String& path);
    // Closes the file; false when it could not be closed cleanly. The stream is not open afterwards.
    bool close();

    unsigned read(void* buffer, unsigned int count) override;
    unsigned seek(int64_t offset, bool relative) override;
    unsigned tell() override;
    unsigned size() override;

private:
    std::FILE* m_file = nullptr;
};

} // namespace Orv
