#pragma once

#include "orvcore/reflect/SObject.h"

namespace Orv {

class SClass;
class SJson;
class EFieldType;
struct RtAccess;

// Root of every reflected class. Each reflected class has exactly one class record (SClass), reached
// through the static StaticClass() and the virtual getClass(); see SReflect.h for the per-class pattern.
// No data of its own: copies copy nothing.
//
// SDynamicObject must be the first (primary) base of a reflected class: reflection reaches members of
// class type through untyped addresses, which must be the address of the SDynamicObject part.
class SDynamicObject : public SObject {
public:
    SDynamicObject() = default;
    SDynamicObject(const SDynamicObject&) = default;
    SDynamicObject& operator=(const SDynamicObject&) = default;
    ~SDynamicObject() override = default;

    // Record of the object's most derived reflected class.
    virtual SClass* getClass() const;
    // Deletes the object through the delete function of its own class record; returns true.
    virtual bool destroy();

    // Record of SDynamicObject itself, the root of the reflection tree.
    static SClass* StaticClass();

    // True when this object is the default object of its own class record.
    bool isDefValueObj() const;

    // JSON form of the object: a new tree owned by the caller (release with SJson::destroyTree).
    // onlyModified: leave out fields that equal the class's default object.
    SJson* serialize(bool onlyModified);
    // Reads the object's fields from an object node; the tree stays the caller's.
    void unserialize(SJson* node);

protected:
    // Overrides may check or adjust what they read, calling these first.
    virtual void doSerialize(SJson* node, bool onlyModified);
    virtual void doUnserialize(SJson* node);
    virtual void doDestroy();

private:
    friend struct RtAccess;

    static SClass* GetPrivateStaticClass();
    static SDynamicObject* RtCreateFunc();
    static void RtDeleteFunc(SDynamicObject* object);

    // Field conversion to and from JSON; `address` is the address of the value described by `type`.
    static void ConversionField(SJson* parent, const char* key, const EFieldType& type, void* address,
                                bool onlyModified);
    static void ConversionArrayField(SJson* parent, const char* key, const EFieldType& type, void* address,
                                     bool onlyModified);
    static void ConversionEnumField(SJson* parent, const char* key, const EFieldType& type, void* address);
    static void ConversionClassField(SJson* parent, const char* key, const EFieldType& type, void* address,
                                     bool onlyModified);
    static void ConversionBaseField(SJson* parent, const char* key, const EFieldType& type, void* address);
    static void UnconversionField(SJson* node, const EFieldType& type, void* address, bool create);
    static void UnconversionArrayField(SJson* node, const EFieldType& type, void* address, bool create);
    static void UnconversionEnumField(SJson* node, const EFieldType& type, void* address);
    static void UnconversionClassField(SJson* node, const EFieldType& type, void* address, bool create);
    static void UnconversionBaseField(SJson* node, const EFieldType& type, void* address);

    friend class SDynamicValueObject;
};

} // namespace Orv
