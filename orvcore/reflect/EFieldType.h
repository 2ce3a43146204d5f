#pragma once

#include "orvcore/reflect/RtTypeText.h"
#include "orvcore/reflect/STypeIDClassInfo.h"

#include <cstdint>
#include <memory>

namespace Orv {

// Type record of a reflected field: what kind of value lies at a field's address, how big it is, its
// name (registered class or enum name for those) and, for arrays, the element type. Copies are deep.
class EFieldType {
public:
    // Type ids. Members of integer type are named by their size (an 8-byte integer, long included, is
    // LongLong or ULongLong); a Long or ULong record has the size of the platform's long.
    enum : uint8_t {
        None = 0,
        Class = 1,
        Enum = 3,
        Array = 4,
        Bool = 5,
        Float = 6,
        Double = 7,
        Char16 = 8,
        WChar = 9,
        Char = 10,
        UChar = 11,
        Short = 12,
        UShort = 13,
        Int = 14,
        UInt = 15,
        Long = 16,
        ULong = 17,
        LongLong = 18,
        ULongLong = 19,
    };

    // The empty type {size 0, id 0, name "", no inner type, not a pointer}.
    EFieldType();
    // typeName is copied when not null. size: bytes of the value.
    EFieldType(unsigned char typeId, const char* typeName, bool isPtr, unsigned short size);
    // As above, with a deep copy of `inner` as the element type.
    EFieldType(const EFieldType& inner, unsigned char typeId, const char* typeName, bool isPtr, unsigned short size);
    EFieldType(const EFieldType& other);
    EFieldType(EFieldType&& other) noexcept;
    EFieldType& operator=(const EFieldType& other);
    EFieldType& operator=(EFieldType&& other) noexcept;
    ~EFieldType();

    unsigned short size() const { return m_size; }
    unsigned char type_id() const { return m_typeId; }
    const char* type_name() const { return m_typeName; }
    bool is_ptr() const { return m_isPtr; }
    bool operator==(unsigned char typeId) const { return m_typeId == typeId; }
    bool operator!=(unsigned char typeId) const { return m_typeId != typeId; }

    // Copy of the element type; the empty type when there is none.
    EFieldType inside_type() const;
    // The type reached by taking inside_type() `depth` times (0: a copy of this type); a step that reaches
    // id 0 gives the empty type.
    EFieldType apply_depth(unsigned char depth) const;

    // Type record of a member of language type T. Classes, enums and array element classes resolve
    // through the class factory, so their records must be registered first.
    template <typename T> static EFieldType GetType() { return GetTypeRaw(RtTypeText<T>().c_str()); }

    // Cuts a type text into its bare name and flags. className and innerText are output buffers of at
    // least 256 bytes, or null; longer names are cut to 255 bytes.
    static STypeIDClassInfo ParseTypeID(char* className, char* innerText, const char* typeText);

private:
    static EFieldType GetTypeRaw(const char* typeText);

    uint16_t m_size = 0;
    uint8_t m_typeId = None;
    char* m_typeName = nullptr;
    std::unique_ptr<EFieldType> m_inner; // element type of an array
    bool m_isPtr = false;
};

} // namespace Orv
