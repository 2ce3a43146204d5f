/*
 * Implements the error record. Every constructor and the assignment route their text through
 * setMessage, which frees the old block and stores a fresh heap copy, so each record owns its own
 * message and the destructor frees it.
 */
#include "orvcore/error/SException.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/memory/SMemory.h"
#include "orvcore/string/U8String.h"

#include <cstring>

namespace Orv {

SException::SException(short code, const char* message) : m_code(static_cast<uint16_t>(code)) {
    setMessage(message);
}

SException::SException(const SException& other) : m_code(other.m_code) {
    setMessage(other.m_message);
}

SException::~SException() {
    SMemory::Free(m_message);
}

void SException::operator=(const SException& other) {
    // Freeing first would lose the text being copied.
    if (this == &other) {
        return;
    }
    m_code = other.m_code;
    setMessage(other.m_message);
}

void SException::reset() {
    m_code = 0;
    setMessage(nullptr);
}

void SException::print() const {
    // A code of 0 prints nothing, even when a message was given, as with SException(0, "text").
    if (m_code == 0) {
        return;
    }
    SConsole::Get()->log(U8String(m_message), ELogType::Error, ELogColor::Default);
}

void SException::setMessage(const char* message) {
    SMemory::Free(m_message);
    m_message = nullptr;
    if (message == nullptr) {
        return;
    }
    // The +1 copies the terminator too. If Malloc fails, the message stays null and the record
    // keeps only its code.
    const size_t bytes = std::strlen(message) + 1;
    m_message = static_cast<char*>(SMemory::Malloc(bytes));
    if (m_message != nullptr) {
        SMemory::Memcpy(m_message, message, bytes);
    }
}

} // namespace Orv
