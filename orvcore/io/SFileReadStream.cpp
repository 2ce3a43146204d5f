/*
 * A thin wrapper that forwards each stream call to the platform file functions on the one FILE it
 * owns. open refuses while a file is open, so an open file is never replaced or lost.
 */
#include "orvcore/io/SFileReadStream.h"

#include "orvcore/platform/PlatformFile.h"
#include "orvcore/string/U8String.h"

namespace Orv {

SFileReadStream::~SFileReadStream() {
    Platform::FileClose(m_file);
}

bool SFileReadStream::open(const U8String& path) {
    if (m_file != nullptr) {
        return false;
    }
    m_file = Platform::FileOpen(Platform::NativePath(path.data()), Platform::FileOpenMode::Read);
    return m_file != nullptr;
}

bool SFileReadStream::close() {
    std::FILE* file = m_file;
    // The pointer is cleared before closing, so the stream counts as closed whatever the close
    // returns, and the destructor does not get this file again.
    m_file = nullptr;
    return Platform::FileClose(file);
}

unsigned SFileReadStream::read(void* buffer, unsigned int count) {
    return Platform::FileRead(m_file, buffer, count);
}

unsigned SFileReadStream::seek(int64_t offset, bool relative) {
    return Platform::FileSeek(m_file, offset, relative);
}

unsigned SFileReadStream::tell() {
    return Platform::FileTell(m_file);
}

unsigned SFileReadStream::size() {
    return Platform::FileSize(m_file);
}

} // namespace Orv
