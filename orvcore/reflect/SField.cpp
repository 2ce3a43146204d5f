/*
 * Keeps one reflected member's description and finds that member inside an object through the
 * owning record's field-address function, called with the field's index. Name and aliases are
 * owned copies freed on destruction; the alias array is created only when the first alias is
 * registered.
 */
#include "orvcore/reflect/SField.h"

#include "orvcore/memory/SMemory.h"
#include "orvcore/reflect/RtListText.h"
#include "orvcore/reflect/SClass.h"

namespace Orv {

SField::SField(SClass* owner, const EFieldType& type, const char* name, unsigned short index, uint64_t flags,
               const char* metadata)
    : m_index(index), m_name(RtCopyText(name != nullptr ? name : "")), m_type(type), m_flags(flags) {
    Metadata::ParseList(m_metadata, metadata);
    m_owner = owner;
}

SField::~SField() {
    if (m_aliases != nullptr) {
        for (char* alias : *m_aliases) {
            SMemory::Free(alias);
        }
    }
    SMemory::Free(m_name);
}

const char* SField::getMetadata(const char* key) const {
    return Metadata::Find(m_metadata, key);
}

void* SField::getAddr(SDynamicObject* object) const {
    if (m_owner == nullptr || object == nullptr) {
        return nullptr;
    }
    // The owner's function maps the index to a member: index 2 gives the address of the third
    // ORV_FIELD entry in the class's list.
    const auto function = m_owner->getFunctions().m_field_addr_function;
    return function != nullptr ? function(object, m_index) : nullptr;
}

void* SField::getDefValueAddr() const {
    // Null when the owner's default object is null, since getAddr rejects a null object.
    return m_owner != nullptr ? getAddr(m_owner->getDefValueObj()) : nullptr;
}

const char* SField::getAliasName(int index) const {
    if (m_aliases == nullptr || index < 0 || index >= m_aliases->size()) {
        return nullptr;
    }
    return (*m_aliases)[static_cast<unsigned int>(index)];
}

int SField::getAliasNameCount() const {
    return m_aliases != nullptr ? m_aliases->size() : 0;
}

void SField::registerAliasName(const char* alias) {
    if (m_aliases == nullptr) {
        m_aliases = std::make_unique<SArray<char*>>();
    }
    m_aliases->append(RtCopyText(alias));
}

} // namespace Orv
