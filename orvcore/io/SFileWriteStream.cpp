/*
 * The write-only counterpart: it owns one FILE opened for writing and forwards write, seek, tell
 * and size to the platform functions.
 */
#include "orvcore/io/SFileWriteStream.h"

#include "orvcore/platform/PlatformFile.h"
#include "orvcore/string/U8String.h"

namespace Orv {

SFileWriteStream::~SFileWriteStream() {
    Platform::FileClose(m_file);
}

bool SFileWriteStream::open(const U8String& path) {
    // A second open gives false and keeps the file already open.
    if (m_file != nullptr) {
        return false;
    }
    m_file = Platform::FileOpen(Platform::NativePath(path.data()), Platform::FileOpenMode::Write);
    return m_file != nullptr;
}

bool SFileWriteStream::close() {
    // Cleared first, as in the other streams, so the stream is closed whatever FileClose reports,
    // and the destructor does not close this file a second time.
    std::FILE* file = m_file;
    m_file = nullptr;
    return Platform::FileClose(file);
}

unsigned SFileWriteStream::write(const void* data, unsigned int count) {
    return Platform::FileWrite(m_file, data, count);
}

unsigned SFileWriteStream::seek(int64_t offset, bool relative) {
    return Platform::FileSeek(m_file, offset, relative);
}

unsigned SFileWriteStream::tell() {
    return Platform::FileTell(m_file);
}

unsigned SFileWriteStream::size() {
    return Platform::FileSize(m_file);
}

} // namespace Orv
