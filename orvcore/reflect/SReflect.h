#pragma once

// Registration of reflected classes and enums.
//
// Every reflected class gets one class record (SClass, or SValueClass for value classes), registered
// with SClassFactory under its name without namespace while its library loads, so that any library can
// create it by name. Fields are registered later, by SReflectSystem::Init.
//
// Usage. In the header, first thing in the class body (it leaves the access at private); a header needs
// only SReflectBody.h for this:
//
//     namespace Qvk {
//     enum class EDG_LineStyle : int8_t { Dashed = 0, SolidLine = 1 }; // reflected enums are one byte
//
//     class Effect : public Orv::SDynamicObject {            // SDynamicObject must be the first base
//         ORV_REFLECT_BODY(Effect);
//     public:
//         float m_Mix = 1.0f;
//         EDG_LineStyle m_Style = EDG_LineStyle::Dashed;
//         Orv::SArray<Band*> m_Bands;                        // Band is a reflected class
//     };
//     }
//
// In the library's .cpp, inside the same namespace:
//
//     ORV_REFLECT_CLASS(Effect, Orv::SDynamicObject, "group=effects, display-name=Effect")
//     ORV_REFLECT_FIELDS(Effect)
//     {
//         ORV_FIELD(m_Mix, 0, "display-name=Mix, minimum-value=0, maximum-value=1, suffix=%");
//         ORV_FIELD(m_Style);
//         ORV_FIELD(m_Bands, Orv::SField::OwnedObject);
//     }
//
//     ORV_REFLECT_ENUM(EDG_LineStyle,
//                      {EDG_LineStyle::Dashed, "Dashed", nullptr, "display-name=虚线"},
//                      {EDG_LineStyle::SolidLine, "SolidLine", "solid,solid-line", "display-name=实线"});
//
// - ORV_REFLECT_CLASS (T, Parent [, metadata]) for ordinary classes; ORV_REFLECT_VALUE_CLASS for value
//   classes (SDynamicValueObject and below). Parent is the reflection parent: the nearest reflected base
//   (SDynamicValueObject stands for SDynamicObject's record). The metadata text is "key=value" pieces
//   separated by commas; blanks are dropped.
// - ORV_FIELD (member [, flags [, metadata [, aliases]]]) registers members in declaration order; the
//   field name is the member name, the type is derived from the member's type. Aliases are comma
//   separated ("text-align,text-h-align"). A class without fields writes ORV_REFLECT_FIELDS(T) {}.
// - ORV_REFLECT_ENUM (E, items...) with items {value, name [, aliases [, metadata]]}.
// - Abstract classes get no create function (newInstance logs an error and returns null).

#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/RtAccess.h"
#include "orvcore/reflect/RtAutoClassRegister.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SReflectBody.h"
#include "orvcore/reflect/SValueClass.h"

#include <cstdint>
#include <type_traits>

namespace Orv {

// Walks the ORV_FIELD list of class T, either registering each member on T's record (indexes 0, 1, 2 ...
// in list order) or finding the address of the member with one index inside one object.
template <typename T> class RtFieldVisitor {
public:
    using Class = T;

    explicit RtFieldVisitor(SClass* record) : m_record(record) {}
    RtFieldVisitor(T* object, unsigned short index) : m_object(object), m_target(index) {}

    template <typename C, typename M>
    void operator()(M C::*member, const char* name, uint64_t flags = 0, const char* metadata = nullptr,
                    const char* aliases = nullptr) {
        static_assert(std::is_base_of_v<C, T>, "a field must be a member of the class or of one of its bases");
        using Value = std::remove_cv_t<std::remove_pointer_t<M>>;
        if constexpr (std::is_enum_v<Value>) { // sizeof only here: a pointed-to class may be incomplete
            static_assert(sizeof(Value) == 1,
                          "reflected enum fields store one signed byte: give the enum an int8_t underlying type");
        }
        if (m_record != nullptr) {
            RtAccess::RegisterField(m_record, EFieldType::GetType<M>(), name, m_index, flags, metadata, aliases);
        } else if (m_object != nullptr && m_index == m_target) {
            m_address = const_cast<void*>(static_cast<const void*>(&(static_cast<C&>(*m_object).*member)));
        }
        ++m_index;
    }

    T* object() const { return m_object; }
    void* address() const { return m_address; }

private:
    SClass* m_record = nullptr;
    T* m_object = nullptr;
    unsigned short m_target = 0;
    unsigned short m_index = 0;
    void* m_address = nullptr;
};

} // namespace Orv

#define ORV_RT_CONCAT_INNER_(a, b) a##b
#define ORV_RT_CONCAT_(a, b) ORV_RT_CONCAT_INNER_(a, b)

