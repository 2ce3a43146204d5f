#include "orvcore/reflect/SEnumItem.h"

#include "orvcore/memory/SMemory.h"
#include "orvcore/reflect/RtListText.h"

namespace Orv {

SEnumItem::SEnumItem(signed char value, const char* name, const char* metadata)
    : m_value(value), m_name(RtCopyText(name != nullptr ? name : ""))
{
    Metadata::ParseList(m_metadata, metadata);
}

SEnumItem::~SEnumItem()
{
    SMemory::Free(m_name);
}

const char* SEnumItem::getMetadata(const char* key) const
{
    return Metadata::Find(m_metadata, key);
}

} // namespace Orv
