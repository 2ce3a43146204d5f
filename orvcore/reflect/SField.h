#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/Metadata.h"
#include "orvcore/reflect/NonCopyable.h"

#include <cstdint>
#include <memory>

namespace Orv {

class SClass;
class SDynamicObject;

// One reflected member of a class: name, type, the index under which the owning class's field-address
// function knows it, 64-bit flags, metadata and alias names. Made only by SClass::register_field and
// owned by its record.
class SField : public NonCopyable {
public:
    // Flags the core interprets; other bits are free for the classes that declare fields.
    static constexpr uint64_t OwnedObject = 2;     // pointer to a class object: copies and reads create a new instance
    static constexpr uint64_t SharedReference = 4; // pointer to a class object: reset copies the pointer itself

    const char* getName() const { return m_name; }
    SClass* getOwner() const { return m_owner; }
    EFieldType getType() const { return m_type; }
    // The type without a copy.
    const EFieldType& type() const { return m_type; }
    unsigned short getIndex() const { return m_index; }
    uint64_t getFlags() const { return m_flags; }
    bool hasFlag(uint64_t mask) const { return (m_flags & mask) != 0; }
    // Value of the first metadata entry with that key (byte-exact), or null.
    const char* getMetadata(const char* key) const;

    // Address of the member inside `object`, which must be of the owner's class or a class below it;
    // null when the owner has no field-address function or the object is null.
    virtual void* getAddr(SDynamicObject* object) const;
    // getAddr on the owner's default object.
    void* getDefValueAddr() const;

    // Alias with that index, or null; the count is 0 without aliases.
    const char* getAliasName(int index) const;
    int getAliasNameCount() const;

protected:
    friend class SClass;

    SField(SClass* owner, const EFieldType& type, const char* name, unsigned short index, uint64_t flags,
           const char* metadata);
    ~SField() override;

private:
    void registerAliasName(const char* alias);

    uint16_t m_index = 0;
    char* m_name = nullptr;
    SArray<Metadata> m_metadata;
    std::unique_ptr<SArray<char*>> m_aliases; // owned copies; created with the first alias
    EFieldType m_type;
    uint64_t m_flags = 0;
    SClass* m_owner = nullptr;
};

} // namespace Orv
