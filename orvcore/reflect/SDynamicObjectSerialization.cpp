// Writing reflected objects into JSON trees and reading them back, field by field through the class
// records. The shapes: an object node holding "class" and one node per field; value classes as their
// text form; enums as item names; arrays as JSON arrays; every number as text.
#include "orvcore/container/SAbstractArray.h"
#include "orvcore/json/SJsonArray.h"
#include "orvcore/json/SJsonObject.h"
#include "orvcore/json/SJsonSyntactic.h"
#include "orvcore/json/SJsonValue.h"
#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/RtLog.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SEnumItem.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SValueClass.h"
#include "orvcore/string/SCharBuffer.h"
#include "orvcore/string/SEncoding.h"

#include <cstdint>
#include <cstring>

namespace Orv {

namespace {

// Nesting of objects and arrays being written. Pointer fields can form cycles (a style pointing at its
// owner, which points at the style); the bound turns such a cycle into a logged error instead of a stack
// overflow, and keeps every written text within what the reader accepts.
thread_local int t_writeDepth = 0;

// Counts one open nesting level for its scope. It is constructed only after tooDeep has passed, so
// the check sees the parent's depth, and the destructor undoes the count on every return path.
struct WriteDepthGuard {
    WriteDepthGuard() { ++t_writeDepth; }
    ~WriteDepthGuard() { --t_writeDepth; }
    WriteDepthGuard(const WriteDepthGuard&) = delete;
    WriteDepthGuard& operator=(const WriteDepthGuard&) = delete;
    static bool tooDeep(const char* key) {
        // A new level is refused once MaxDepth - 1 levels are open. Together with the unguarded
        // root node, a written tree then has at most MaxDepth levels of objects and arrays.
        if (t_writeDepth < SJsonSyntactic::MaxDepth - 1) {
            return false;
        }
        RtLog(RtLogLevel::Error, "[Serialization] \"%s\" nested deeper than %d levels, not written!", key,
              SJsonSyntactic::MaxDepth);
        return true;
    }
};

// The value a field describes: the field's own storage, or for a pointer type what the stored pointer
// points to (null when the pointer is null).
void* target(const EFieldType& type, void* address) {
    // Null storage gives null for both plain and pointer types, without dereferencing anything.
    if (address == nullptr) {
        return nullptr;
    }
    return type.is_ptr() ? *static_cast<void**>(address) : address;
}

// Reflected classes have SDynamicObject as their primary base, so the object's address is the address
// of its SDynamicObject part.
SDynamicObject* objectAt(void* address) {
    return static_cast<SDynamicObject*>(address);
}

SJsonValue* valueNode(const char* key) {
    return SJsonValue::Create(U8String(key));
}

// Signed and unsigned integers of any reflected width, read and stored by the type record's size so that
// the layout never depends on what the language calls the type.
int64_t readSigned(const void* address, unsigned size) {
    // Sign-extends to 64 bits, so a 1-byte field holding 0xFF reads as -1. Any size other than 1,
    // 2 or 4 is read as 8 bytes.
    switch (size) {
    case 1:
        return *static_cast<const int8_t*>(address);
    case 2:
        return *static_cast<const int16_t*>(address);
    case 4:
        return *static_cast<const int32_t*>(address);
    default:
        return *static_cast<const int64_t*>(address);
    }
}

// Zero-extends, so a 1-byte field holding 0xFF reads as 255. Other sizes are handled as in
// readSigned.
uint64_t readUnsigned(const void* address, unsigned size) {
    switch (size) {
    case 1:
        return *static_cast<const uint8_t*>(address);
    case 2:
        return *static_cast<const uint16_t*>(address);
    case 4:
        return *static_cast<const uint32_t*>(address);
    default:
        return *static_cast<const uint64_t*>(address);
    }
}

// Stores the low `size` bytes of value (truncation as a cast does).
void storeInteger(void* address, unsigned size, uint64_t value) {
    // A size other than 1, 2, 4 or 8 leaves the storage untouched.
    switch (size) {
    case 1:
        *static_cast<uint8_t*>(address) = static_cast<uint8_t>(value);
        break;
    case 2:
        *static_cast<uint16_t*>(address) = static_cast<uint16_t>(value);
        break;
    case 4:
        *static_cast<uint32_t*>(address) = static_cast<uint32_t>(value);
        break;
    case 8:
        *static_cast<uint64_t*>(address) = value;
        break;
    default:
        break;
    }
}

// Converts text to UTF-8 according to its element type. char text is taken as is, char16_t text is
// converted from UTF-16, and wchar_t text goes to UTF-16 first. A null pointer or any other type
// id gives a default U8String.
U8String textOfPointer(unsigned char typeId, const void* pointer) {
    if (pointer == nullptr) {
        return U8String();
    }
    switch (typeId) {
    case EFieldType::Char:
        return U8String(static_cast<const char*>(pointer));
    case EFieldType::Char16: {
        const auto* text = static_cast<const char16_t*>(pointer);
        const SCharBuffer<char> utf8 = SEncoding::U16StrToU8Str(SCharBuffer<char16_t>(text));
        return U8String(utf8.data);
    }
    case EFieldType::WChar: {
        const SCharBuffer<char16_t> utf16 =
            SEncoding::WStrToC16Str(static_cast<const wchar_t*>(pointer), SEncoding::WholeText);
        const SCharBuffer<char> utf8 = SEncoding::U16StrToU8Str(utf16);
        return U8String(utf8.data);
    }
    default:
        return U8String();
    }
}

SClass* declaredClass(const EFieldType& type) {
    // A miss is logged twice: as a warning by GetClass and as an error here.
    SClass* record = SClassFactory::GetClass(type.type_name());
    if (record == nullptr) {
        RtLog(RtLogLevel::Error, "[Serialization] class \"%s\" does not exist!", type.type_name());
    }
    return record;
}

SEnumClass* enumClass(const EFieldType& type) {
    SClass* record = nullptr;
    // This lookup is silent. The result is null when the name is unregistered or when its record
    // is not an SEnumClass.
    SClassFactory::IsClassExist(type.type_name(), &record);
    return dynamic_cast<SEnumClass*>(record);
}

} // namespace

SJson* SDynamicObject::serialize(bool onlyModified) {
    // The root is an object node named "root". doSerialize fills it exactly as it fills nested
    // objects, so the top level has the same shape as every other object.
    SJsonObject* root = SJsonObject::Create(U8String("root"));
    doSerialize(root, onlyModified);
    return root;
}

void SDynamicObject::unserialize(SJson* node) {
    doUnserialize(node);
}

void SDynamicObject::doSerialize(SJson* node, bool onlyModified) {
    if (node == nullptr) {
        return;
    }
    SClass* const record = getClass();
    // The runtime class name is written first, and the reader uses it to pick a subclass for owned
    // pointers. A record that is an SValueClass gets no class key, because its node is a plain
    // value.
    if (dynamic_cast<SValueClass*>(record) == nullptr) {
        node->add(valueNode("class")->setString(U8String(record->getName())));
    }
    const SArray<SField*> fields = record->getFields();
    for (SField* field : fields) {
        // The flag is also passed down to nested objects and array elements, so they are filtered
        // the same way.
        if (onlyModified && !record->isModified(field->getName(), this)) {
            continue;
        }
        ConversionField(node, field->getName(), field->type(), field->getAddr(this), onlyModified);
    }
}

void SDynamicObject::ConversionField(SJson* parent, const char* key, const EFieldType& type, void* address,
                                     bool onlyModified) {
    if (address == nullptr) {
        return;
    }
    // A None id, or any id outside Class, Enum, Array and the Bool..ULongLong range, writes
    // nothing, so the key is absent rather than null.
    switch (type.type_id()) {
    case EFieldType::None:
        return;
    case EFieldType::Class:
        ConversionClassField(parent, key, type, address, onlyModified);
        return;
    case EFieldType::Enum:
        ConversionEnumField(parent, key, type, address);
        return;
    case EFieldType::Array:
        ConversionArrayField(parent, key, type, address, onlyModified);
        return;
    default:
        if (type.type_id() >= EFieldType::Bool && type.type_id() <= EFieldType::ULongLong) {
            ConversionBaseField(parent, key, type, address);
        }
        return;
    }
}

void SDynamicObject::ConversionArrayField(SJson* parent, const char* key, const EFieldType& type, void* address,
                                          bool onlyModified) {
    // For a pointer-typed array this follows the stored pointer; for an inline array it is the
    // field's own storage.
    auto* const array = static_cast<SAbstractArray*>(target(type, address));
    if (array == nullptr) {
        // A null pointer to an array is written as null, like a null object.
        parent->add(valueNode(key));
        return;
    }
    if (WriteDepthGuard::tooDeep(key)) {
        return;
    }
    // Declared after the check, so the check above saw only the parent's depth.
    const WriteDepthGuard depth;
    SJsonArray* const node = SJsonArray::Create(U8String(key));
    const EFieldType element = type.inside_type();
    const int count = array->size();
    for (int i = 0; i < count; ++i) {
        // Elements are written with empty keys and the element type. Objects, enums and nested
        // arrays inside an array therefore take the same paths as fields and count toward the same
        // depth.
        ConversionField(node, "", element, array->elementAt(i), onlyModified);
    }
    parent->add(node);
}

void SDynamicObject::ConversionEnumField(SJson* parent, const char* key, const EFieldType& type, void* address) {
    const SEnumClass* const record = enumClass(type);
    // The enum value is read as one signed byte at the target. Without an enum record nothing is
    // written, except that a missing value is still written as null.
    const auto* const value = static_cast<const int8_t*>(target(type, address));
    if (record == nullptr || value == nullptr) {
        if (value == nullptr) {
            parent->add(valueNode(key));
        }
        return;
    }
    // A value that no item has is not written (getItemByValue logs it): reading it back would fail anyway.
    if (const SEnumItem* item = record->getItemByValue(*value)) {
        parent->add(valueNode(key)->setString(U8String(item->getName())));
    }
}

void SDynamicObject::ConversionClassField(SJson* parent, const char* key, const EFieldType& type, void* address,
                                          bool onlyModified) {
    // The declared type, not the runtime class, decides between value form and object form.
    SClass* const record = declaredClass(type);
    if (record == nullptr) {
        return;
    }
    SDynamicObject* const object = objectAt(target(type, address));
    if (object == nullptr) {
        parent->add(valueNode(key));
        return;
    }
    // Value classes write into a plain value node, which adds no nesting level and so needs no
    // guard.
    if (dynamic_cast<SValueClass*>(record) != nullptr) {
        SJsonValue* const node = valueNode(key);
        object->doSerialize(node, onlyModified);
        parent->add(node);
        return;
    }
    if (WriteDepthGuard::tooDeep(key)) {
        return;
    }
    const WriteDepthGuard depth;
    SJsonObject* const node = SJsonObject::Create(U8String(key));
    // The nested object writes its own runtime class key, so a pointer to a subclass records the
    // subclass name.
    object->doSerialize(node, onlyModified);
    parent->add(node);
}

void SDynamicObject::ConversionBaseField(SJson* parent, const char* key, const EFieldType& type, void* address) {
    SJsonValue* const node = valueNode(key);
    const unsigned size = type.size();
    if (type.is_ptr()) {
        // Text pointers: char (UTF-8), char16_t (UTF-16) and wchar_t text; null is written as null.
        node->setString(textOfPointer(type.type_id(), *static_cast<void* const*>(address)));
        parent->add(node);
        return;
    }
    // Float and double keep their kind. Integer kinds go through the width-based readers: a 2-byte
    // short holding -5 is written as the signed number -5, while char16_t and wchar_t are written
    // as unsigned code numbers.
    switch (type.type_id()) {
    case EFieldType::Bool:
        node->setBool(*static_cast<const bool*>(address));
        break;
    case EFieldType::Float:
        node->setFloat(*static_cast<const float*>(address));
        break;
    case EFieldType::Double:
        node->setDouble(*static_cast<const double*>(address));
        break;
    case EFieldType::Char:
    case EFieldType::Short:
    case EFieldType::Int:
    case EFieldType::Long:
    case EFieldType::LongLong:
        node->setNumber(readSigned(address, size));
        break;
    case EFieldType::Char16:
    case EFieldType::WChar:
    case EFieldType::UChar:
    case EFieldType::UShort:
    case EFieldType::UInt:
    case EFieldType::ULong:
    case EFieldType::ULongLong:
        node->setUNumber(readUnsigned(address, size));
        break;
    default:
        break;
    }
    parent->add(node);
}

void SDynamicObject::doUnserialize(SJson* node) {
    // Null input is logged and changes nothing.
    if (node == nullptr) {
        RtLog(RtLogLevel::Error, "SDynamicObject::doUnserialize() json is null!");
        return;
    }
    // A field whose key is absent from node keeps its current value.
    const SArray<SField*> fields = getClass()->getFields();
    for (SField* field : fields) {
        SJson* child = node->getKey(field->getName());
        // The field's own name wins over its aliases. Aliases are tried in index order, and the
        // first one present is used.
        for (int i = 0; child == nullptr && i < field->getAliasNameCount(); ++i) {
            child = node->getKey(field->getAliasName(i));
        }
        if (child == nullptr) {
            continue;
        }
        // Only fields flagged OwnedObject may replace a pointed-to object with a newly created
        // one.
        UnconversionField(child, field->type(), field->getAddr(this), field->hasFlag(SField::OwnedObject));
    }
}

void SDynamicObject::UnconversionField(SJson* node, const EFieldType& type, void* address, bool create) {
    // A null child or null storage changes nothing, as does a None or unknown type id.
    if (node == nullptr || address == nullptr) {
        return;
    }
    switch (type.type_id()) {
    case EFieldType::None:
        return;
    case EFieldType::Class:
        UnconversionClassField(node, type, address, create);
        return;
    case EFieldType::Enum:
        UnconversionEnumField(node, type, address);
        return;
    case EFieldType::Array:
        UnconversionArrayField(node, type, address, create);
        return;
    default:
        if (type.type_id() >= EFieldType::Bool && type.type_id() <= EFieldType::ULongLong) {
            UnconversionBaseField(node, type, address);
        }
        return;
    }
}

void SDynamicObject::UnconversionArrayField(SJson* node, const EFieldType& type, void* address, bool create) {
    (void)create;
    auto* const array = static_cast<SAbstractArray*>(target(type, address));
    // Only an array node replaces the elements; anything else leaves the array as it is.
    if (array == nullptr || !node->isArray()) {
        return;
    }
    const EFieldType element = type.inside_type();
    // Each non-null class pointer held by the array is destroyed and nulled before clear(), since
    // every element is rebuilt from the JSON below.
    if (element == EFieldType::Class && element.is_ptr()) {
        const int count = array->size();
        for (int i = 0; i < count; ++i) {
            auto*& object = *static_cast<SDynamicObject**>(array->elementAt(i));
            if (object != nullptr) {
                object->destroy();
                object = nullptr;
            }
        }
    }
    array->clear();
    // Each child is read into a fresh default slot with create set, whatever the field's own flag.
    // Pointer-to-class elements therefore get new objects chosen by their class key, and a child
    // that does not read leaves its default slot in place.
    for (SJson* child : node->getChildren()) {
        void* const slot = array->appendDefault();
        UnconversionField(child, element, slot, true);
    }
}

void SDynamicObject::UnconversionEnumField(SJson* node, const EFieldType& type, void* address) {
    const auto* const value = dynamic_cast<const SJsonValue*>(node);
    const SEnumClass* const record = enumClass(type);
    auto* const place = static_cast<int8_t*>(target(type, address));
    // A non-value node, a missing enum record or a null target leaves the field unchanged.
    if (value == nullptr || record == nullptr || place == nullptr) {
        return;
    }
    // getItemByName logs the unknown text; the field keeps its value then.
    if (const SEnumItem* item = record->getItemByName(value->getString().data())) {
        *place = item->getValue();
    }
}

void SDynamicObject::UnconversionClassField(SJson* node, const EFieldType& type, void* address, bool create) {
    SClass* const declared = declaredClass(type);
    if (declared == nullptr) {
        return;
    }
    // Only owned pointer fields get a new object. The class key may pick a subclass of the
    // declared type; a name that is unregistered or not assignable falls back to the declared
    // class, with a warning.
    if (create && type.is_ptr()) {
        SClass* chosen = declared;
        if (const auto* name = dynamic_cast<const SJsonValue*>(node->getKey("class"))) {
            const U8String className = name->getString();
            SClass* named = nullptr;
            if (!SClassFactory::IsClassExist(className.data(), &named)) {
                RtLog(RtLogLevel::Warning, "[Reflect] SDynamicObject::doUnserialize() \"%s\" Is not a valid class.",
                      className.data());
            } else if (declared->isAssignableFrom(named)) {
                chosen = named;
            } else {
                RtLog(RtLogLevel::Warning,
                      "[Reflect] SDynamicObject::doUnserialize() class \"%s\" is not inherited from \"%s\".",
                      className.data(), type.type_name());
            }
        }
        auto*& pointer = *static_cast<SDynamicObject**>(address);
        // The old object is destroyed before the new one is made.
        if (pointer != nullptr) {
            pointer->destroy();
            pointer = nullptr;
        }
        pointer = chosen->newInstance();
        // If newInstance returns null, the field ends up null and node is not read.
        if (pointer != nullptr) {
            pointer->doUnserialize(node);
        }
        return;
    }
    // Otherwise the existing object, whether inline or pointed to, reads node in place; a null
    // pointer stays null.
    if (SDynamicObject* const object = objectAt(target(type, address))) {
        object->doUnserialize(node);
    }
}

void SDynamicObject::UnconversionBaseField(SJson* node, const EFieldType& type, void* address) {
    const auto* const value = dynamic_cast<const SJsonValue*>(node);
    // Text pointers are not read: the field does not say who would own the new text.
    if (value == nullptr || type.is_ptr()) {
        return;
    }
    // Signed kinds pass through the 64-bit number and keep only its low bytes. For example, -1
    // read into a 2-byte short becomes 0xFFFF, which is -1 again as int16.
    const unsigned size = type.size();
    switch (type.type_id()) {
    case EFieldType::Bool:
        *static_cast<bool*>(address) = value->getBool();
        break;
    case EFieldType::Float:
        *static_cast<float*>(address) = static_cast<float>(value->getFloat());
        break;
    case EFieldType::Double:
        *static_cast<double*>(address) = value->getDouble();
        break;
    case EFieldType::Char:
    case EFieldType::Short:
    case EFieldType::Int:
    case EFieldType::Long:
    case EFieldType::LongLong:
        storeInteger(address, size, static_cast<uint64_t>(value->getNumber()));
        break;
    case EFieldType::Char16:
    case EFieldType::WChar:
    case EFieldType::UChar:
    case EFieldType::UShort:
    case EFieldType::UInt:
    case EFieldType::ULong:
    case EFieldType::ULongLong:
        // The writer stores characters as their code numbers, so they are read back as numbers too.
        storeInteger(address, size, value->getUNumber());
        break;
    default:
        break;
    }
}

void SDynamicValueObject::doSerialize(SJson* node, bool onlyModified) {
    (void)onlyModified;
    // The object's whole state is written as its toString() text. onlyModified has no effect here,
    // and a node that is not a value node is left untouched.
    if (auto* const value = dynamic_cast<SJsonValue*>(node)) {
        value->setString(toString());
    }
}

void SDynamicValueObject::doUnserialize(SJson* node) {
    // The text is read back through fromString(); any node other than a value node is ignored.
    if (const auto* const value = dynamic_cast<const SJsonValue*>(node)) {
        fromString(value->getString());
    }
}

} // namespace Orv