#define ORV_RT_DEFINE_CLASS_RECORD_(Record, T, Parent, ...)                                                            \
    static_assert(std::is_base_of_v<::Orv::SDynamicObject, T>, #T " must derive from Orv::SDynamicObject");            \
    static_assert(std::is_base_of_v<Parent, T>, #T " must derive from its reflection parent " #Parent);                \
    ::Orv::SClass* T::StaticClass() {                                                                                  \
        return GetPrivateStaticClass();                                                                                \
    }                                                                                                                  \
    ::Orv::SClass* T::getClass() const {                                                                               \
        return StaticClass();                                                                                          \
    }                                                                                                                  \
    ::Orv::SClass* T::GetPrivateStaticClass() {                                                                        \
        static Record record(::Orv::RtClassName(#T), Parent::StaticClass(), ::Orv::RtAccess::Size<T>(),                \
                             ::Orv::RtAccess::FuncSet<T>(), ::Orv::RtMetadataText(__VA_ARGS__));                       \
        return &record;                                                                                                \
    }                                                                                                                  \
    ::Orv::SDynamicObject* T::RtCreateFunc() {                                                                         \
        return ::Orv::RtAccess::New<T>();                                                                              \
    }                                                                                                                  \
    void T::RtDeleteFunc(::Orv::SDynamicObject* object) {                                                              \
        delete dynamic_cast<T*>(object);                                                                               \
    }                                                                                                                  \
    void* T::RtFieldAddrFunc(::Orv::SDynamicObject* object, unsigned short index) {                                    \
        StaticClass();                                                                                                 \
        ::Orv::RtFieldVisitor<T> visitor(dynamic_cast<T*>(object), index);                                             \
        if (visitor.object() == nullptr) {                                                                             \
            return nullptr;                                                                                            \
        }                                                                                                              \
        RtVisitFields(visitor);                                                                                        \
        return visitor.address();                                                                                      \
    }                                                                                                                  \
    void T::RtRegisterFieldsFunc() {                                                                                   \
        ::Orv::RtFieldVisitor<T> visitor(StaticClass());                                                               \
        RtVisitFields(visitor);                                                                                        \
    }

#define ORV_RT_DEFINE_CLASS_(Record, T, Parent, ...)                                                                   \
    ORV_RT_DEFINE_CLASS_RECORD_(Record, T, Parent, __VA_ARGS__)                                                        \
    static const ::Orv::RtAutoClassRegister<T, Parent> ORV_RT_CONCAT_(s_rtAutoClassRegister_, __COUNTER__);

// Definitions of the per-class pattern and the registration object of an ordinary class.
// Optional third argument: the class metadata text.
#define ORV_REFLECT_CLASS(T, Parent, ...) ORV_RT_DEFINE_CLASS_(::Orv::SClass, T, Parent, __VA_ARGS__)
// The same for a value class (its record is an SValueClass).
#define ORV_REFLECT_VALUE_CLASS(T, Parent, ...) ORV_RT_DEFINE_CLASS_(::Orv::SValueClass, T, Parent, __VA_ARGS__)
// The per-class pattern without the registration object: the record is built on first use and the
// library registers it itself (RtAccess::RegisterClass), so that nothing runs while the library loads.
#define ORV_REFLECT_CLASS_RECORD(T, Parent, ...) ORV_RT_DEFINE_CLASS_RECORD_(::Orv::SClass, T, Parent, __VA_ARGS__)

// Opens the field list of T: a function body of ORV_FIELD lines.
#define ORV_REFLECT_FIELDS(T) void T::RtVisitFields([[maybe_unused]] ::Orv::RtFieldVisitor<T>& field)

// One reflected member: ORV_FIELD(member [, flags [, metadata [, aliases]]]).
#define ORV_FIELD(member, ...)                                                                                         \
    field(&std::remove_reference_t<decltype(field)>::Class::member, #member __VA_OPT__(, ) __VA_ARGS__)

// A reflected enum E (one-byte values) and its items, registered while the library loads by the object
// Enum_<E>Register. Items: {value, "Name" [, "alias,alias" [, "key=value,..."]]}.
#define ORV_REFLECT_ENUM(E, ...)                                                                                       \
    static_assert(sizeof(E) == 1, "reflected enums store one signed byte: give " #E " an int8_t type");                \
    class Enum_##E##Register {                                                                                         \
    public:                                                                                                            \
        Enum_##E##Register() {                                                                                         \
            static ::Orv::SEnumClass record(#E, nullptr, 1, ::Orv::RtClass_FuncSet{});                                 \
            ::Orv::RtAccess::RegisterEnum(&record, {__VA_ARGS__});                                                     \
        }                                                                                                              \
        virtual ~Enum_##E##Register() = default;                                                                       \
    };                                                                                                                 \
    static const Enum_##E##Register s_Enum_##E##Register;
