#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SDynamicValueObject.h"

namespace Orv {

SJson* SDynamicObject::serialize(bool onlyModified)
{
    (void)onlyModified;
    return nullptr;
}

void SDynamicObject::unserialize(SJson* node)
{
    doUnserialize(node);
}

void SDynamicObject::doSerialize(SJson* node, bool onlyModified)
{
    (void)node;
    (void)onlyModified;
}

void SDynamicObject::doUnserialize(SJson* node)
{
    (void)node;
}

void SDynamicObject::ConversionField(SJson* parent, const char* key, const EFieldType& type, void* address,
                                     bool onlyModified)
{
    (void)parent;
    (void)key;
    (void)type;
    (void)address;
    (void)onlyModified;
}

void SDynamicObject::ConversionArrayField(SJson* parent, const char* key, const EFieldType& type, void* address,
                                          bool onlyModified)
{
    (void)parent;
    (void)key;
    (void)type;
    (void)address;
    (void)onlyModified;
}

void SDynamicObject::ConversionEnumField(SJson* parent, const char* key, const EFieldType& type, void* address)
{
    (void)parent;
    (void)key;
    (void)type;
    (void)address;
}

void SDynamicObject::ConversionClassField(SJson* parent, const char* key, const EFieldType& type, void* address,
                                          bool onlyModified)
{
    (void)parent;
    (void)key;
    (void)type;
    (void)address;
    (void)onlyModified;
}

void SDynamicObject::ConversionBaseField(SJson* parent, const char* key, const EFieldType& type, void* address)
{
    (void)parent;
    (void)key;
    (void)type;
    (void)address;
}

void SDynamicObject::UnconversionField(SJson* node, const EFieldType& type, void* address, bool create)
{
    (void)node;
    (void)type;
    (void)address;
    (void)create;
}

void SDynamicObject::UnconversionArrayField(SJson* node, const EFieldType& type, void* address, bool create)
{
    (void)node;
    (void)type;
    (void)address;
    (void)create;
}

void SDynamicObject::UnconversionEnumField(SJson* node, const EFieldType& type, void* address)
{
    (void)node;
    (void)type;
    (void)address;
}

void SDynamicObject::UnconversionClassField(SJson* node, const EFieldType& type, void* address, bool create)
{
    (void)node;
    (void)type;
    (void)address;
    (void)create;
}

void SDynamicObject::UnconversionBaseField(SJson* node, const EFieldType& type, void* address)
{
    (void)node;
    (void)type;
    (void)address;
}

void SDynamicValueObject::doSerialize(SJson* node, bool onlyModified)
{
    (void)node;
    (void)onlyModified;
}

void SDynamicValueObject::doUnserialize(SJson* node)
{
    (void)node;
}

} // namespace Orv
