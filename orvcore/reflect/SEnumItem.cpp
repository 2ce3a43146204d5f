/*
 * Holds one enum item's value, an owned copy of its name, parsed metadata and owned alias copies,
 * all freed with SMemory::Free on destruction.
 */
#include "orvcore/reflect/SEnumItem.h"

#include "orvcore/memory/SMemory.h"
#include "orvcore/reflect/RtListText.h"

namespace Orv {

SEnumItem::SEnumItem(signed char value, const char* name, const char* metadata)
    : m_value(value), m_name(RtCopyText(name != nullptr ? name : "")) {
    Metadata::ParseList(m_metadata, metadata);
}

SEnumItem::~SEnumItem() {
    SMemory::Free(m_name);
    for (char* alias : m_aliases) {
        SMemory::Free(alias);
    }
}

const char* SEnumItem::getAliasName(int index) const {
    if (index < 0 || index >= m_aliases.size()) {
        return nullptr;
    }
    return m_aliases[static_cast<unsigned int>(index)];
}

const char* SEnumItem::getMetadata(const char* key) const {
    return Metadata::Find(m_metadata, key);
}

} // namespace Orv
