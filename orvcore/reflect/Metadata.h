#pragma once

#include "orvcore/container/SArray.h"

namespace Orv {

// One key=value entry of the metadata of a class record, a field or an enum item. Owns copies of both
// texts (zero-terminated, on the shared heap).
class Metadata {
public:
    Metadata(const char* key, const char* value);
    Metadata(const char* key, size_t keyLength, const char* value, size_t valueLength);
    Metadata(const Metadata& other);
    Metadata& operator=(const Metadata& other);
    ~Metadata();

    const char* key() const { return m_key; }
    const char* value() const { return m_value; }

    // Appends one entry per "key=value" piece of a list text (see RtListText.h); pieces without "=" are
    // dropped. Null text adds nothing. Later "=" stay in the value; duplicate keys stay (lookups take the
    // first).
    static void ParseList(SArray<Metadata>& list, const char* text);
    // Value of the first entry whose key equals `key` byte for byte, or null.
    static const char* Find(const SArray<Metadata>& list, const char* key);

private:
    char* m_key = nullptr;
    char* m_value = nullptr;
};

} // namespace Orv
