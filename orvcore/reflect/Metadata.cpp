/*
 * Holds one key=value pair as two owned heap texts and turns list texts into arrays of such pairs.
 * ParseList splits the text with RtSplitListText and cuts each piece at its first '='. Find scans
 * the array in order, so the first entry of a duplicated key wins.
 */
#include "orvcore/reflect/Metadata.h"

#include "orvcore/memory/SMemory.h"
#include "orvcore/reflect/RtListText.h"

#include <cstring>

namespace Orv {

Metadata::Metadata(const char* key, const char* value) : m_key(RtCopyText(key)), m_value(RtCopyText(value)) {}

Metadata::Metadata(const char* key, size_t keyLength, const char* value, size_t valueLength)
    : m_key(RtCopyText(key, keyLength)), m_value(RtCopyText(value, valueLength)) {}

Metadata::Metadata(const Metadata& other) : m_key(RtCopyText(other.m_key)), m_value(RtCopyText(other.m_value)) {}

// Both copies are made before the old texts are freed, so the object never points at freed memory.
Metadata& Metadata::operator=(const Metadata& other) {
    if (this != &other) {
        char* key = RtCopyText(other.m_key);
        char* value = RtCopyText(other.m_value);
        SMemory::Free(m_key);
        SMemory::Free(m_value);
        m_key = key;
        m_value = value;
    }
    return *this;
}

Metadata::~Metadata() {
    SMemory::Free(m_key);
    SMemory::Free(m_value);
}

void Metadata::ParseList(SArray<Metadata>& list, const char* text) {
    for (const std::string& piece : RtSplitListText(text)) {
        const size_t equals = piece.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        // Key and value are copied with explicit lengths. For example, "a=b=c" gives key "a" and
        // value "b=c", and "=x" gives an empty key.
        list.append(Metadata(piece.data(), equals, piece.data() + equals + 1, piece.size() - equals - 1));
    }
}

const char* Metadata::Find(const SArray<Metadata>& list, const char* key) {
    if (key == nullptr) {
        return nullptr;
    }
    for (const Metadata& entry : list) {
        if (entry.m_key != nullptr && std::strcmp(entry.m_key, key) == 0) {
            return entry.m_value;
        }
    }
    return nullptr;
}

} // namespace Orv
