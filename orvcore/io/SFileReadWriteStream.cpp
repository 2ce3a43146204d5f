/*
 * Owns one FILE like the read-only stream and also tracks the direction of the last access, so a
 * switch between reading and writing gets a positioning call first.
 */
#include "orvcore/io/SFileReadWriteStream.h"

#include "orvcore/platform/PlatformFile.h"
#include "orvcore/string/U8String.h"

namespace Orv {

SFileReadWriteStream::~SFileReadWriteStream() {
    Platform::FileClose(m_file);
}

bool SFileReadWriteStream::open(const U8String& path) {
    if (m_file != nullptr) {
        return false;
    }
    m_file = Platform::FileOpen(Platform::NativePath(path.data()), Platform::FileOpenMode::ReadWrite);
    // Reset so that the first access after an open needs no change of direction.
    m_last = LastAccess::None;
    return m_file != nullptr;
}

bool SFileReadWriteStream::close() {
    std::FILE* file = m_file;
    m_file = nullptr;
    m_last = LastAccess::None;
    return Platform::FileClose(file);
}

void SFileReadWriteStream::prepare(LastAccess access) {
    // Only an access in the opposite direction triggers the call. A first access, or a repeat of
    // the same direction, skips it; seek does not reset m_last.
    if (m_last != LastAccess::None && m_last != access) {
        Platform::FileChangeDirection(m_file);
    }
    m_last = access;
}

unsigned SFileReadWriteStream::read(void* buffer, unsigned int count) {
    // A closed stream returns InvalidValue before prepare, so m_last stays as it was.
    if (m_file == nullptr) {
        return InvalidValue;
    }
    prepare(LastAccess::Read);
    return Platform::FileRead(m_file, buffer, count);
}

unsigned SFileReadWriteStream::write(const void* data, unsigned int count) {
    if (m_file == nullptr) {
        return InvalidValue;
    }
    prepare(LastAccess::Write);
    return Platform::FileWrite(m_file, data, count);
}

unsigned SFileReadWriteStream::seek(int64_t offset, bool relative) {
    return Platform::FileSeek(m_file, offset, relative);
}

unsigned SFileReadWriteStream::tell() {
    return Platform::FileTell(m_file);
}

unsigned SFileReadWriteStream::size() {
    return Platform::FileSize(m_file);
}

} // namespace Orv
