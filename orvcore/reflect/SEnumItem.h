#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/Metadata.h"
#include "orvcore/reflect/NonCopyable.h"

#include <cstdint>

namespace Orv {

// One item of a reflected enum: its one-byte value, name and metadata. Made and deleted only by its
// enum record.
class SEnumItem : public NonCopyable {
public:
    signed char getValue() const { return m_value; }
    const char* getName() const { return m_name; }
    // Value of the first metadata entry with that key (byte-exact), or null.
    const char* getMetadata(const char* key) const;
    // Alias (style name) with that index, in registration order, or null; the count is 0 without aliases.
    const char* getAliasName(int index) const;
    int getAliasNameCount() const { return m_aliases.size(); }

private:
    friend class SEnumClass;

    // metadata: "key=value,..." list text or null.
    SEnumItem(signed char value, const char* name, const char* metadata);
    ~SEnumItem() override;

    int8_t m_value = 0;
    char* m_name = nullptr;
    SArray<Metadata> m_metadata;
    SArray<char*> m_aliases; // owned copies
};

} // namespace Orv
