#pragma once

#include "orvcore/reflect/RtClass_FuncSet.h"

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace Orv {

class EFieldType;
class SClass;
class SDynamicObject;
class SEnumClass;

// One item of a reflected enum as ORV_REFLECT_ENUM lists it: value, name, then the alias and metadata
// list texts (each may be null).
struct RtEnumItem {
    template <typename V>
    requires(std::is_enum_v<V> || std::is_integral_v<V>)
        RtEnumItem(V value_, const char* name_, const char* aliases_ = nullptr, const char* metadata_ = nullptr)
        : value(static_cast<signed char>(value_)), name(name_), aliases(aliases_), metadata(metadata_) {}

    signed char value;
    const char* name;
    const char* aliases;
    const char* metadata;
};

// The registration code the reflection macros expand to goes through here: it reaches the private
// registration operations of the records and the factory, and the private members of reflected classes.
struct RtAccess {
    static void RegisterClass(SClass* record);
    static void RegisterField(SClass* record, const EFieldType& type, const char* name, unsigned short index,
                              uint64_t flags, const char* metadata, const char* aliases);
    // Registers the items in order, then the record itself.
    static void RegisterEnum(SEnumClass* record, std::initializer_list<RtEnumItem> items);

    // A new default-constructed T; null for an abstract class or when allocation fails.
    template <typename T> static SDynamicObject* New() {
        if constexpr (std::is_abstract_v<T>) {
            return nullptr;
        } else {
            T* object = new (std::nothrow) T();
            // Reflection reaches class-typed values through untyped addresses, which must be the address
            // of the SDynamicObject part: it has to be the first base.
            assert(object == nullptr ||
                   static_cast<const void*>(static_cast<SDynamicObject*>(object)) == static_cast<const void*>(object));
            return object;
        }
    }

    // The record functions of T; an abstract class has no create function.
    template <typename T> static RtClass_FuncSet FuncSet() {
        RtClass_FuncSet functions;
        if constexpr (!std::is_abstract_v<T>) {
            functions.m_create_function = &T::RtCreateFunc;
        }
        functions.m_delete_function = &T::RtDeleteFunc;
        functions.m_field_addr_function = &T::RtFieldAddrFunc;
        functions.m_register_fields_function = &T::RtRegisterFieldsFunc;
        return functions;
    }

    template <typename T> static constexpr unsigned short Size() {
        static_assert(sizeof(T) <= 0xFFFF, "class records store the instance size in 16 bits");
        return static_cast<unsigned short>(sizeof(T));
    }
};

// Class name without namespace: the part after the last ':' ("Qvk::Effect" gives "Effect").
constexpr const char* RtClassName(const char* qualified) {
    const char* name = qualified;
    for (const char* c = qualified; *c != '\0'; ++c) {
        if (*c == ':') {
            name = c + 1;
        }
    }
    return name;
}

// The optional metadata argument of the class macros.
constexpr const char* RtMetadataText() {
    return nullptr;
}
constexpr const char* RtMetadataText(const char* text) {
    return text;
}

} // namespace Orv
