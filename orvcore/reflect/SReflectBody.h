#pragma once

// The declaration half of the reflection macros, for class headers (see SReflect.h for the whole family
// and an example). Light: forward declarations only.

namespace Orv {
class SClass;
class SDynamicObject;
struct RtAccess;
template <typename T> class RtFieldVisitor;
} // namespace Orv

// Declarations of the per-class pattern; first thing in the class body. Leaves the access at private.
#define ORV_REFLECT_BODY(T)                                                                                            \
public:                                                                                                                \
    static ::Orv::SClass* StaticClass();                                                                               \
    ::Orv::SClass* getClass() const override;                                                                          \
                                                                                                                       \
private:                                                                                                               \
    friend struct ::Orv::RtAccess;                                                                                     \
    friend class ::Orv::RtFieldVisitor<T>;                                                                             \
    static ::Orv::SClass* GetPrivateStaticClass();                                                                     \
    static ::Orv::SDynamicObject* RtCreateFunc();                                                                      \
    static void RtDeleteFunc(::Orv::SDynamicObject* object);                                                           \
    static void* RtFieldAddrFunc(::Orv::SDynamicObject* object, unsigned short index);                                 \
    static void RtRegisterFieldsFunc();                                                                                \
    static void RtVisitFields(::Orv::RtFieldVisitor<T>& field);
